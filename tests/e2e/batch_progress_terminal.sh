#!/usr/bin/env bash
# korvel-batch's console on a terminal (a pseudo-terminal from script(1)):
# one progress line that counts in place up to the last station and is
# erased before the summary line; through a pipe, no progress at all.
#
#   batch_progress_terminal.sh KORVEL_BATCH MAKE_SURVEY
set -u
batch=$(realpath "$1"); make_survey=$(realpath "$2")
command -v script >/dev/null || { echo "script (bsdutils) is not installed: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-tty.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*"; cat -A out.txt | head -c 2000; exit 1; }
mkdir survey
"$make_survey" survey 60 200 800 3 >/dev/null || fail "no survey"

script -qec "$batch survey" /dev/null >out.txt </dev/null || fail "exit status not 0 on a terminal"
erase=$'\r\e[K'
summary="korvel-batch: 1 run directory, 60 stations written: 60 computed, 0 with a grid error; every run finished"
# The pseudo-terminal turns the line end into CR LF.
[ "$(tail -c 2 out.txt | od -An -c | tr -d ' ')" = '\r\n' ] || fail "no line end after the summary"
grep -a -q -F "${erase}60 of 60 stations" out.txt || fail "the progress line does not reach 60 of 60"
grep -a -q -F "${erase}${summary}"$'\r' out.txt || fail "the progress line is not erased before the summary"
# Every progress line overwrites the one before: no line end before the summary.
[ "$(grep -a -c . out.txt)" -eq 1 ] || fail "progress lines on lines of their own"

rm survey/SUMMARY.LST
"$batch" survey >piped.txt 2>&1 || fail "exit status not 0 through a pipe"
[ "$(cat piped.txt)" = "$summary" ] || { cat -A piped.txt; fail "more than the summary line through a pipe"; }
echo "progress counts in place on a terminal, only the summary through a pipe"
