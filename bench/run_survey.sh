#!/usr/bin/env bash
# Whole-run benchmark: a survey of STATIONS stations in metres with a
# SIDE x SIDE-record elevation file (a synthetic DEM on a 25 m lattice with
# noise), computed by the program and by its straightforward variant (the
# elevation file read again for every station, the literal triangle scan,
# one thread). The straightforward variant is timed on the first FIRST
# stations only (it is slow); both figures are given per station, side by
# side, with their ratio, and the program is timed on one core and on all.
# korvel-batch runs the same directory on all cores beside korvel, whose
# console transcript goes to /dev/null; their listings must be the same.
#
#   run_survey.sh BUILD_DIR [STATIONS [SIDE [FIRST [RADIUS_M]]]]
set -eu
# The times and peak memory come from GNU time (Debian package time).
[ -x /usr/bin/time ] || { echo "run_survey.sh: /usr/bin/time is missing (as root: apt-get install time)" >&2; exit 1; }
build=$(realpath "$1")
stations=${2:-1000}; side=${3:-1000}; first=${4:-50}; radius=${5:-1500}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
echo "survey: $stations stations, $((side * side)) elevation records, radius $radius m; $cores cores"
mkdir "$work/all" "$work/first"
"$build/make_survey" "$work/all" "$stations" "$side" "$radius" 11
cp "$work/all/ELEV.DAT" "$work/all/DEFAULT.CFG" "$work/first/"
# The first stations of the same survey (each station is three lines; none has a grid
# among the first four).
awk -v n="$first" 'BEGIN { s = 0 } /^SYNTHETIC STATION/ { s++ } s <= n' "$work/all/STATION.DAT" \
    >"$work/first/STATION.DAT"

# Runs a binary in a directory; prints wall seconds and peak resident kB.
timed() {
    local dir=$1; shift
    rm -f "$dir/SUMMARY.LST"
    (cd "$dir" && printf '\nX\n' | /usr/bin/time -f '%e %M' "$@" >/dev/null 2>"$dir/time") || true
    tail -n 1 "$dir/time"
}

read -r ref_s ref_kb < <(timed "$work/first" "$build/korvel-straightforward")
read -r one_s one_kb < <(timed "$work/all" taskset -c 0 "$build/korvel")
cp "$work/all/SUMMARY.LST" "$work/one.lst"
read -r all_s all_kb < <(timed "$work/all" "$build/korvel")
cmp -s "$work/all/SUMMARY.LST" "$work/one.lst" || echo "WARNING: listings of one core and all cores differ"
rm -f "$work/all/SUMMARY.LST"
read -r batch_s batch_kb < <(cd "$work" && /usr/bin/time -f '%e %M' "$build/korvel-batch" --quiet all 2>&1 >/dev/null | tail -n 1)
cmp -s "$work/all/SUMMARY.LST" "$work/one.lst" || echo "WARNING: the listings of korvel-batch and korvel differ"

awk -v rs="$ref_s" -v n1="$first" -v os="$one_s" -v as="$all_s" -v n="$stations" \
    -v rk="$ref_kb" -v ok="$one_kb" -v ak="$all_kb" -v cores="$cores" \
    -v bs="$batch_s" -v bk="$batch_kb" 'BEGIN {
    ref = rs / n1; one = os / n; all = as / n
    printf "%-34s %12s %12s %10s\n", "", "per station", "whole run", "peak MB"
    printf "%-34s %10.2f ms %10.2f s %10.1f\n", "straightforward, 1 core", 1000 * ref, ref * n, rk / 1024
    printf "%-34s %10.2f ms %10.2f s %10.1f\n", "program, 1 core", 1000 * one, os, ok / 1024
    printf "%-34s %10.2f ms %10.2f s %10.1f\n", "program, " cores " cores", 1000 * all, as, ak / 1024
    printf "%-34s %10.2f ms %10.2f s %10.1f\n", "korvel-batch, " cores " cores", 1000 * bs / n, bs, bk / 1024
    printf "ratio straightforward / program on 1 core: %.1f\n", ref / one
    printf "ratio 1 core / %d cores:                    %.1f\n", cores, one / all
    printf "ratio program (transcript to /dev/null) / korvel-batch: %.2f\n", as / bs
}'
