#!/usr/bin/env bash
# korvel-batch's terrain correction from a DEM beside GMT's grdgravmag3d, on
# the same raster, both on one core: five stations of the real 3" Trinidad
# DEM (fetched by tests/terrain/fetch_dems.sh), reprojected to UTM zone 13N
# at 90 m so that both programs see the same plane cells, at 10 km.
#
#   against_gmt.sh BUILD_DIR
#
# The stations stand on nodes of the raster (pixel centres), where the DEM's
# bilinear surface, grdgravmag3d's triangles and korvel's surface all pass
# through the node's value, so that both programs put the station at the same
# height on the same terrain.
#
# What grdgravmag3d computes: the attraction of the volume between the grid's
# surface (two triangles per cell, always split along the same diagonal,
# vertices at the nodes) and a horizontal plane (-Z), at points of one
# observation level (-L), by Okabe's surface integrals. With the plane and the
# observation level at the station's elevation, terrain above the plane counts
# as mass and terrain below it as missing mass, signed: both pull the station
# upwards, so the result is minus the terrain correction (plus it when the
# plane lies at or above the grid's highest node, where grdgravmag3d turns
# the body over); the correction is its absolute value. Its level is one per
# command, so each station is one command. With -F it sums every cell of the
# grid (its -S radius is refused for one grid and serves output grids only:
# -G, not -F), so each station gets the square around its 10 km circle cut
# from the raster, and korvel-batch is run both on its circle (the full
# raster) and on the same square (the cut raster with a radius that holds the
# whole square: the circle beyond the cut has no data and is left out, so its
# status is partial_dem). The square's corners are the difference of the two
# korvel columns, as a share of the square's correction.
#
# grdgravmag3d gets each square as a gridline-registered grid whose nodes are
# the GeoTIFF's pixel centres: given a pixel-registered grid, it places the
# nodes of the last column a cell too far east (a ridge along that column
# alone attracts a third more than along the first), which on these squares
# moves the result by 0.05 %.
#
# grdgravmag3d's triangles through the nodes are a coarser surface than
# korvel's bilinear one near the station; the same square refined 8 x 8 by
# bilinear interpolation (grdsample -nl) shows grdgravmag3d's value on the
# bilinear surface. grdgravmag3d's G is 6.674e-11, korvel's 6.67e-11 (its
# single-precision constant): grdgravmag3d gets the density scaled by their
# ratio, so that both integrate the same G rho.
#
# Times: each command's wall time (date before and after it, the best of three
# runs, the machine being shared), divided by the stations it computes,
# minus nothing (starting the program and reading the raster included). The
# cut and refinement of the squares are not timed.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(realpath "$1")
radius_km=10
here=$(cd "$(dirname "$0")" && pwd)
for tool in gmt gdalwarp gdal_translate gdallocationinfo taskset; do
    command -v "$tool" >/dev/null || { echo "against_gmt.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$build/korvel-batch" ] || { echo "against_gmt.sh: $build/korvel-batch is missing" >&2; exit 1; }

# The DEM comes from a Debian package; where it cannot be fetched (no
# network) the comparison is skipped, as the tests on it are.
dem_geographic=$("$here/../tests/terrain/fetch_dems.sh" "$build/dems" | awk '$1 == "trinidad" { print $2 }')
[ -n "$dem_geographic" ] || { echo "against_gmt.sh skipped: the Trinidad DEM could not be fetched"; exit 0; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-gmt.XXXXXX")
trap 'rm -rf "$work"' EXIT

cell=90                 # m, the projected raster's cell
rock=2.67               # g/cm3, korvel-batch's default density
# kg/m3 for grdgravmag3d: the same G rho with its G of 6.674e-11.
gmt_density=$(awk -v r="$rock" 'BEGIN { printf "%.6f", r * 1000 * 6.670000076293945 / 6.674 }')
core=0                  # the one core both programs run on
half=$(awk -v r="$radius_km" -v c="$cell" 'BEGIN { printf "%d", int(r * 1000 / c) }')
# The radius at which korvel's circle holds the whole cut square.
square_km=$(awk -v h="$half" -v c="$cell" 'BEGIN { printf "%.3f", 1.001 * sqrt(2) * h * c / 1000 }')

dem=$work/trinidad_utm13n.tif
gdalwarp -q -t_srs EPSG:32613 -tr "$cell" "$cell" -tap -r bilinear -ot Float32 -dstnodata -9999 \
    "$dem_geographic" "$dem"
read -r x0 y0 < <(gdalinfo "$dem" | sed -n 's/^Origin = (\([-0-9.]*\),\([-0-9.]*\)).*/\1 \2/p')

# Column and row of each station's node in the projected raster.
names=(summit slope hills plains valley)
columns=(512 700 1000 1500 300)
rows=(527 400 900 600 1000)
n=${#names[@]}

# Runs a command three times; prints the best wall time in seconds.
best_of_three() {
    local best="" start end t
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        t=$(( end - start ))
        [ -z "$best" ] || [ "$t" -lt "$best" ] && best=$t
    done
    awk -v t="$best" 'BEGIN { printf "%.4f", t / 1e9 }'
}

echo "id,x,y,elevation" >"$work/stations.csv"
for ((k = 0; k < n; k++)); do
    i=${columns[k]} j=${rows[k]}
    x=$(awk -v x0="$x0" -v i="$i" -v c="$cell" 'BEGIN { printf "%.3f", x0 + (i + 0.5) * c }')
    y=$(awk -v y0="$y0" -v j="$j" -v c="$cell" 'BEGIN { printf "%.3f", y0 - (j + 0.5) * c }')
    z=$(gdallocationinfo -valonly "$dem" "$i" "$j")
    xs[k]=$x ys[k]=$y zs[k]=$z
    echo "${names[k]},$x,$y,$z" >>"$work/stations.csv"
    # The square of nodes within the radius along both axes: as a GeoTIFF for
    # korvel-batch, as a gridline-registered grid (its nodes the same pixel
    # centres) for grdgravmag3d, and refined 8 x 8 on the bilinear surface.
    d=$work/s$k
    mkdir "$d"
    gdal_translate -q -srcwin $((i - half)) $((j - half)) $((2 * half + 1)) $((2 * half + 1)) "$dem" "$d/square.tif"
    gmt grdconvert "$d/square.tif" -G"$d/square.nc" -Ve
    gmt grdedit "$d/square.nc" -T -Ve
    gmt grdsample "$d/square.nc" -I$(awk -v c="$cell" 'BEGIN { print c / 8 }') -nl -G"$d/fine.nc" -Ve
    echo "$x $y" >"$d/station.xy"
    printf 'id,x,y,elevation\n%s,%s,%s,%s\n' "${names[k]}" "$x" "$y" "$z" >"$d/station.csv"
done

# korvel-batch: the five stations in one command, on their circles.
korvel_circle() {
    taskset -c "$core" "$build/korvel-batch" --stations "$work/stations.csv" --dem "$dem" \
        --radius "$radius_km" --rock "$rock" --csv "$work/circle/results.csv" --quiet
}
mkdir "$work/circle"
t_circle=$(best_of_three korvel_circle)
korvel_circle >/dev/null 2>&1 || { echo "against_gmt.sh: korvel-batch failed on the circles" >&2; exit 1; }
# terrain_correction_mgal and dem_elevation_m of results.csv, by name.
column() {
    awk -F, -v name="$2" -v row="$3" '{ sub(/\r$/, "") } NR == 1 { for (c = 1; c <= NF; c++) if ($c == name) col = c }
        NR == row + 1 { print $col }' "$1"
}

# A survey on the same raster in one command: a lattice of 20 x 10 nodes,
# their elevations left empty (the DEM's bilinear value, at a node its own).
echo "id,x,y,elevation" >"$work/survey.csv"
for ((c = 0; c < 20; c++)); do
    for ((r = 0; r < 10; r++)); do
        awk -v x0="$x0" -v y0="$y0" -v i=$((200 + 75 * c)) -v j=$((200 + 80 * r)) -v cl="$cell" \
            'BEGIN { printf "n%d-%d,%.3f,%.3f,\n", i, j, x0 + (i + 0.5) * cl, y0 - (j + 0.5) * cl }'
    done
done >>"$work/survey.csv"
survey_n=$(( $(wc -l <"$work/survey.csv") - 1 ))
korvel_survey() {
    taskset -c "$core" "$build/korvel-batch" --stations "$work/survey.csv" --dem "$dem" \
        --radius "$radius_km" --rock "$rock" --csv "$work/circle/survey.csv" --quiet
}
t_survey=$(best_of_three korvel_survey)
korvel_survey >/dev/null 2>&1 || true
computed=$(awk -F, '{ sub(/\r$/, "") } NR == 1 { for (c = 1; c <= NF; c++) if ($c == "status") col = c }
    NR > 1 && $col == "ok" { k++ } END { print k + 0 }' "$work/circle/survey.csv")
[ "$computed" -eq "$survey_n" ] ||
    { echo "against_gmt.sh: korvel-batch computed $computed of the survey's $survey_n stations fully" >&2; exit 1; }

t_square=0 t_gmt=0
for ((k = 0; k < n; k++)); do
    d=$work/s$k
    mkdir "$d/square"
    korvel_square() {
        taskset -c "$core" "$build/korvel-batch" --stations "$d/station.csv" --dem "$d/square.tif" \
            --radius "$square_km" --rock "$rock" --csv "$d/square/results.csv" --quiet
    }
    gmt_square() {
        taskset -c "$core" gmt grdgravmag3d "$d/square.nc" -C"$gmt_density" -Z"${zs[k]}" -L"${zs[k]}" \
            -F"$d/station.xy" -Ve
    }
    t=$(best_of_three korvel_square); t_square=$(awk -v a="$t_square" -v b="$t" 'BEGIN { print a + b }')
    t=$(best_of_three gmt_square); t_gmt=$(awk -v a="$t_gmt" -v b="$t" 'BEGIN { print a + b }')
    korvel_square >/dev/null 2>&1 || true    # partial_dem: the circle beyond the square
    gmt_square >"$d/gmt.txt"
    gmt grdgravmag3d "$d/fine.nc" -C"$gmt_density" -Z"${zs[k]}" -L"${zs[k]}" -F"$d/station.xy" -Ve >"$d/fine.txt"
    circle[k]=$(column "$work/circle/results.csv" terrain_correction_mgal $((k + 1)))
    dem_z[k]=$(column "$work/circle/results.csv" dem_elevation_m $((k + 1)))
    square[k]=$(column "$d/square/results.csv" terrain_correction_mgal 1)
    gmt1[k]=$(awk '{ print ($3 < 0 ? -$3 : $3) }' "$d/gmt.txt")
    gmt8[k]=$(awk '{ print ($3 < 0 ? -$3 : $3) }' "$d/fine.txt")
    # The whole square and nothing else in korvel's sum, a value from each run.
    square_cells=$(column "$d/square/results.csv" cells 1)
    [ "$square_cells" = $(( 4 * half * half )) ] ||
        { echo "against_gmt.sh: ${names[k]}: korvel-batch took $square_cells cells of the square" >&2; exit 1; }
    [ -n "${circle[k]}" ] && [ -n "${gmt1[k]}" ] && [ -n "${gmt8[k]}" ] ||
        { echo "against_gmt.sh: ${names[k]}: a program gave no value" >&2; exit 1; }
done

cells=$(( (2 * half) * (2 * half) ))
echo "Trinidad 3\" DEM as UTM 13N at $cell m; $n stations on nodes; radius $radius_km km;" \
     "square $((2 * half)) x $((2 * half)) cells ($cells); one core"
echo "terrain corrections in mGal (G rho the same for both programs):"
printf "%-7s %9s %10s %10s %8s %10s %10s %10s %10s\n" "station" "elev m" "korvel" "korvel" "corners" \
    "grdgrav-" "grdgrav-" "ratio" "ratio"
printf "%-7s %9s %10s %10s %8s %10s %10s %10s %10s\n" "" "" "circle" "square" "" "mag3d" "mag3d 8x8" \
    "gmt/korvel" "8x8/korvel"
for ((k = 0; k < n; k++)); do
    awk -v id="${names[k]}" -v z="${zs[k]}" -v c="${circle[k]}" -v s="${square[k]}" -v g="${gmt1[k]}" \
        -v f="${gmt8[k]}" 'BEGIN {
        printf "%-7s %9.2f %10.4f %10.4f %7.2f%% %10.4f %10.4f %10.5f %10.5f\n",
               id, z, c, s, 100 * (s - c) / s, g, f, g / s, f / s }'
done
awk -v tc="$t_circle" -v ts="$t_square" -v tg="$t_gmt" -v n="$n" -v r="$radius_km" \
    -v tv="$t_survey" -v nv="$survey_n" 'BEGIN {
    printf "time per station (the wall time of each command divided by its stations, nothing subtracted):\n"
    printf "  korvel-batch, %s km circles, the %d stations in one command %8.2f ms\n", r, n, 1000 * tc / n
    printf "  korvel-batch, %s km circles, %d stations in one command   %8.2f ms\n", r, nv, 1000 * tv / nv
    printf "  korvel-batch, the squares, one command a station          %8.2f ms\n", 1000 * ts / n
    printf "  grdgravmag3d, the squares, one command a station          %8.2f ms\n", 1000 * tg / n
    printf "ratio grdgravmag3d (square) / korvel-batch (circle), %d stations: %.1f\n", n, (tg / n) / (tc / n)
    printf "ratio grdgravmag3d (square) / korvel-batch (circle), %d stations: %.1f\n", nv, (tg / n) / (tv / nv)
    printf "ratio grdgravmag3d (square) / korvel-batch (square), one each:   %.1f\n", tg / ts
}'
for ((k = 0; k < n; k++)); do
    awk -v a="${dem_z[k]}" -v b="${zs[k]}" -v id="${names[k]}" 'BEGIN {
        if (a - b > 0.0005 || b - a > 0.0005) printf "WARNING: %s: the DEM elevation korvel-batch reads (%s) is not the node (%s)\n", id, a, b }'
done
