#!/usr/bin/env bash
# A survey split into tiles (run directories of consecutive stations, each
# with the whole elevation file) and run through GNU parallel, one
# korvel-batch per tile, then the tiles' results.csv merged: the merged table
# must be the untiled run's, record for record, apart from the run directory
# and the station number, which count within a tile. The same tiles through
# korvel-batch --jobs with one --csv file give that table too.
#
#   batch_parallel_tiles.sh KORVEL_BATCH MAKE_SURVEY
set -u
batch=$(realpath "$1"); make_survey=$(realpath "$2")
parallel --version 2>/dev/null | grep -q "GNU parallel" || { echo "GNU parallel is not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-tiles.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; exit 1; }

mkdir whole
"$make_survey" whole 40 160 600 7 >/dev/null || fail "no survey"
"$batch" --quiet whole || fail "the untiled run failed"

# Four tiles of ten stations; a station begins at its identification line.
for t in 1 2 3 4; do
    mkdir -p "tiles/t$t"
    cp whole/DEFAULT.CFG whole/ELEV.DAT "tiles/t$t/"
done
awk '/^SYNTHETIC STATION/ { n++ } { t = int((n - 1) / 10) + 1; print > ("tiles/t" t "/STATION.DAT") }' \
    whole/STATION.DAT

parallel --halt now,fail=1 "$batch" --quiet {} ::: tiles/t* || fail "a tile failed under GNU parallel"

# Merge: the header once, then every tile's records in tile order.
merge() {
    head -n 1 tiles/t1/results.csv
    for t in tiles/t*; do tail -n +2 "$t/results.csv"; done
}
merge >merged.csv
# Drop run_dir and station (the identifications of this survey hold no comma).
without_numbers() { cut -d, -f3- "$1"; }
[ "$(wc -l <merged.csv)" -eq 41 ] || fail "merged table: $(wc -l <merged.csv) lines, expected 41"
if ! cmp -s <(without_numbers merged.csv) <(without_numbers whole/results.csv); then
    diff <(without_numbers whole/results.csv) <(without_numbers merged.csv) | head
    fail "the merged table of the tiles differs from the untiled table"
fi
for t in tiles/t*; do
    grep -a -q 'LISTING OF TERRAIN CORRECTIONS' "$t/SUMMARY.LST" || fail "$t: no listing"
done

"$batch" --quiet --jobs 4 --csv all.csv tiles/t* || fail "--jobs 4 failed"
cmp -s merged.csv all.csv || fail "--jobs 4 --csv differs from the merged tables of GNU parallel"
echo "40 stations in 4 tiles: the merged table is the untiled one"
