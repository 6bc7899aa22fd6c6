#!/usr/bin/env bash
# Stations in from GIS layers and results out to GIS files: one UTM table
# (the hills of make_prep_fixture, with column names users write and columns
# of its own) as CSV, and made from it by ogr2ogr as a GeoPackage and a
# shapefile (points in EPSG:32734), gives korvel-prep the same run directory
# and korvel-batch the same results; x and y columns with a geographic
# --stations-crs are longitude and latitude; the --gpkg and --geojson files
# read by ogrinfo are points in EPSG:4326 with every column of results.csv.
# Last, --on-bad-grid skip and no-grid with stations whose grid leaves the DEM.
#
#   gis_io.sh KORVEL_PREP KORVEL_BATCH MAKE_PREP_FIXTURE
set -u
prep=$(realpath "$1"); batch=$(realpath "$2"); fixture=$(realpath "$3")
for tool in ogr2ogr ogrinfo; do
    command -v "$tool" >/dev/null || { echo "$tool missing (gdal-bin)"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-gis.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
bad() { echo "$*"; fail=1; }

"$fixture" hills utm utm >/dev/null || { echo "no utm fixture"; exit 1; }
"$fixture" hills geographic geo >/dev/null || { echo "no geographic fixture"; exit 1; }
cp utm/dem.tif dem.tif

# The table's own columns: an observed gravity (a number, one cell empty) and
# a note with a comma and quotes.
cat >t.csv <<'CSV'
Station,X,Y,Height,gravity,note
UTM-1,312000,6236000,810.305,979612.31,"first, ""best"""
UTM-2,315500,6241200,415.402,,
UTM-3,309800,6229700,,979700.5,third
UTM-4,318200,6232400,160.077,979655,fourth
CSV
ogr2ogr -f GPKG t.gpkg t.csv -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y \
    -oo KEEP_GEOM_COLUMNS=NO -oo AUTODETECT_TYPE=YES -a_srs EPSG:32734 -nln stations ||
    { echo "ogr2ogr (GeoPackage) failed"; exit 1; }
ogr2ogr -f "ESRI Shapefile" t.shp t.gpkg || { echo "ogr2ogr (shapefile) failed"; exit 1; }

for table in t.csv t.gpkg t.shp; do
    "$prep" --stations "$table" --dem dem.tif --out "run-$table" --radius 5 >/dev/null 2>"$table.err" ||
        bad "$table: korvel-prep failed: $(cat "$table.err")"
done
for table in t.gpkg t.shp; do
    for file in STATIONS.DAT TERRAIN.XYZ DEFAULT.CFG PLACES.CSV; do
        cmp -s "run-t.csv/$file" "run-$table/$file" || bad "$table: $file differs from the CSV's"
    done
done
# The places: the table's own columns as written, and WGS 84 positions within
# a millionth of a degree of those an independent inverse of the transverse
# Mercator (Snyder's series) gives.
head -1 run-t.csv/PLACES.CSV | grep -qx 'wgs84_longitude,wgs84_latitude,gravity,note' ||
    bad "PLACES.CSV: header $(head -1 run-t.csv/PLACES.CSV)"
grep -q ',979612.31,"first, ""best"""$' run-t.csv/PLACES.CSV || bad "PLACES.CSV: the note lost"
python3 - run-t.csv/PLACES.CSV <<'PY' || fail=1
import csv, math, sys
a = 6378137.0; f = 1 / 298.257223563; e2 = f * (2 - f); k0 = 0.9996
def inverse(E, N):  # UTM zone 34 south, WGS 84 (Snyder 1987, 8-17 to 8-25)
    x = E - 500000.0; y = N - 10000000.0; ep2 = e2 / (1 - e2)
    mu = y / k0 / (a * (1 - e2 / 4 - 3 * e2**2 / 64 - 5 * e2**3 / 256))
    e1 = (1 - math.sqrt(1 - e2)) / (1 + math.sqrt(1 - e2))
    p = (mu + (3 * e1 / 2 - 27 * e1**3 / 32) * math.sin(2 * mu)
         + (21 * e1**2 / 16 - 55 * e1**4 / 32) * math.sin(4 * mu)
         + 151 * e1**3 / 96 * math.sin(6 * mu) + 1097 * e1**4 / 512 * math.sin(8 * mu))
    C = ep2 * math.cos(p)**2; T = math.tan(p)**2
    Nn = a / math.sqrt(1 - e2 * math.sin(p)**2); R = a * (1 - e2) / (1 - e2 * math.sin(p)**2)**1.5
    D = x / (Nn * k0)
    lat = p - Nn * math.tan(p) / R * (D**2 / 2 - (5 + 3 * T + 10 * C - 4 * C**2 - 9 * ep2) * D**4 / 24
        + (61 + 90 * T + 298 * C + 45 * T**2 - 252 * ep2 - 3 * C**2) * D**6 / 720)
    lon = (D - (1 + 2 * T + C) * D**3 / 6
           + (5 - 2 * C + 28 * T - 3 * C**2 + 8 * ep2 + 24 * T**2) * D**5 / 120) / math.cos(p)
    return 21 + math.degrees(lon), math.degrees(lat)
rows = list(csv.DictReader(open(sys.argv[1])))
for (E, N), row in zip([(312000, 6236000), (315500, 6241200), (309800, 6229700), (318200, 6232400)], rows):
    lon, lat = inverse(E, N)
    if abs(lon - float(row["wgs84_longitude"])) > 1e-6 or abs(lat - float(row["wgs84_latitude"])) > 1e-6:
        print("PLACES.CSV: %s E %s N at %s %s, not %.9f %.9f" % (E, N, row["wgs84_longitude"], row["wgs84_latitude"], lon, lat))
        sys.exit(1)
PY

# korvel-batch of each run directory: the same results.csv byte for byte.
for table in t.csv t.gpkg t.shp; do
    (cd "run-$table" && "$batch" . --quiet) || bad "$table: korvel-batch failed"
done
for table in t.gpkg t.shp; do
    cmp -s run-t.csv/results.csv "run-$table/results.csv" || bad "$table: results.csv differs"
done
head -1 run-t.csv/results.csv | grep -q ',status,wgs84_longitude,wgs84_latitude,gravity,note.$' ||
    bad "results.csv: header $(head -1 run-t.csv/results.csv)"

# The DEM run from the layers: the same rows as from the CSV (the run_dir
# column names the table).
for table in t.csv t.gpkg t.shp; do
    mkdir -p "dem-$table"
    "$batch" --stations "$table" --dem dem.tif --radius 5 --csv "dem-$table/results.csv" --quiet \
        2>/dev/null
    cut -d, -f2- "dem-$table/results.csv" >"dem-$table.rows"
done
for table in t.gpkg t.shp; do
    cmp -s dem-t.csv.rows "dem-$table.rows" || bad "$table: the DEM run's rows differ from the CSV's"
done

# x and y in a geographic CRS are longitude and latitude.
sed '1s/lon,lat/x,y/' geo/stations.csv >geo-xy.csv
"$prep" --stations geo/stations.csv --dem geo/dem.tif --out run-lonlat >/dev/null 2>&1 ||
    bad "geographic: korvel-prep failed"
"$prep" --stations geo-xy.csv --dem geo/dem.tif --out run-xy --stations-crs EPSG:4326 \
    >/dev/null 2>&1 || bad "x/y in EPSG:4326: korvel-prep failed"
for file in STATIONS.DAT TERRAIN.XYZ PLACES.CSV; do
    cmp -s "run-lonlat/$file" "run-xy/$file" || bad "x/y in EPSG:4326: $file differs from lon/lat's"
done

# The GIS files: points in EPSG:4326, a field for every column of results.csv.
(cd run-t.csv && "$batch" . --quiet --gpkg ../out.gpkg --geojson ../out.geojson) ||
    bad "--gpkg/--geojson: korvel-batch failed"
mkdir -p dem-gis
"$batch" --stations t.gpkg --dem dem.tif --radius 5 --csv dem-gis/results.csv --quiet \
    --gpkg dem.gpkg 2>/dev/null
for pair in "out.gpkg run-t.csv/results.csv" "out.geojson run-t.csv/results.csv" \
            "dem.gpkg dem-gis/results.csv"; do
    set -- $pair
    info=$(ogrinfo -ro -al -so "$1" 2>&1) || { bad "$1: ogrinfo cannot read it"; continue; }
    grep -q '^Geometry: Point$' <<<"$info" || bad "$1: not a layer of points"
    grep -q '^Feature Count: 4$' <<<"$info" || bad "$1: not 4 features"
    grep -q 'ID\["EPSG",4326\]' <<<"$info" || bad "$1: not in EPSG:4326"
    for column in $(head -1 "$2" | tr -d '\r' | tr ',' ' '); do
        grep -q "^$column: " <<<"$info" || bad "$1: no field $column"
    done
    # Each point where its wgs84 columns place it, its fields the table's.
    ogrinfo -ro -al "$1" >"$1.txt" 2>&1
    grep -q 'POINT (18.96438549238.* -33.99978403396.*)' "$1.txt" || bad "$1: UTM-1 misplaced"
    grep -q '^  note (String) = first, "best"$' "$1.txt" || bad "$1: the note lost"
    grep -q '^  gravity (Real) = 979612.31$' "$1.txt" || bad "$1: the gravity lost"
done
# An output on an input is refused.
(cd run-t.csv && "$batch" . --quiet --gpkg PLACES.CSV >/dev/null 2>../clash.err)
[ $? = 2 ] && grep -q 'the places file of \.' clash.err || bad "--gpkg on PLACES.CSV: $(cat clash.err)"

# A run directory computed from its DEM writes its own tables only: --gpkg is
# refused, not passed over.
"$prep" --stations t.gpkg --dem dem.tif --out run-model --radius 5 --dem-model >/dev/null 2>&1 ||
    bad "--dem-model from a GeoPackage: korvel-prep failed"
"$batch" run-model --gpkg model.gpkg >/dev/null 2>model.err
status=$?
[ "$status" = 2 ] && [ ! -e model.gpkg ] &&
    grep -qx 'korvel-batch: --csv, --map, --gpkg and --geojson are not available for run directories computed from their DEM: each writes results.csv, bins.csv and SUMMARY.LST of its own' model.err ||
    bad "--gpkg with a --dem-model directory: status $status, $(cat model.err)"
"$batch" run-model --quiet 2>/dev/null
cut -d, -f2- run-model/results.csv | cut -d, -f1-16 >model.rows
cut -d, -f2- dem-t.gpkg/results.csv | cut -d, -f1-16 >layer.rows
# The rows up to the prisms, and the own columns at their end: DEM.CFG holds
# korvel's single-precision densities, so a correction may differ from the
# layer's own run in its last decimal.
cmp -s <(cut -d, -f1-14 model.rows) <(cut -d, -f1-14 layer.rows) ||
    bad "--dem-model from a GeoPackage: rows differ from the layer's DEM run"
tail -n +2 run-model/results.csv | awk -F, '{ print $(NF - 1) "," $NF }' >model.own
tail -n +2 dem-t.gpkg/results.csv | awk -F, '{ print $(NF - 1) "," $NF }' >layer.own
cmp -s model.own layer.own || bad "--dem-model from a GeoPackage: own columns differ"

# Stations whose grid leaves the DEM (the fixture's 500 m cells from
# 300000 E, 6250000 N): left out, or written without a grid.
"$fixture" bad edge >/dev/null || { echo "no edge fixture"; exit 1; }
printf 'id,x,y,elevation\nA,310000,6235000,100\nEDGE,301000,6235000,120\nB,311000,6236000,100\nEDGE2,310000,6249500,120\n' >edge.csv
for how in skip no-grid; do
    "$prep" --stations edge.csv --dem edge/dem.tif --out "edge-$how" --on-bad-grid "$how" \
        >/dev/null 2>"edge-$how.err"
    status=$?
    [ "$status" = 0 ] || bad "--on-bad-grid $how: exit status $status"
    if [ "$how" = skip ]; then
        what="left out (--on-bad-grid skip)"
        ids="A B"
    else
        what="written without a grid (--on-bad-grid no-grid)"
        ids="A EDGE B EDGE2"
    fi
    printf "korvel-prep: warning: edge.csv:%s: station '%s': its grid reaches beyond the DEM or onto cells without data; %s\n" \
        3 EDGE "$what" 5 EDGE2 "$what" >"edge-$how.expected"
    # (the stations' radii reaching beyond the DEM are warned of too)
    grep 'its grid reaches' "edge-$how.err" >"edge-$how.grids"
    cmp -s "edge-$how.expected" "edge-$how.grids" ||
        { bad "--on-bad-grid $how: standard error differs"; diff "edge-$how.expected" "edge-$how.grids"; }
    (cd "edge-$how" && "$batch" . --quiet) || bad "--on-bad-grid $how: not every station computed"
    got=$(awk -F, 'NR > 1 { printf "%s%s", sep, $3; sep = " " }' "edge-$how/results.csv")
    [ "$got" = "$ids" ] || bad "--on-bad-grid $how: stations '$got', not '$ids'"
done
# The third record of a station gives its grid type: 2 for A and B, 0 for
# the stations written without their grid (and no grid rows after it).
types=$(awk '$0 ~ /^[A-Z]/ { id = $1; n = NR } NR == n + 2 { printf "%s%s=%s", sep, id, $1; sep = " " }'     edge-no-grid/STATIONS.DAT)
[ "$types" = "A=2 EDGE=0 B=2 EDGE2=0" ] || bad "no-grid: grid types $types"
exit $fail
