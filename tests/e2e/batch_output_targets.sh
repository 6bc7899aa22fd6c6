#!/usr/bin/env bash
# What korvel-batch writes its outputs onto: a symbolic link is followed (the
# link stays, its target gets the new content), a named pipe and a device
# node are written in place and stay what they are, and the temporary files
# that killed runs left beside a target are removed, those of a live process
# kept. The listing, the tables and the map follow the same rule.
#
#   batch_output_targets.sh KORVEL_BATCH EXAMPLES_DIR
set -u
batch=$(realpath "$1"); examples=$(realpath "$2")
here=$(realpath "$(dirname "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-targets.XXXXXX")
sleeper=
trap '[ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; exit 1; }
# The run date in a listing comes from the clock.
undated() { sed -E 's#( DATE OF RUN |PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DATE#' "$1"; }
same() { cmp -s <(undated "$1") <(undated "$2"); }

# Each case runs the directory "run" inside a folder of its own, so that the
# tables and the map name the same run directory in every case.
setup() { mkdir "$1" && "$here/copy_run_inputs.sh" "$examples" "$1/run"; }

# The outputs of the example as they are when written to plain files.
setup ref
(cd ref && "$batch" run --map map.svg >/dev/null 2>&1)
[ -s ref/run/SUMMARY.LST ] && [ -s ref/run/results.csv ] && [ -s ref/run/bins.csv ] || fail "no reference run"

# Links, one to a file and two to files not there yet.
setup links && mkdir links/elsewhere
echo previous >links/elsewhere/listing
ln -s ../elsewhere/listing links/run/SUMMARY.LST
ln -s ../elsewhere/results links/run/results.csv
ln -s "$work/links/elsewhere/map" links/map.svg
(cd links && "$batch" run --map map.svg >/dev/null 2>&1)
for f in run/SUMMARY.LST run/results.csv map.svg; do [ -L "links/$f" ] || fail "links/$f is no longer a link"; done
same links/elsewhere/listing ref/run/SUMMARY.LST || fail "the listing did not go to the link's target"
cmp -s links/elsewhere/results ref/run/results.csv || fail "results.csv did not go to the link's target"
cmp -s links/elsewhere/map ref/map.svg || fail "the map did not go to the link's target"
cmp -s links/run/bins.csv ref/run/bins.csv || fail "bins.csv beside the links differs"

# Named pipes, each read by a process of its own.
setup pipes
mkfifo pipes/run/SUMMARY.LST pipes/run/results.csv
cat pipes/run/SUMMARY.LST >pipes/listing.out &
cat pipes/run/results.csv >pipes/results.out &
(cd pipes && timeout 60 "$batch" run >/dev/null 2>&1)
wait
for f in SUMMARY.LST results.csv; do [ -p "pipes/run/$f" ] || fail "pipes/run/$f is no longer a named pipe"; done
same pipes/listing.out ref/run/SUMMARY.LST || fail "the listing read from the pipe differs"
cmp -s pipes/results.out ref/run/results.csv || fail "results.csv read from the pipe differs"

# Device nodes (mknod needs root): the null device stays a device.
if [ "$(id -u)" -eq 0 ]; then
    setup devices
    mknod devices/run/SUMMARY.LST c 1 3 && mknod devices/run/bins.csv c 1 3 || fail "mknod failed"
    (cd devices && "$batch" run >/dev/null 2>&1)
    for f in SUMMARY.LST bins.csv; do [ -c "devices/run/$f" ] || fail "devices/run/$f is no longer a device"; done
    cmp -s devices/run/results.csv ref/run/results.csv || fail "results.csv beside the devices differs"
else
    echo "not root: the device nodes are not tried"
fi

# Temporary files of earlier runs: an ended process's removed, a live one's kept.
setup stale
sleep 300 &
sleeper=$!
( exit 0 ) & ended=$!; wait $ended
for f in SUMMARY.LST results.csv bins.csv; do echo partial >"stale/run/.$f.korvel-tmp.$ended"; done
echo partial >"stale/run/.bins.csv.korvel-tmp.$sleeper"
(cd stale && "$batch" run >/dev/null 2>&1)
left=$(cd stale/run && ls -A | grep korvel-tmp)
[ "$left" = ".bins.csv.korvel-tmp.$sleeper" ] || fail "temporary files left: $left"
exit 0
