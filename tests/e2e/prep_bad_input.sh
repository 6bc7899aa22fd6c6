#!/usr/bin/env bash
# Bad inputs of korvel-prep: each case runs it in a fresh directory holding the
# fixtures (make_prep_fixture bad) and the case's files, and compares its
# standard error byte for byte and its exit status; the run directory `out`
# must not exist afterwards, and nothing may go to standard output.
#
#   prep_bad_input.sh KORVEL_PREP MAKE_PREP_FIXTURE CASES_DIR
# A case folder holds:
#   args       the command line after korvel-prep, one line
#   files/     files copied into the directory (the station table)
#   expected/stderr, expected/status
set -u
prep=$(realpath "$1")
fixture=$(realpath "$2")
cases=$(realpath "$3")
fail=0
for case_dir in "$cases"/*/; do
    name=$(basename "$case_dir")
    work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-prep-bad.XXXXXX")
    (cd "$work" && "$fixture" bad .) || { echo "$name: fixtures not written"; fail=1; continue; }
    [ -d "$case_dir/files" ] && cp -a "$case_dir/files/." "$work/"
    read -r -a args <"$case_dir/args"
    (cd "$work" && "$prep" "${args[@]}" >"$work/.stdout" 2>"$work/.stderr")
    status=$?
    if [ "$status" != "$(cat "$case_dir/expected/status")" ]; then
        echo "$name: exit status $status, expected $(cat "$case_dir/expected/status")"; fail=1
    fi
    if ! cmp -s "$work/.stderr" "$case_dir/expected/stderr"; then
        echo "$name: standard error differs"; diff "$case_dir/expected/stderr" "$work/.stderr"; fail=1
    fi
    if [ -s "$work/.stdout" ]; then echo "$name: output on standard output"; cat "$work/.stdout"; fail=1; fi
    if [ -e "$work/out" ]; then echo "$name: the run directory was written"; fail=1; fi
    rm -rf "$work"
done
exit $fail
