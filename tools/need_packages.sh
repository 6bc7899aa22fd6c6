#!/usr/bin/env bash
# The Debian packages a make target needs beyond g++, cmake and make:
# installed when missing and run as root, otherwise the one apt-get line to
# run is printed and the target stops.
#
#   tools/need_packages.sh run|test|bench
set -u
case "${1:-}" in
    run) wanted=(libsleef-dev) ;;  # korvel needs SLEEF beside the C++ standard library
    # GDAL for korvel-prep; GNU parallel, rsvg-convert and python3 for
    # korvel-batch's tiled-survey and map tests; strace for the fault cases.
    test) wanted=(libsleef-dev libgtest-dev libgmock-dev libgdal-dev gdal-bin parallel librsvg2-bin python3 strace) ;;
    bench) wanted=(libsleef-dev libgtest-dev libgmock-dev libgdal-dev gdal-bin parallel librsvg2-bin python3 strace
                   libbenchmark-dev) ;;
    *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac
missing=()
for p in "${wanted[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    echo "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q "${missing[@]}" && exit 0
    exit 1
fi
echo "missing Debian packages; install them with:"
echo "    sudo apt-get install ${missing[*]}"
exit 1
