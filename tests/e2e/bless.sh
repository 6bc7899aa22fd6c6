#!/usr/bin/env bash
# Rewrites the expected outputs of the named cases (or of all cases) from a
# run of the programs of build/. Read every changed transcript before committing it.
set -eu
here=$(dirname "$(realpath "$0")")
build=${KORVEL_BUILD:-$here/../../build}
if [ $# -eq 0 ]; then set -- "$here"/cases/*; fi
for c in "$@"; do
    [ -d "$c" ] || c="$here/cases/$c"
    "$here/run_case.sh" --bless "$build" "$c"
done
