#!/usr/bin/env bash
# Runs one end-to-end case: the real korvel binary in a fresh temporary
# directory, with the case's files copied in and its console input on
# standard input; then compares the console transcript and every expected
# file byte for byte.
#
#   run_case.sh KORVEL CASE_DIR          compare
#   run_case.sh --bless KORVEL CASE_DIR  write the expected outputs from this run
#
# A case folder holds:
#   input.txt            console input (none: empty input)
#   files/               files present in the working directory at start
#   files_from           optional: a run directory of the repository (one line, relative
#                        to its root), such as examples, whose inputs (DEFAULT.CFG and the
#                        files it names) are copied in first
#   expected/transcript  the expected console output
#   expected/files/      files expected in the working directory afterwards
#   expected/absent      optional: names of files that must not exist afterwards
#   read_only            optional: names of files made read-only before the run
# The run date in listings is replaced by DD/MM/YYYY before comparing.
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
korvel=$(realpath "$1")
case_dir=$(realpath "$2")
name=$(basename "$case_dir")

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$(realpath "$(dirname "$0")/../..")
if [ -f "$case_dir/files_from" ]; then
    from=$(head -n 1 "$case_dir/files_from")
    "$(dirname "$0")/copy_run_inputs.sh" "$root/$from" "$work"
fi
if [ -d "$case_dir/files" ]; then cp -a "$case_dir/files/." "$work/"; fi
if [ -f "$case_dir/read_only" ]; then
    while read -r base; do [ -n "$base" ] && chmod a-w "$work/$base"; done <"$case_dir/read_only"
fi
input=/dev/null
[ -f "$case_dir/input.txt" ] && input="$case_dir/input.txt"

# Files present at start whose content the case does not expect to change
# are compared too when they are listed under expected/files.
( cd "$work" && timeout 60 "$korvel" <"$input" >"$work/.transcript" 2>"$work/.stderr" )
status=$?

normalise() {
    # The run date comes from the system clock.
    sed -E -e 's#(PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' \
           -e 's#( DATE OF RUN )[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' "$1"
}

if [ $bless -eq 1 ]; then
    rm -rf "$case_dir/expected"
    mkdir -p "$case_dir/expected/files"
    cp "$work/.transcript" "$case_dir/expected/transcript"
    for f in "$work"/*; do
        [ -f "$f" ] || continue
        base=$(basename "$f")
        if [ -f "$case_dir/files/$base" ] && cmp -s "$f" "$case_dir/files/$base"; then continue; fi
        if [ -f "$case_dir/files_from" ] && [ -f "$root/$from/$base" ] && cmp -s "$f" "$root/$from/$base"; then continue; fi
        normalise "$f" >"$case_dir/expected/files/$base"
    done
    echo "blessed $name (exit status $status)"
    exit 0
fi

fail=0
if [ $status -ne 0 ]; then
    echo "$name: exit status $status (expected 0)"; cat "$work/.stderr"; fail=1
fi
if [ -s "$work/.stderr" ]; then
    echo "$name: unexpected output on standard error:"; cat "$work/.stderr"; fail=1
fi
if ! cmp -s "$work/.transcript" "$case_dir/expected/transcript"; then
    echo "$name: console transcript differs"
    diff <(cat -A "$case_dir/expected/transcript") <(cat -A "$work/.transcript") | head -40
    fail=1
fi
if [ -d "$case_dir/expected/files" ]; then
    for f in "$case_dir/expected/files"/*; do
        [ -f "$f" ] || continue
        base=$(basename "$f")
        if [ ! -f "$work/$base" ]; then
            echo "$name: expected file $base was not written"; fail=1; continue
        fi
        if ! cmp -s <(normalise "$work/$base") "$f"; then
            echo "$name: file $base differs"
            diff <(cat -A "$f") <(normalise "$work/$base" | cat -A) | head -40
            fail=1
        fi
    done
fi
if [ -f "$case_dir/expected/absent" ]; then
    while read -r base; do
        [ -n "$base" ] || continue
        if [ -e "$work/$base" ]; then echo "$name: file $base should not exist"; fail=1; fi
    done <"$case_dir/expected/absent"
fi
exit $fail
