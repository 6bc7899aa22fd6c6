#!/usr/bin/env bash
# Runs two lattice surveys with the lines of their elevation files in several
# orders (as written, reversed, column by column from the south and from the
# north, and three seeded shuffles) and compares what must not depend on the
# order: the listing byte for byte, the console without its running count of
# the records read and kept, and korvel-batch's results.csv and bins.csv.
# The surveys are a 150 m lattice with grids of both types on and between
# its points (make_lattice_survey, metres) and a 25 m lattice with grids
# (make_survey). Every column of a lattice shares one x, and every cell has
# four corners on one circle, so the order within a column decides each
# cell's diagonal unless the points are ordered by position alone. No
# station reaches the capacity of 2900 points, which would make the set of
# points taken depend on the file order.
#
#   compare_orders.sh KORVEL KORVEL_BATCH MAKE_LATTICE_SURVEY MAKE_SURVEY
set -u
korvel=$(realpath "$1"); batch=$(realpath "$2")
make_lattice=$(realpath "$3"); make_survey=$(realpath "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-orders.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

normalise() {
    sed -E -e 's#(PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' \
           -e 's#( DATE OF RUN )[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' "$1"
}

# The elevation file's lines (records of one line each) in the named order.
reorder() {
    case $1 in
        written) cat ;;
        reversed) tac ;;
        columns-from-south) sort -s -t ' ' -k1,1g -k2,2g ;;
        columns-from-north) sort -s -t ' ' -k1,1g -k2,2gr ;;
        shuffle-*) shuf --random-source=<(yes "korvel ${1#shuffle-}") ;;
    esac
}

# Runs korvel and korvel-batch on a copy of the survey in $work/$1/survey
# with its elevation file in order $2, and leaves what is compared in
# $work/$1/$2.
run_order() {
    local survey=$1 order=$2
    local out="$work/$survey/$order"
    mkdir -p "$out/menu/survey" "$out/batch/survey"
    for d in menu batch; do
        cp "$work/$survey/survey/STATION.DAT" "$work/$survey/survey/DEFAULT.CFG" "$out/$d/survey/"
        reorder "$order" <"$work/$survey/survey/ELEV.DAT" >"$out/$d/survey/ELEV.DAT"
    done
    cmp -s <(sort "$work/$survey/survey/ELEV.DAT") <(sort "$out/menu/survey/ELEV.DAT") ||
        { echo "$survey, $order: the reordered file does not hold the same lines"; return 1; }
    (cd "$out/menu/survey" && printf '\nX\n' | timeout 120 "$korvel" >transcript 2>stderr)
    grep -q 'PROCESSING FINISHED' "$out/menu/survey/transcript" ||
        { echo "$survey, $order: the run did not finish"; return 1; }
    (cd "$out/batch" && timeout 120 "$batch" --quiet survey >/dev/null 2>stderr) ||
        { echo "$survey, $order: korvel-batch failed"; cat "$out/batch/stderr"; return 1; }
    normalise "$out/menu/survey/SUMMARY.LST" >"$out/SUMMARY.LST"
    sed -E 's/IRREGULARY SPACED ELEVATIONS READ : *[0-9]+ KEPT : *[0-9]+//g' \
        "$out/menu/survey/transcript" >"$out/console"
    cp "$out/batch/survey/results.csv" "$out/batch/survey/bins.csv" "$out/"
    if awk '/TOTAL ELEVATION POINTS USED/ && $NF + 0 >= 2900 { found = 1 } END { exit !found }' \
        "$out/console"; then
        echo "$survey, $order: a station reached the capacity"
        return 1
    fi
}

mkdir -p "$work/lattice/survey" "$work/synthetic/survey"
"$make_lattice" "$work/lattice/survey" 1 0 || { echo "no lattice survey"; exit 1; }
"$make_survey" "$work/synthetic/survey" 12 120 600 5 >/dev/null || { echo "no survey"; exit 1; }

for survey in lattice synthetic; do
    for order in written reversed columns-from-south columns-from-north shuffle-1 shuffle-2 shuffle-3; do
        run_order "$survey" "$order" || { status=1; continue; }
        [ "$order" = written ] && continue
        for f in SUMMARY.LST console results.csv bins.csv; do
            if ! cmp -s "$work/$survey/written/$f" "$work/$survey/$order/$f"; then
                echo "$survey, $order: $f differs from the file as written"
                diff "$work/$survey/written/$f" "$work/$survey/$order/$f" | head -10
                status=1
            fi
        done
    done
    echo "$survey: $(grep -c 'IS .*mGal' "$work/$survey/written/console") stations compared"
done
exit $status
