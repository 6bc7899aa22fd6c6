#!/usr/bin/env bash
# The Debian packages a make target needs beyond g++, cmake and make:
# installed when missing and run as root, otherwise the one apt-get line to
# run as root is printed and the target stops.
#
#   tools/need_packages.sh run|test|bench
set -u
# korvel needs SLEEF beside the C++ standard library; korvel-prep needs GDAL.
programs=(libsleef-dev libgdal-dev)
# The tests: GoogleTest and GoogleMock; GDAL's command-line tools for the
# raster cases; GNU parallel, rsvg-convert and python3 for korvel-batch's
# tiled-survey and map tests; strace for the fault cases.
tests=(libgtest-dev libgmock-dev gdal-bin parallel librsvg2-bin python3 strace)
# The README's Slurm job array runs on a single-node cluster that its test
# starts: Slurm and munge, for root only (slurmd must run as root; elsewhere
# the test is skipped and the packages are not asked for).
scheduler=(slurm-wlm munge)
[ "$(id -u)" -eq 0 ] || scheduler=()
# The benchmarks: Google Benchmark, and /usr/bin/time for the survey's memory.
benchmarks=(libbenchmark-dev time)
case "${1:-}" in
    run) wanted=("${programs[@]}") ;;
    test) wanted=("${programs[@]}" "${tests[@]}" "${scheduler[@]}") ;;
    bench) wanted=("${programs[@]}" "${tests[@]}" "${scheduler[@]}" "${benchmarks[@]}") ;;
    *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac
missing=()
for p in "${wanted[@]}"; do
    # Installed means dpkg's status "install ok installed", not merely known
    # (a package removed with its configuration kept is still listed).
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
    echo "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # An install cut off before (a kill during dpkg's unpacking) is finished
    # first, instead of stopping on dpkg's "you must manually run dpkg
    # --configure -a". A dpkg that outlived the kill finishes its package and
    # exits a few seconds later: its lock is waited for (dpkg itself does not
    # wait; apt-get is told to).
    for attempt in $(seq 60); do
        if output=$(dpkg --configure -a 2>&1); then
            break
        fi
        case $output in
            *lock*) [ "$attempt" -eq 60 ] && { echo "$output" >&2; exit 1; }; sleep 5 ;;
            *) echo "$output" >&2; exit 1 ;;
        esac
    done
    # No service of a package installed here is started (munge, slurmctld,
    # slurmd): the tests start their own daemons with their own
    # configuration. Debian's maintainer scripts ask /usr/sbin/policy-rc.d
    # (through invoke-rc.d and deb-systemd-invoke); one that says no (101) is
    # put there for the install where none is, and removed after it (as is
    # one that an install cut off left behind, known by its second line).
    policy=/usr/sbin/policy-rc.d
    mark='# Put here by tools/need_packages.sh for one install.'
    if [ ! -e "$policy" ] || [ "$(sed -n 2p "$policy")" = "$mark" ]; then
        printf '#!/bin/sh\n%s\nexit 101\n' "$mark" >"$policy.korvel" &&
            chmod 755 "$policy.korvel" && mv "$policy.korvel" "$policy" &&
            trap 'rm -f "$policy"' EXIT
    fi
    lock=(-o DPkg::Lock::Timeout=300)
    apt-get "${lock[@]}" update -q &&
        apt-get "${lock[@]}" install -y -q "${missing[@]}" && exit 0
    exit 1
fi
echo "missing Debian packages; install them as root with:"
echo "    apt-get install ${missing[*]}"
exit 1
