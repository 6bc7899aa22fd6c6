#!/usr/bin/env bash
# One-off: moves the case folders of cases/ (korvel), batch_cases/, cli_cases/
# and prep_cases/ into the one layout of run_case.sh under cases/, by git mv
# and small new files only; the expected bytes move unchanged.
#   cases/NAME        -> cases/NAME             (input.txt -> stdin, files_from -> dirs_from ". FOLDER",
#                                                expected/transcript -> expected/stdout)
#   batch_cases/NAME  -> cases/batch_NAME
#   cli_cases/NAME    -> cases/cli_NAME         (setup -> fixtures)
#   prep_cases/NAME   -> cases/prep_bad_input_NAME (args split into one a line, the fixtures
#                                                "bad .", expected/absent "out")
set -eu
cd "$(dirname "$0")"
program() { printf '%s\n' "$2" >"$1/program"; git add "$1/program"; }

for c in cases/*/; do
    c=${c%/}
    program "$c" korvel
    [ -f "$c/input.txt" ] && git mv "$c/input.txt" "$c/stdin"
    if [ -f "$c/files_from" ]; then
        printf '. %s\n' "$(head -n 1 "$c/files_from")" >"$c/dirs_from"
        git rm -q "$c/files_from"; git add "$c/dirs_from"
    fi
    git mv "$c/expected/transcript" "$c/expected/stdout"
done
for c in batch_cases/*/; do
    c=${c%/}; new=cases/batch_$(basename "$c")
    git mv "$c" "$new"
    program "$new" korvel-batch
done
for c in cli_cases/*/; do
    c=${c%/}; new=cases/cli_$(basename "$c")
    git mv "$c" "$new"
    [ -f "$new/setup" ] && git mv "$new/setup" "$new/fixtures"
done
for c in prep_cases/*/; do
    c=${c%/}; new=cases/prep_bad_input_$(basename "$c")
    git mv "$c" "$new"
    program "$new" korvel-prep
    read -r -a args <"$new/args"
    printf '%s\n' "${args[@]}" >"$new/args"
    printf 'bad .\n' >"$new/fixtures"
    printf 'out\n' >"$new/expected/absent"
    git add "$new/args" "$new/fixtures" "$new/expected/absent"
done
