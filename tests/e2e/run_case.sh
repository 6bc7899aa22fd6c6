#!/usr/bin/env bash
# Runs one end-to-end case of korvel, korvel-batch or korvel-prep: the real
# program in a fresh temporary directory holding the case's inputs, then
# compares its exit status, standard output, standard error and the files it
# wrote byte for byte with the case's expected ones.
#
#   run_case.sh BUILD_DIR CASE_DIR          compare
#   run_case.sh --bless BUILD_DIR CASE_DIR  write the expected outputs from this run
#
# A case folder holds:
#   program              korvel, korvel-batch or korvel-prep (a program of BUILD_DIR)
#   args                 optional: the command line, one argument a line
#   stdin                optional: the standard input, such as korvel's console
#                        keys (none: empty input)
#   fixtures             optional: arguments of make_prep_fixture, one invocation a line,
#                        run in the working directory first
#   dirs_from            optional: lines "DIR FOLDER": the inputs of a run directory of the
#                        repository (FOLDER relative to its root: DEFAULT.CFG and the files
#                        it names) copied into DIR of the working directory (. for itself)
#   files/               optional: files and folders copied into the working directory
#   read_only            optional: paths made read-only before the run
#   expected/status      the expected exit status (none: 0)
#   expected/stdout      the expected standard output (none: empty)
#   expected/stderr      the expected standard error (none: empty)
#   expected/files/      files expected afterwards, at their paths in the working directory;
#                        any other file the run writes or changes is a failure
#   expected/unchecked   optional: shell patterns of paths the run may write unchecked
#   expected/absent      optional: paths that must not exist afterwards
# The run date in listings is replaced by DD/MM/YYYY before comparing files.
# Blessing rewrites expected/files and the status and streams (a stream or
# status file is kept where it is there already, else written only when it
# is not the default); unchecked and absent are the case's own and stay.
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
build=$(realpath "$1")
case_dir=$(realpath "$2")
name=$(basename "$case_dir")
root=$(realpath "$(dirname "$0")/../..")
expected=$case_dir/expected
program=$build/$(head -n 1 "$case_dir/program")

# The working directory, and beside it the streams and the working
# directory as it was before the run.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/korvel-e2e.XXXXXX")
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
work=$tmp/work
mkdir "$work"

if [ -f "$case_dir/fixtures" ]; then
    while read -r -a fixture; do
        [ ${#fixture[@]} -gt 0 ] || continue
        (cd "$work" && "$build/make_prep_fixture" "${fixture[@]}" >/dev/null) ||
            { echo "$name: fixture ${fixture[*]} not written"; exit 1; }
    done <"$case_dir/fixtures"
fi
if [ -f "$case_dir/dirs_from" ]; then
    while read -r dir from; do
        [ -n "$dir" ] || continue
        "$root/tests/e2e/copy_run_inputs.sh" "$root/$from" "$work/$dir" ||
            { echo "$name: the inputs of $from not copied"; exit 1; }
    done <"$case_dir/dirs_from"
fi
if [ -d "$case_dir/files" ]; then cp -a "$case_dir/files/." "$work/"; fi
if [ -f "$case_dir/read_only" ]; then
    while read -r rel; do [ -n "$rel" ] && chmod a-w "$work/$rel"; done <"$case_dir/read_only"
fi
cp -a "$work" "$tmp/before"

args=()
if [ -f "$case_dir/args" ]; then
    while IFS= read -r arg; do args+=("$arg"); done <"$case_dir/args"
fi
input=/dev/null
[ -f "$case_dir/stdin" ] && input=$case_dir/stdin

( cd "$work" && timeout 120 "$program" "${args[@]}" <"$input" >"$tmp/stdout" 2>"$tmp/stderr" )
status=$?

normalise() {
    # The run date comes from the system clock.
    sed -E -e 's#(PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' \
           -e 's#( DATE OF RUN )[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DD/MM/YYYY#' "$1"
}

# Whether a path is one the case lets the run write unchecked.
unchecked() {
    local pattern
    [ -f "$expected/unchecked" ] || return 1
    while IFS= read -r pattern; do
        [ -n "$pattern" ] || continue
        # shellcheck disable=SC2053
        [[ $1 == $pattern ]] && return 0
    done <"$expected/unchecked"
    return 1
}

# The files the run wrote or changed, relative to the working directory.
written() {
    (cd "$work" && find . -type f | sed 's#^\./##' | sort) |
    while read -r rel; do
        if [ -f "$tmp/before/$rel" ] && cmp -s "$work/$rel" "$tmp/before/$rel"; then continue; fi
        unchecked "$rel" && continue
        echo "$rel"
    done
}

if [ $bless -eq 1 ]; then
    mkdir -p "$expected"
    if [ -f "$expected/status" ] || [ "$status" -ne 0 ]; then echo "$status" >"$expected/status"; fi
    for stream in stdout stderr; do
        if [ -f "$expected/$stream" ] || [ -s "$tmp/$stream" ]; then cp "$tmp/$stream" "$expected/$stream"; fi
    done
    rm -rf "$expected/files"
    written | while read -r rel; do
        mkdir -p "$(dirname "$expected/files/$rel")"
        normalise "$work/$rel" >"$expected/files/$rel"
    done
    echo "blessed $name (exit status $status)"
    exit 0
fi

fail=0
expected_status=0
[ -f "$expected/status" ] && expected_status=$(cat "$expected/status")
if [ "$status" -ne "$expected_status" ]; then
    echo "$name: exit status $status (expected $expected_status)"; fail=1
fi
for stream in stdout:output stderr:error; do
    label=${stream#*:}; stream=${stream%:*}
    want=/dev/null
    [ -f "$expected/$stream" ] && want=$expected/$stream
    if ! cmp -s "$tmp/$stream" "$want"; then
        echo "$name: standard $label differs"
        diff <(cat -A "$want") <(cat -A "$tmp/$stream") | head -40
        fail=1
    fi
done
expected_files=
[ -d "$expected/files" ] && expected_files=$(cd "$expected/files" && find . -type f | sed 's#^\./##' | sort)
for rel in $expected_files; do
    if [ ! -f "$work/$rel" ]; then
        echo "$name: expected file $rel was not written"; fail=1; continue
    fi
    if ! cmp -s <(normalise "$work/$rel") "$expected/files/$rel"; then
        echo "$name: file $rel differs"
        diff <(cat -A "$expected/files/$rel") <(normalise "$work/$rel" | cat -A) | head -40
        fail=1
    fi
done
# Nothing else may have been written.
for rel in $(written); do
    if ! grep -qxF "$rel" <<<"$expected_files"; then
        echo "$name: unexpected file $rel"; fail=1
    fi
done
if [ -f "$expected/absent" ]; then
    while read -r rel; do
        [ -n "$rel" ] || continue
        if [ -e "$work/$rel" ]; then echo "$name: $rel should not exist"; fail=1; fi
    done <"$expected/absent"
fi
exit $fail
