#!/usr/bin/env bash
# Rewrites expected outputs from runs of the programs of BUILD_DIR: those of
# the named case folders and scenarios, or with no name all of them (every
# case folder under cases/, and the scenarios that keep expected files of
# their own). Read every change (git diff) against independent numbers before
# committing it.
#
#   bless.sh BUILD_DIR [NAME...]
#
# A NAME is a case folder (its name under cases/ or a path) or a scenario:
#   dem_run            tests/e2e/dem_expected
#   dem_anomaly        tests/e2e/dem_anomaly_expected
#   batch_map_renders  docs/worked-example-map.svg, the README's map
# Cases and scenarios of korvel-prep are left out, with a message, where the
# build has no korvel-prep (no GDAL).
set -u
[ $# -ge 1 ] || { echo "usage: bless.sh BUILD_DIR [NAME...]" >&2; exit 2; }
build=$(realpath "$1"); shift
here=$(dirname "$(realpath "$0")")
root=$(realpath "$here/../..")
scenarios=(dem_run dem_anomaly batch_map_renders)
if [ $# -eq 0 ]; then set -- "$here"/cases/* "${scenarios[@]}"; fi

fail=0
for name in "$@"; do
    case $name in
    dem_run|dem_anomaly)
        if [ ! -x "$build/korvel-prep" ]; then echo "$name: no korvel-prep in $build: not blessed"; continue; fi
        "$here/$name.sh" --bless "$build/korvel-batch" "$build/make_prep_fixture" "$build/korvel-prep" ||
            { echo "$name: not blessed"; fail=1; }
        ;;
    batch_map_renders)
        "$here/$name.sh" --bless "$build/korvel-batch" "$root/examples" "$root/docs/worked-example-map.svg" ||
            { echo "$name: not blessed"; fail=1; }
        ;;
    *)
        c=$name
        [ -d "$c" ] || c=$here/cases/$name
        [ -f "$c/program" ] || { echo "$name: no such case or scenario" >&2; fail=1; continue; }
        if { [ "$(head -n 1 "$c/program")" = korvel-prep ] || [ -f "$c/fixtures" ]; } &&
           [ ! -x "$build/korvel-prep" ]; then
            echo "$(basename "$c"): no korvel-prep in $build: not blessed"; continue
        fi
        "$here/run_case.sh" --bless "$build" "$c" || fail=1
        ;;
    esac
done
exit $fail
