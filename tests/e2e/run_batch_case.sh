#!/usr/bin/env bash
# Runs one end-to-end case of korvel-batch: the real binary in a fresh
# temporary directory with the case's files copied in, then compares its
# exit status, standard output, standard error and every expected file byte
# for byte.
#
#   run_batch_case.sh KORVEL_BATCH CASE_DIR          compare
#   run_batch_case.sh --bless KORVEL_BATCH CASE_DIR  write the expected outputs from this run
#
# A case folder holds:
#   args                 the command line, one argument a line
#   files/               files and folders present in the working directory at start
#   dirs_from            optional: lines "NAME FOLDER": the inputs of a run directory of the
#                        repository (relative to its root: DEFAULT.CFG and the files it
#                        names) copied into the folder NAME
#   expected/status      the expected exit status
#   expected/stdout      the expected standard output
#   expected/stderr      the expected standard error
#   expected/files/      files expected afterwards, at their paths in the working directory
# The run date in listings is replaced by DD/MM/YYYY before comparing.
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
batch=$(realpath "$1")
case_dir=$(realpath "$2")
name=$(basename "$case_dir")
root=$(realpath "$(dirname "$0")/../..")

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -f "$case_dir/dirs_from" ]; then
    while read -r dir from; do
        [ -n "$dir" ] || continue
        "$root/tests/e2e/copy_run_inputs.sh" "$root/$from" "$work/$dir"
    done <"$case_dir/dirs_from"
fi
if [ -d "$case_dir/files" ]; then cp -a "$case_dir/files/." "$work/"; fi
args=()
while IFS= read -r arg; do args+=("$arg"); done <"$case_dir/args"

( cd "$work" && timeout 120 "$batch" "${args[@]}" >"$work/.stdout" 2>"$work/.stderr" </dev/null )
status=$?

normalise() {
    # The run date comes from the system clock.
    sed -E -e 's#(PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' \
           -e 's#( DATE OF RUN )[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' "$1"
}

# The files the run wrote or changed, relative to the working directory.
written() {
    (cd "$work" && find . -type f ! -name '.stdout' ! -name '.stderr' | sed 's#^\./##' | sort) |
    while read -r rel; do
        if [ -f "$case_dir/files/$rel" ] && cmp -s "$work/$rel" "$case_dir/files/$rel"; then continue; fi
        if [ -f "$case_dir/dirs_from" ]; then
            dir=${rel%%/*}; base=${rel#*/}
            from=$(awk -v d="$dir" '$1 == d { print $2 }' "$case_dir/dirs_from")
            if [ -n "$from" ] && [ -f "$root/$from/$base" ] && cmp -s "$work/$rel" "$root/$from/$base"; then continue; fi
        fi
        echo "$rel"
    done
}

if [ $bless -eq 1 ]; then
    rm -rf "$case_dir/expected"
    mkdir -p "$case_dir/expected/files"
    echo "$status" >"$case_dir/expected/status"
    cp "$work/.stdout" "$case_dir/expected/stdout"
    cp "$work/.stderr" "$case_dir/expected/stderr"
    written | while read -r rel; do
        mkdir -p "$(dirname "$case_dir/expected/files/$rel")"
        normalise "$work/$rel" >"$case_dir/expected/files/$rel"
    done
    echo "blessed $name (exit status $status)"
    exit 0
fi

fail=0
expected_status=$(cat "$case_dir/expected/status")
if [ "$status" -ne "$expected_status" ]; then
    echo "$name: exit status $status (expected $expected_status)"; fail=1
fi
for stream in stdout stderr; do
    if ! cmp -s "$work/.$stream" "$case_dir/expected/$stream"; then
        echo "$name: standard ${stream#std} differs"
        diff "$case_dir/expected/$stream" "$work/.$stream" | head -20
        fail=1
    fi
done
expected_files=$(cd "$case_dir/expected/files" && find . -type f | sed 's#^\./##' | sort)
for rel in $expected_files; do
    if [ ! -f "$work/$rel" ]; then
        echo "$name: expected file $rel was not written"; fail=1; continue
    fi
    if ! cmp -s <(normalise "$work/$rel") "$case_dir/expected/files/$rel"; then
        echo "$name: file $rel differs"
        diff <(cat -A "$case_dir/expected/files/$rel") <(normalise "$work/$rel" | cat -A) | head -20
        fail=1
    fi
done
# Nothing else may have been written.
for rel in $(written); do
    if ! grep -qxF "$rel" <<<"$expected_files"; then
        echo "$name: unexpected file $rel"; fail=1
    fi
done
exit $fail
