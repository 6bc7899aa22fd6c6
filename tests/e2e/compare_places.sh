#!/usr/bin/env bash
# The same terrain in metres and in latitude and longitude around stations at
# places all over the world (make_places_survey): every geographic station's
# correction agrees with the metric one of the same grid type within 0.5 %,
# every grid is accepted, and the program and its straightforward variant
# write the same console transcript and listing for the geographic survey.
# Prints the table of corrections.
#
#   compare_places.sh KORVEL STRAIGHTFORWARD MAKE_PLACES_SURVEY
set -eu
korvel=$(realpath "$1"); reference=$(realpath "$2"); make_places=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-places.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$make_places" "$work"
mkdir "$work/reference"
cp "$work/geographic/"* "$work/reference/"
for d in metric geographic; do
    (cd "$work/$d" && printf '\nX\n' | timeout 300 "$korvel" >transcript 2>stderr)
done
(cd "$work/reference" && printf '\nX\n' | timeout 300 "$reference" >transcript 2>stderr)
status=0
for f in transcript SUMMARY.LST; do
    if ! cmp -s "$work/geographic/$f" "$work/reference/$f"; then
        echo "the straightforward variant differs in $f:"
        diff <(cat -A "$work/reference/$f") <(cat -A "$work/geographic/$f") | head -20
        status=1
    fi
done
for d in metric geographic reference; do
    [ -s "$work/$d/stderr" ] && { cat "$work/$d/stderr"; status=1; }
done

# One result per station in station order: the correction, or the grid error.
results() {
    awk '{ sub(/\r$/, "") }
         /CALCULATING T.C. FOR STATION #/ { if (n) print r; n++; r = "none" }
         /^ ?IS .* mGal$/ { r = $2 }
         /CHECK GRID COORDINATES/ { r = "location" }
         /GRID COORDINATES ARE ROTATED/ { r = "rotated" }
         END { if (n) print r }' "$1"
}
results "$work/metric/transcript" >"$work/metric.txt"
results "$work/geographic/transcript" >"$work/geographic.txt"
paste -d ' ' "$work/places.txt" "$work/geographic.txt" | awk -v metricFile="$work/metric.txt" '
    BEGIN { while ((getline line < metricFile) > 0) metric[g++] = line; bad = 0
            printf "%-12s %-6s %10s %10s %8s\n", "place", "grid", "metric", "geographic", "diff %" }
    { m = metric[$2]; r = $3
      if (r ~ /^-?[0-9.]+$/ && m + 0 != 0) {
          d = 100 * (r - m) / m
          printf "%-12s %-6s %10s %10s %8.2f\n", $1, $2, m, r, d
          if (d > 0.5 || d < -0.5) bad = 1
      } else { printf "%-12s %-6s %10s %10s %8s\n", $1, $2, m, r, "-"; bad = 1 } }
    END { exit bad }' || status=1
exit $status
