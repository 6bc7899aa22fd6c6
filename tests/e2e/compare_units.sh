#!/usr/bin/env bash
# Runs one lattice survey written in metres, kilometres, feet, miles and
# yards, each also with every position moved by 1e-9 km and by 1e-12 km, and
# compares what must not depend on the unit: the console's point counts and
# corrections, and the listing's counts, corrections, histogram bins and bars
# (the position and radius lines carry the unit and are left out). The radii
# are no whole number of kilometres and no lattice point lies on them, so
# that the held unit factors (which scale a unit's positions by up to 5e-8)
# decide no bin count and no point. The bars are compared as they stand:
# the largest bin always reads 100 stars, and the others are the bins'
# truncated shares of it.
#
#   compare_units.sh KORVEL MAKE_LATTICE_SURVEY [REPORT]
#
# With REPORT, prints each run's corrections instead of failing on a
# difference.
set -eu
korvel=$(realpath "$1"); make_survey=$(realpath "$2"); report=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-units.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The lines compared, from the console transcript and the listing.
values() {
    grep -a -E 'POINTS USED|^ *IS .*mGal' "$1/transcript"
    tr -d '\r' <"$1/SUMMARY.LST" |
        grep -a -E 'NUMBER OF|TERRAIN CORRECTION COMPUTED|EACH \* EQUALS|^ *[0-9]+- *[0-9]+ ' |
        sed 's/ :\**  *$/ :/; s/ :\*\**$/ :/'
}

# The number of stars of every bar, one a line.
bars() {
    tr -d '\r' <"$1/SUMMARY.LST" | grep -a -E '^ *[0-9]+- *[0-9]+ ' |
        awk -F: '{ n = gsub(/\*/, "", $2); print n }'
}

status=0
first=""
for unit in 1 4 2 5 6; do
    for move in 0 1e-9 1e-12; do
        run="$work/u$unit-m$move"
        mkdir "$run"
        "$make_survey" "$run" "$unit" "$move"
        (cd "$run" && printf '\nX\n' | timeout 120 "$korvel" >transcript 2>stderr)
        grep -q 'PROCESSING FINISHED' "$run/transcript" || { echo "unit $unit, moved $move km: the run did not finish"; status=1; continue; }
        values "$run" >"$run/values"
        bars "$run" >"$run/bars"
        if [ -n "$report" ]; then
            echo "unit $unit moved $move km:" $(grep -a -E '^ *IS .*mGal' "$run/transcript" | awk '{print $2}')
            continue
        fi
        if [ -z "$first" ]; then
            first="$run"
        elif ! cmp -s "$first/values" "$run/values"; then
            echo "unit $unit, moved $move km, differs from metres:"
            diff "$first/values" "$run/values" | head -20
            status=1
        elif ! cmp -s "$first/bars" "$run/bars"; then
            echo "unit $unit, moved $move km: a bar differs from metres"
            paste "$first/bars" "$run/bars" | awk '$1 != $2' | head -5
            status=1
        fi
    done
done
exit $status
