#!/usr/bin/env bash
# Runs one command-line case of korvel, korvel-batch or korvel-prep: the real
# program in a fresh temporary directory with the case's files copied in (and
# the fixtures its setup writes), then compares its exit status, standard
# output and standard error byte for byte.
#
#   run_cli_case.sh BUILD_DIR CASE_DIR          compare
#   run_cli_case.sh --bless BUILD_DIR CASE_DIR  write the expected outputs from this run
#
# A case folder holds:
#   program          korvel, korvel-batch or korvel-prep
#   args             the command line, one argument a line
#   setup            optional: arguments of make_prep_fixture, one invocation a line
#   files/           optional: files present in the working directory at start
#   expected/status, expected/stdout, expected/stderr
set -u
bless=0
if [ "${1:-}" = "--bless" ]; then bless=1; shift; fi
build=$(realpath "$1")
case_dir=$(realpath "$2")
name=$(basename "$case_dir")
program="$build/$(cat "$case_dir/program")"

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-cli-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ -f "$case_dir/setup" ]; then
    while read -r -a fixture; do
        [ ${#fixture[@]} -gt 0 ] || continue
        (cd "$work" && "$build/make_prep_fixture" "${fixture[@]}" >/dev/null) ||
            { echo "$name: fixture ${fixture[*]} not written"; exit 1; }
    done <"$case_dir/setup"
fi
if [ -d "$case_dir/files" ]; then cp -a "$case_dir/files/." "$work/"; fi
args=()
while IFS= read -r arg; do args+=("$arg"); done <"$case_dir/args"

( cd "$work" && timeout 120 "$program" "${args[@]}" >"$work/.stdout" 2>"$work/.stderr" </dev/null )
status=$?

if [ $bless -eq 1 ]; then
    mkdir -p "$case_dir/expected"
    echo "$status" >"$case_dir/expected/status"
    cp "$work/.stdout" "$case_dir/expected/stdout"
    cp "$work/.stderr" "$case_dir/expected/stderr"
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
exit $fail
