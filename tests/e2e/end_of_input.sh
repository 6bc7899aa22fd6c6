#!/usr/bin/env bash
# End of console input at every prompt: a long scripted session (the menu,
# every item, the save dialogue, the destination dialogue and a run) is cut
# after each of its first k answers. Every cut must end the program within
# seconds with exit status 0 and "Stop - Program terminated." (or the normal
# end), without a flood of prompts, with DEFAULT.CFG untouched unless the
# save completed, and with the listing holding whole pages only.
#
#   end_of_input.sh KORVEL MAKE_SURVEY
set -u
korvel=$(realpath "$1"); make_survey=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-eoi.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_survey" . 6 120 600 5 || exit 1
printf 'AN OLD LISTING\r\n\f\r\n' > SUMMARY.LST
mkdir initial && cp STATION.DAT ELEV.DAT DEFAULT.CFG SUMMARY.LST initial/

# The answers, one per line: banner, A with a missing then an existing file,
# B with an empty line then the file, C naming the existing listing (N, then
# a new name), C with lpt1 and its retries, C with the existing listing
# replaced, D with a count and codes, E and F left unchanged, G and H, an
# invalid entry, then X with the save dialogue and the run.
answers=(
    "" A missing.dat station.dat B "" B elev.dat C summary.lst n other.lst C lpt1 "" "" ""
    C summary.lst y D 2 27 15 E -1 F -1 G 2.7 H 1.0 Z "" X Y "" ""
)
status=0
for k in $(seq 0 ${#answers[@]}); do
    rm -rf run && cp -a initial run
    (
        cd run
        for ((i = 0; i < k; i++)); do printf '%s\n' "${answers[$i]}"; done >input
        timeout 20 "$korvel" <input >transcript 2>stderr
        echo $? >status
    )
    r=run
    code=$(cat $r/status)
    if [ "$code" -ne 0 ]; then echo "cut after $k answers: exit status $code"; status=1; continue; fi
    [ -s $r/stderr ] && { echo "cut after $k answers: standard error:"; cat $r/stderr; status=1; }
    size=$(stat -c %s $r/transcript)
    [ "$size" -lt 200000 ] || { echo "cut after $k answers: $size bytes of console output"; status=1; }
    tail -c 40 $r/transcript | grep -a -q -E 'Stop - Program terminated\.|NORMAL EXIT' ||
        { echo "cut after $k answers: no clean end"; status=1; }
    if grep -a -q 'New defaults saved' $r/transcript; then
        grep -a -q '     2.700' $r/DEFAULT.CFG || { echo "cut after $k answers: saved file lacks the new density"; status=1; }
    else
        cmp -s $r/DEFAULT.CFG initial/DEFAULT.CFG || { echo "cut after $k answers: DEFAULT.CFG changed"; status=1; }
    fi
    # An overwrite question cut short is a "no": the old listing stays.
    if ! grep -a -q -E 'overwrite file Y or N : y' $r/transcript; then
        cmp -s $r/SUMMARY.LST initial/SUMMARY.LST || { echo "cut after $k answers: SUMMARY.LST changed"; status=1; }
    fi
    for f in $r/*.LST; do
        [ -s "$f" ] || continue
        [ "$(tail -c 3 "$f" | od -An -tx1 | tr -d ' \n')" = "0c0d0a" ] ||
            { echo "cut after $k answers: $(basename "$f") ends inside a page"; status=1; }
    done
done
grep -a -q 'PROCESSING FINISHED' run/transcript || { echo "the whole session did not reach the end of the run"; status=1; }
exit $status
