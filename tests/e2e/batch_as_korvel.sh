#!/usr/bin/env bash
# korvel-batch against korvel on the same run directories: the worked example
# and a generated survey with grids of both types. The summary listings must
# be byte for byte the same, and every correction of results.csv (six
# decimals) must be one that rounds to the console's four: within half a unit
# of the fourth decimal and of the sixth of it.
#
#   batch_as_korvel.sh KORVEL KORVEL_BATCH MAKE_SURVEY EXAMPLES_DIR
set -u
korvel=$(realpath "$1"); batch=$(realpath "$2"); make_survey=$(realpath "$3"); examples=$(realpath "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-as.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

normalise() {
    sed -E -e 's#(PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' \
           -e 's#( DATE OF RUN )[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' "$1"
}

# The corrections of the "ok" records of a results table, one a line
# (counted from the record's end: an identification may hold commas; the
# status and the correction come before the two WGS 84 columns).
csv_corrections() {
    awk -F, 'NR > 1 && $(NF - 2) == "ok" { print $(NF - 3) }' "$1"
}

# True when every six-decimal correction (file 1) can be the console's
# four-decimal one (file 2) on the same line. Rounding the six decimals again
# is not enough: a correction between 0.1261495 and 0.12615 shows 0.1261 on
# the console but 0.126150 in the table, which rounds to 0.1262.
same_corrections() {
    [ "$(wc -l <"$1")" -eq "$(wc -l <"$2")" ] &&
        paste "$1" "$2" | awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > 0.0000505) bad = 1 }
                               END { exit bad }'
}

compare() {
    local name=$1 summary=$2
    cp -a "$work/$name" "$work/$name-korvel"
    (cd "$work/$name-korvel" && printf '\nX\n' | timeout 120 "$korvel" >transcript 2>&1) ||
        fail "$name: korvel failed"
    (cd "$work" && timeout 120 "$batch" --quiet "$name" >/dev/null 2>"$name.stderr")
    local status=$?
    [ $status -le 1 ] || fail "$name: korvel-batch exit status $status"
    cmp -s <(normalise "$work/$name/$summary") <(normalise "$work/$name-korvel/$summary") ||
        fail "$name: the listings of korvel-batch and korvel differ"
    local console
    console=$(grep -a -o 'IS  *-\?[0-9.]* mGal' "$work/$name-korvel/transcript" | awk '{ print $2 }')
    [ -n "$console" ] || fail "$name: no correction on korvel's console"
    [ "$(grep -c . "$work/$name/results.csv")" -gt 1 ] || fail "$name: results.csv has no station"
    # Identifications of the generated survey hold no comma; the example's
    # are quoted, so its fields are found from the end of the record.
    csv_corrections "$work/$name/results.csv" >"$work/$name.csv-corrections"
    echo "$console" >"$work/$name.console-corrections"
    if ! same_corrections "$work/$name.csv-corrections" "$work/$name.console-corrections"; then
        paste "$work/$name.csv-corrections" "$work/$name.console-corrections" | head
        fail "$name: the corrections of results.csv are not the console's"
    fi
    echo "$name: same listing, $(echo "$console" | wc -l) corrections agree"
}

"$(dirname "$0")/copy_run_inputs.sh" "$examples" "$work/example"
compare example SUMMARY.LST
mkdir "$work/survey"
"$make_survey" "$work/survey" 30 120 600 5 >/dev/null || fail "no survey"
compare survey SUMMARY.LST
