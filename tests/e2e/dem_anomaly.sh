#!/usr/bin/env bash
# korvel-batch from a station table with observed gravity and a DEM: the
# anomaly's columns of results.csv for the hills of make_prep_fixture in UTM
# (latitudes from the projection) and in geographic coordinates, with the
# stations whose gravity is no number, empty or no absolute gravity in mGal
# (a warning, no anomaly, the rest computed, exit status 1) and one beyond
# the raster (no terrain, so no complete anomaly). Compares the tables, the
# messages and the exit status with tests/e2e/dem_anomaly_expected; then a
# run directory of korvel-prep --dem-model gives the rows of the table's run.
#
#   dem_anomaly.sh [--bless] KORVEL_BATCH MAKE_PREP_FIXTURE KORVEL_PREP
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
batch=$(realpath "$1"); fixture=$(realpath "$2"); prep=$(realpath "$3")
expected=$(realpath "$(dirname "$0")")/dem_anomaly_expected
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-dem-anomaly.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
. "$(dirname "$expected")/expected_dirs.sh"

"$fixture" hills utm utm >/dev/null || { echo "no utm fixture"; exit 1; }
"$fixture" hills geographic geo >/dev/null || { echo "no geographic fixture"; exit 1; }
# The hills' stations with observed gravity (absolute, mGal), empty
# elevations taken from the DEM, and the faults: a cell that is no number, an
# empty one, one in m/s^2; a station beyond the raster (its free-air and
# simple Bouguer anomalies without the terrain).
cat >utm.csv <<'CSV'
id,x,y,elevation,gravity
"UTM-1, hill 1",312000.0000,6236000.0000,810.305,979410.25
"UTM-2, hill 2",315500.0000,6241200.0000,415.402,979480.5
UTM-3,309800.0000,6229700.0000,,979455.125
"UTM-4, hill 4",318200.0000,6232400.0000,160.077,n/a
UTM-5,314000,6238000,,
UTM-6,322000,6235000,,9.7941
beyond,299000,6240000,200,979500
CSV
cat >geo.csv <<'CSV'
id,lon,lat,elevation,radius,Gravity
GEO-1,18.2700,-33.7300,1088.658,,979300.5
GEO-2,18.3400,-33.7800,958.746,12,979330.75
GEO-3,18.2200,-33.8000,881.983,,979351
GEO-4,18.3600,-33.7000,665.287,,979390.125
CSV

run() {
    local name=$1; shift
    mkdir -p "out/$name"
    "$batch" "$@" >"out/$name/stdout" 2>"out/$name/stderr"
    echo $? >"out/$name/status"
}
# The hills cover the inner zone only: these runs go without the far zone
# that a table with gravity takes by default; the last one takes it, and
# finds most of it without data.
run utm --stations utm.csv --dem utm/dem.tif --radius 8 --outer-radius none --csv out/utm/results.csv
run geo --stations geo.csv --dem geo/dem.tif --rock 2.4 --outer-radius none --csv out/geo/results.csv
run geo_far_zone --stations geo.csv --dem geo/dem.tif --rock 2.4 --csv out/geo_far_zone/results.csv
# The listing does not change with the gravity (and carries the run's date).
rm -f out/*/SUMMARY.LST

bless_or_compare "$expected" "$bless"

# korvel-prep --dem-model: the tiles carry the gravity, and their rows are
# those of the table's own run (the station numbers and run_dir aside).
"$prep" --stations geo.csv --dem geo/dem.tif --out tiles --tiles 2 --rock 2.4 --dem-model \
    >/dev/null 2>&1 || { echo "korvel-prep --dem-model failed"; fail=1; }
# (the tiles take the far zone by default, as the table's own run does, and
# find it without data as it does: exit status 1)
"$batch" --quiet tiles/tile-01 tiles/tile-02 2>/dev/null
[ $? = 1 ] && [ -s tiles/tile-02/results.csv ] || { echo "the tiles did not run"; fail=1; }
merged=$(for t in tiles/tile-*; do tail -n +2 "$t/results.csv"; done | cut -d, -f3- | sort)
[ "$merged" = "$(tail -n +2 out/geo_far_zone/results.csv | cut -d, -f3- | sort)" ] ||
    { echo "the tiles' results.csv differ from the table's run"; fail=1; }
exit $fail
