#!/usr/bin/env bash
# Copies a run directory's inputs, and nothing else, into another directory:
# its DEFAULT.CFG and the station and elevation files the first two lines of
# DEFAULT.CFG name (40 columns each, blank-padded; NOT USED for no elevation
# file). What a user's run left beside them (SUMMARY.LST, results.csv, ...)
# stays behind, so that a test starts from the inputs alone.
#
#   copy_run_inputs.sh FROM_DIR TO_DIR
set -eu
from=$1; to=$2
mkdir -p "$to"
cp "$from/DEFAULT.CFG" "$to/"
for line in 1 2; do
    name=$(sed -n "${line}p" "$from/DEFAULT.CFG" | tr -d '\r' | cut -c1-40 | sed -e 's/ *$//')
    [ -n "$name" ] && [ "$name" != "NOT USED" ] && cp "$from/$name" "$to/"
done
exit 0
