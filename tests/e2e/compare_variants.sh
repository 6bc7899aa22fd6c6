#!/usr/bin/env bash
# Runs a generated multi-station survey with the program and with its
# straightforward variant (elevation file re-read for every station, the
# literal triangle scan, one thread) and compares the console transcripts and
# the listings byte for byte.
#
# With CPUS the program runs on the first CPUS processors only (so with CPUS
# threads); without, on all of them.
#
#   compare_variants.sh KORVEL STRAIGHTFORWARD MAKE_SURVEY STATIONS SIDE RADIUS_M SEED [CPUS]
set -eu
korvel=$(realpath "$1"); reference=$(realpath "$2"); make_survey=$(realpath "$3")
pin=()
if [ -n "${8:-}" ] && [ "$(nproc)" -ge "$8" ]; then
    pin=(taskset -c "0-$(($8 - 1))")
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-variants.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/fast" "$work/reference"
"$make_survey" "$work/fast" "$4" "$5" "$6" "$7"
cp "$work/fast/"* "$work/reference/"
(cd "$work/fast" && printf '\nX\n' | timeout 300 "${pin[@]}" "$korvel" >transcript 2>stderr)
(cd "$work/reference" && printf '\nX\n' | timeout 300 "$reference" >transcript 2>stderr)
status=0
for f in transcript SUMMARY.LST; do
    if ! cmp "$work/fast/$f" "$work/reference/$f"; then
        diff <(cat -A "$work/reference/$f") <(cat -A "$work/fast/$f") | head -20
        status=1
    fi
done
[ -s "$work/fast/stderr" ] && { cat "$work/fast/stderr"; status=1; }
grep -q 'PROCESSING FINISHED' "$work/fast/transcript" || { echo "the run did not finish"; status=1; }
exit $status
