#!/usr/bin/env bash
# korvel-batch from a station table and a DEM (no run directory): the hills
# of make_prep_fixture in UTM and in geographic coordinates, a table whose
# stations lie at the raster's edge and beyond it, the refusals of bad usage
# and bad input (a table without a column, a file that is no raster, a raster
# without georeferencing, a missing table), and maps over the DEM's relief. Compares the tables, the messages and the exit
# status with tests/e2e/dem_expected; then checks that the rows do not depend
# on the order of the table's stations nor on the number of cores.
#
# Last, a run directory of korvel-prep --dem-model (two tiles) run by
# korvel-batch RUN_DIR gives the rows of the run from the table itself.
#
#   dem_run.sh [--bless] KORVEL_BATCH MAKE_PREP_FIXTURE KORVEL_PREP
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
batch=$(realpath "$1"); fixture=$(realpath "$2"); prep=$(realpath "$3")
expected=$(realpath "$(dirname "$0")")/dem_expected
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-dem-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
. "$(dirname "$expected")/expected_dirs.sh"

"$fixture" hills utm utm >/dev/null || { echo "no utm fixture"; exit 1; }
"$fixture" hills geographic geo >/dev/null || { echo "no geographic fixture"; exit 1; }
"$fixture" bad bad >/dev/null || { echo "no bad rasters"; exit 1; }
printf 'id,x\nA,1\n' >no_y_column.csv
# The hills' raster relabelled to 1 m cells: a 50 km circle would take ten
# billion of them.
gdal_translate -q -a_ullr 300000 6250000 300300 6249700 utm/dem.tif metre_cells.tif ||
    { echo "gdal_translate failed"; exit 1; }
printf 'id,x,y,elevation,radius\nfine,300150,6249850,,50\n' >fine.csv
# Surveyed elevations 23.3 m above and 15.4 m below the DEM's, and one within
# the default 10 m: the first two are named, all three computed.
printf 'id,x,y,elevation\nhigh,312000,6236000,833.305\nlow,315500,6241200,400\nnear,309800,6229700,430\n' >misfit.csv
# Stations of the UTM raster (300 x 300 cells of 100 m from 300000 E,
# 6250000 N): inside, with its circle leaving the raster, beyond it.
cat >edge.csv <<'CSV'
id,x,y,elevation,radius
inside,312000,6236000,,4
edge,301000,6240000,,6
beyond,299000,6240000,200,4
CSV

# One case: its name, then the arguments (the tables go to out/NAME/, as
# --csv out/NAME/results.csv). Keeps stdout, stderr and the status beside them.
run() {
    local name=$1; shift
    mkdir -p "out/$name"
    "$batch" "$@" >"out/$name/stdout" 2>"out/$name/stderr"
    echo $? >"out/$name/status"
}
run utm --stations utm/stations.csv --dem utm/dem.tif --radius 8 --csv out/utm/results.csv
# The plane model: vertical prisms from the station level in the frame's plane.
run utm_plane --stations utm/stations.csv --dem utm/dem.tif --radius 8 --curvature off \
    --csv out/utm_plane/results.csv
run geo --stations geo/stations.csv --dem geo/dem.tif --csv out/geo/results.csv
run edge --stations edge.csv --dem utm/dem.tif --csv out/edge/results.csv
# The maps over the DEM's shaded relief: geographic stations in their plane
# about the survey's centre under a graticule, UTM stations in their own
# plane without labels and outlines.
run geo_map --stations geo/stations.csv --dem geo/dem.tif --csv out/geo_map/results.csv \
    --map out/geo_map/map.svg
run utm_map --stations utm/stations.csv --dem utm/dem.tif --radius 8 --csv out/utm_map/results.csv \
    --map out/utm_map/map.svg --map-labels off --map-outline off
run no_dem --stations utm/stations.csv --csv out/no_dem/results.csv
run csv_is_input --stations utm/stations.csv --dem utm/dem.tif --csv utm/stations.csv
run misfit --stations misfit.csv --dem utm/dem.tif --radius 3 --csv out/misfit/results.csv
run window_too_large --stations fine.csv --dem metre_cells.tif --csv out/window_too_large/results.csv
# A far zone to 20 km from the hills averaged to 400 m cells: the 30 km raster covers part of
# it, so each station is partial_dem with its share named.
gdal_translate -q -outsize 25% 25% -r average utm/dem.tif coarse.tif ||
    { echo "gdal_translate failed"; exit 1; }
run far_zone --stations utm/stations.csv --dem utm/dem.tif --radius 3 --outer-radius 20 \
    --far-dem coarse.tif --csv out/far_zone/results.csv
# A radius beyond the zone O radius, as an option or in the table: refused before any station.
run radius_too_large --stations utm/stations.csv --dem utm/dem.tif --radius 170 \
    --csv out/radius_too_large/results.csv
printf 'id,x,y,elevation,radius\nfar,312000,6236000,,170\n' >far_radius.csv
run table_radius_too_large --stations far_radius.csv --dem utm/dem.tif \
    --csv out/table_radius_too_large/results.csv
# Bad input: one line naming the file and the cause, exit status 1, nothing written.
run no_y_column --stations no_y_column.csv --dem utm/dem.tif --csv out/no_y_column/results.csv
run not_a_raster --stations utm/stations.csv --dem bad/not_a_raster.tif \
    --csv out/not_a_raster/results.csv
run no_georeferencing --stations utm/stations.csv --dem bad/plain.tif \
    --csv out/no_georeferencing/results.csv
run missing_table --stations none.csv --dem utm/dem.tif --csv out/missing_table/results.csv

# The run date in a listing comes from the clock.
undated() {
    sed -E -e 's#(PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' \
           -e 's#( DATE OF RUN )[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#'
}
for f in out/*/SUMMARY.LST; do
    [ -f "$f" ] && undated <"$f" >"$f.undated" && mv "$f.undated" "$f"
done
bless_or_compare "$expected" "$bless"

# The geographic map's stations where the Earth has them.
python3 "$(dirname "$expected")/check_map_positions.py" out/geo_map/map.svg out/geo_map/results.csv \
    >/dev/null || { echo "geo_map: the stations are not where the Earth has them"; fail=1; }
grep -q '<image class="relief"' out/geo_map/map.svg || { echo "geo_map: no relief"; fail=1; }
grep -q '<image class="relief"' out/utm_map/map.svg || { echo "utm_map: no relief"; fail=1; }

# The rows of the stations do not depend on their order in the table (the
# station number aside) nor on the number of cores.
{ head -n 1 geo/stations.csv; tail -n +2 geo/stations.csv | tac; } >reversed.csv
mkdir reversed one-core
"$batch" --quiet --stations reversed.csv --dem geo/dem.tif --csv reversed/results.csv 2>/dev/null
rows() { tail -n +2 "$1" | cut -d, -f3- | sort; }
if [ "$(rows reversed/results.csv)" != "$(rows out/geo/results.csv)" ]; then
    echo "the stations in another order give other rows"; fail=1
fi
if command -v taskset >/dev/null; then
    taskset -c 0 "$batch" --quiet --stations geo/stations.csv --dem geo/dem.tif \
        --csv one-core/results.csv 2>/dev/null
    if ! cmp -s one-core/results.csv out/geo/results.csv || ! cmp -s one-core/bins.csv out/geo/bins.csv ||
       ! cmp -s <(grep -a -v 'SUMMARY FILE CREATED' one-core/SUMMARY.LST | undated) \
                <(grep -a -v 'SUMMARY FILE CREATED' out/geo/SUMMARY.LST); then
        echo "one core and all cores give other rows"; fail=1
    fi
fi
# On a terminal a progress line counts the stations in place and is erased
# at the end (script gives the program a pseudo-terminal).
if command -v script >/dev/null; then
    mkdir terminal
    script -qec "'$batch' --quiet --stations geo/stations.csv --dem geo/dem.tif --csv terminal/results.csv" \
        terminal/typescript >/dev/null 2>&1
    grep -aq '4 of 4 stations' terminal/typescript || { echo "no progress line on a terminal"; fail=1; }
    cmp -s terminal/results.csv out/geo/results.csv || { echo "the run on a terminal differs"; fail=1; }
fi
if grep -aq 'of 4 stations' out/geo/stdout; then echo "a progress line when not on a terminal"; fail=1; fi

# korvel-prep --dem-model: each tile a run directory that korvel-batch computes
# from the DEM, its rows those of the table's own run (the station numbers and
# run_dir counting within the tile aside).
"$prep" --stations utm/stations.csv --dem utm/dem.tif --out tiles --radius 8 --tiles 2 \
    --dem-model >/dev/null 2>&1 || { echo "korvel-prep --dem-model failed"; fail=1; }
"$batch" --quiet tiles/tile-01 tiles/tile-02 2>/dev/null || { echo "the tiles did not run"; fail=1; }
for f in results bins; do
    merged=$(for t in tiles/tile-*; do tail -n +2 "$t/$f.csv"; done | cut -d, -f3- | sort)
    [ "$merged" = "$(tail -n +2 "out/utm/$f.csv" | cut -d, -f3- | sort)" ] ||
        { echo "the tiles' $f.csv differ from the table's run"; fail=1; }
done
for t in tiles/tile-*; do [ -s "$t/SUMMARY.LST" ] || { echo "$t: no listing"; fail=1; }; done
# The far zone's settings go with the tiles: their rows are those of the
# table's own run with the same far zone.
"$prep" --stations utm/stations.csv --dem utm/dem.tif --out far-tiles --radius 3 --tiles 2 \
    --dem-model --outer-radius 20 --far-dem coarse.tif >/dev/null 2>&1 ||
    { echo "korvel-prep --dem-model with a far zone failed"; fail=1; }
"$batch" --quiet far-tiles/tile-01 far-tiles/tile-02 2>/dev/null
merged=$(for t in far-tiles/tile-*; do tail -n +2 "$t/results.csv"; done | cut -d, -f3- | sort)
[ "$merged" = "$(tail -n +2 out/far_zone/results.csv | cut -d, -f3- | sort)" ] ||
    { echo "the far-zone tiles' results.csv differ from the table's run"; fail=1; }
grep -qx 'outer-radius = 20' far-tiles/tile-01/DEM.CFG || { echo "DEM.CFG without the far zone"; fail=1; }
exit $fail
