#!/usr/bin/env bash
# Real DEMs that Debian packages ship, for the terrain tests: downloaded with
# `apt-get download` (no root, nothing installed) into a cache directory and
# unpacked there with `dpkg -x`; prints one line per DEM, its name and path.
#
#   tests/terrain/fetch_dems.sh [CACHE_DIR]      (default build/dems)
#
#   olinda     90 m UTM zone 25S, coastal, -1..88 m (r-cran-stars)
#   trinidad   3" geographic, 1359..4321 m: the package's netCDF file holds
#              feet without a CRS tag; prepared here as a GeoTIFF in metres
#              tagged EPSG:4326 (libncarg-data)
#   luxembourg 30" geographic EPSG:4326, metres, no-data -32768 (r-cran-terra)
#
# Exit status 0 with the DEMs in place, 77 (the tests' "skipped") when the
# packages cannot be fetched or prepared, 2 on a wrong call.
set -u
[ $# -le 1 ] || { echo "usage: $0 [CACHE_DIR]" >&2; exit 2; }
cache=${1:-build/dems}
mkdir -p "$cache" || { echo "fetch_dems.sh: cannot create $cache" >&2; exit 77; }
cache=$(cd "$cache" && pwd)

packages=(r-cran-stars libncarg-data r-cran-terra)
root=$cache/root
olinda=$root/usr/lib/R/site-library/stars/tif/olinda_dem_utm25s.tif
trinidad_feet=$root/usr/share/ncarg/data/cdf/trinidad.nc
luxembourg=$root/usr/lib/R/site-library/terra/ex/elev.tif
trinidad=$cache/trinidad_metres.tif

# Several test processes may ask at once: one prepares, the others wait.
exec 9>"$cache/.lock"
flock 9

fail() {
    echo "fetch_dems.sh: $*" >&2
    exit 77
}

if [ ! -f "$olinda" ] || [ ! -f "$trinidad_feet" ] || [ ! -f "$luxembourg" ]; then
    command -v apt-get >/dev/null && command -v dpkg >/dev/null ||
        fail "apt-get and dpkg are needed to fetch the DEMs' Debian packages"
    downloads=$cache/debs
    mkdir -p "$downloads"
    (cd "$downloads" && apt-get download -q "${packages[@]}") >"$cache/download.log" 2>&1 ||
        fail "cannot download ${packages[*]} (apt-get download; see $cache/download.log)"
    for deb in "$downloads"/*.deb; do
        dpkg -x "$deb" "$root" || fail "cannot unpack $deb"
    done
    for f in "$olinda" "$trinidad_feet" "$luxembourg"; do
        [ -f "$f" ] || fail "the packages no longer hold $f"
    done
fi

if [ ! -f "$trinidad" ]; then
    command -v gdal_translate >/dev/null || fail "gdal_translate (gdal-bin) is needed to prepare trinidad"
    # International feet to metres, tagged geographic WGS 84.
    gdal_translate -q -of GTiff -ot Float32 -a_srs EPSG:4326 -scale 0 1 0 0.3048 \
        "NETCDF:$trinidad_feet:data" "$trinidad.part.tif" >"$cache/prepare.log" 2>&1 ||
        fail "cannot convert trinidad to metres (see $cache/prepare.log)"
    # The elevations are known: 4457.52..14176.16 ft, so 1358.65..4320.89 m.
    range=$(gdalinfo -mm "$trinidad.part.tif" 2>/dev/null | sed -n 's/.*Computed Min\/Max=\([0-9.]*\),\([0-9.]*\).*/\1 \2/p')
    case "$range" in
        "1358.65"*" 4320.8"*) mv "$trinidad.part.tif" "$trinidad" ;;
        *) rm -f "$trinidad.part.tif"; fail "trinidad in metres has the range '$range', not 1358.65..4320.89 m" ;;
    esac
fi

echo "olinda $olinda"
echo "trinidad $trinidad"
echo "luxembourg $luxembourg"
