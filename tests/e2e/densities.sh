#!/usr/bin/env bash
# The rock and water densities the user sets are the ones the corrections use.
# Attraction is linear in density: for one survey every correction is
# rock * R + water * W, where R is the station's correction with rock 1 and
# water 0, and W the one with rock 0 and water 1. The survey (the metric run
# case: hills, a coast and a sea floor falling away east of it) is run with
# those two pairs, then with pairs a user would set (among them water 0 and
# the built-in 2.67 and 1.03); every correction on the console must be the
# combination of R and W within the rounding of the printed values, the
# listing must name the densities, and the stations that see the sea must
# have a water term.
#
#   densities.sh KORVEL SURVEY_DIR
set -eu
korvel=$(realpath "$1"); survey=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-densities.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs the survey with the densities $1 (rock) and $2 (water) in $work/$3 and
# prints one correction per station in station order ("none" for a grid error).
run() {
    local dir="$work/$3"
    mkdir "$dir"
    cp "$survey/STATION.DAT" "$survey/ELEV.DAT" "$dir/"
    head -n 7 "$survey/DEFAULT.CFG" >"$dir/DEFAULT.CFG"
    printf '%10.3f\r\n%10.3f\r\n' "$1" "$2" >>"$dir/DEFAULT.CFG"
    (cd "$dir" && printf '\nX\n' | timeout 120 "$korvel" >transcript 2>stderr)
    if [ -s "$dir/stderr" ]; then cat "$dir/stderr" >&2; exit 1; fi
    for label in ROCK WATER; do
        value=$([ $label = ROCK ] && printf '%10.3f' "$1" || printf '%10.3f' "$2")
        if ! grep -a -q "$label DENSITY USED (gm/cc)\.*:$value" "$dir/SUMMARY.LST"; then
            echo "the listing of rock $1, water $2 does not give the $label density as $value" >&2
            exit 1
        fi
    done
    awk '{ sub(/\r$/, "") }
         /CALCULATING T.C. FOR STATION #/ { if (n) print r; n++; r = "none" }
         /^ ?IS .* mGal$/ { r = $2 }
         END { if (n) print r }' "$dir/transcript"
}

run 1 0 rock >"$work/rock.txt"
run 0 1 water >"$work/water.txt"
status=0
# The sea must take part, or the water density would not be tested at all.
if ! paste "$work/rock.txt" "$work/water.txt" |
     awk '$2 != "none" && ($2 > 0.01 || $2 < -0.01) { seen = 1 } END { exit !seen }'; then
    echo "no station of the survey has a water term" >&2
    status=1
fi
for pair in "2.20 1.00" "2.20 0.00" "2.67 1.03" "3.00 2.00" "1.00 1.00"; do
    set -- $pair
    run "$1" "$2" "run-$1-$2" >"$work/mixed.txt"
    if ! paste "$work/rock.txt" "$work/water.txt" "$work/mixed.txt" |
         awk -v rho="$1" -v rhow="$2" '
             { n++ }
             $1 == "none" || $2 == "none" || $3 == "none" {
                 if (!($1 == $2 && $2 == $3)) { print "station " n ": a grid error in only some runs"; bad = 1 }
                 next
             }
             {
                 expected = rho * $1 + rhow * $2
                 # Each printed value is rounded to 0.00005 mGal.
                 tolerance = (rho + rhow + 1) * 0.00005 + 1e-9
                 difference = $3 - expected
                 if (difference > tolerance || difference < -tolerance) {
                     printf "station %d, rock %s, water %s: %s mGal, expected %.4f (%s R + %s W)\n",
                            n, rho, rhow, $3, expected, rho, rhow
                     bad = 1
                 }
             }
             END { exit bad }' >&2; then
        status=1
    fi
done
if [ $status -eq 0 ]; then
    echo "station  rock 1, water 0  rock 0, water 1"
    paste "$work/rock.txt" "$work/water.txt" | awk '{ printf "%7d  %15s  %15s\n", NR, $1, $2 }'
fi
exit $status
