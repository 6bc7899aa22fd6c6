#!/usr/bin/env bash
# Faults of korvel-batch end to end. After any of them each output (the
# listing, results.csv, bins.csv, the map) is absent, its earlier version or
# the new one whole, and a run without the fault leaves no stray file.
#
#   disk-full: a small tmpfs (mounting needs root; skipped otherwise). The
#     listing fills the disk part way through a page: it keeps its header and
#     the whole pages before, and the message counts them. Then the disk fills
#     between results.csv and bins.csv: neither replaces its earlier version.
#   kill: kill -9 at random moments of runs that write every output.
#
#   batch_faults.sh KORVEL_BATCH MAKE_SURVEY EXAMPLES_DIR disk-full|kill
set -u
batch=$(realpath "$1"); make_survey=$(realpath "$2"); examples=$(realpath "$3"); what=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-batch-faults.XXXXXX")
mounted=
trap '[ -n "$mounted" ] && umount "$mounted"; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$what: $*"; exit 1; }
undated() { sed -E 's#( DATE OF RUN |PROGRAM EXECUTED ON\.+:)[ 0-9]{2}/[ 0-9]{2}/[0-9 ]{4}#\1DATE#' "$1"; }
same() { cmp -s <(undated "$1") <(undated "$2"); }
# The files of a directory that a run leaves behind only when it is killed.
temporaries() { ls -A "$@" | grep -c 'korvel-tmp' ; }
PAGE_END=0c0d0a  # the header and every page end with a form feed and CR LF

# A run directory whose DEFAULT.CFG names the example's inputs by their
# absolute names, so that the directory itself holds only what the run writes.
run_dir_on() {
    mkdir -p "$1"
    { printf '%-40s\r\n%-40s\r\n%-40s\r\n' "$examples/STATION.TST" "$examples/TERRAIN.TST" SUMMARY.LST
      tail -n +4 "$examples/DEFAULT.CFG"; } >"$1/DEFAULT.CFG"
}

case "$what" in
disk-full)
    # Every run is of the directory "run", so that the tables name the same one.
    run_dir_on ref/run
    (cd ref && "$batch" run >/dev/null 2>&1)
    mkdir disk
    mount -t tmpfs -o size=256k tmpfs disk 2>/dev/null || { echo "cannot mount a tmpfs (not root?): skipped"; exit 77; }
    mounted=$work/disk
    page=$(stat -f -c %S disk)
    blocks() { echo $(( ($(stat -c %s "$1") + page - 1) / page )); }
    # Fills the disk until `$1` blocks are free.
    fill_to() {
        rm -f disk/fill
        local free; free=$(stat -f -c %a disk)
        head -c $(( (free - $1) * page )) /dev/zero >disk/fill
        [ "$(stat -f -c %a disk)" -eq "$1" ] || fail "cannot leave $1 blocks free"
    }

    # The listing runs out of room inside a page.
    run_dir_on disk/run
    listing_blocks=$(blocks ref/run/SUMMARY.LST)
    fill_to $((listing_blocks - 1))
    (cd disk && "$batch" run) >out 2>err
    [ $? -eq 1 ] || fail "exit status $? when the listing does not fit"
    size=$(stat -c %s disk/run/SUMMARY.LST)
    cmp -s -n "$size" disk/run/SUMMARY.LST ref/run/SUMMARY.LST || fail "the listing is not the start of the whole one"
    [ "$(tail -c 3 disk/run/SUMMARY.LST | od -An -tx1 | tr -d ' \n')" = $PAGE_END ] || fail "the listing ends inside a page"
    pages=$(($(grep -a -c 'LISTING OF TERRAIN CORRECTIONS' disk/run/SUMMARY.LST)))
    grep -q "SUMMARY.LST: cannot write the summary listing: No space left on device; it holds the header and the $pages pages\? written before" err ||
        fail "the message does not count the $pages whole pages: $(cat err)"
    grep -q 'runs\? stopped' out || fail "the summary line does not tell of the stopped run: $(cat out)"
    [ "$(temporaries disk/run)" -eq 0 ] || fail "temporary files left after the listing failed"

    # Room for the listing and results.csv, not for bins.csv: both tables keep
    # their earlier versions.
    rm -f disk/run/SUMMARY.LST
    echo 'earlier results' >disk/run/results.csv
    echo 'earlier bins' >disk/run/bins.csv
    fill_to $((listing_blocks + $(blocks ref/run/results.csv)))
    (cd disk && "$batch" run) >out 2>err
    [ $? -eq 1 ] || fail "exit status $? when bins.csv does not fit"
    same disk/run/SUMMARY.LST ref/run/SUMMARY.LST || fail "the listing is not whole"
    [ "$(cat disk/run/results.csv)" = 'earlier results' ] || fail "results.csv was replaced without bins.csv"
    [ "$(cat disk/run/bins.csv)" = 'earlier bins' ] || fail "bins.csv changed"
    grep -q 'run/bins.csv: cannot write the file: No space left on device' err || fail "no message for bins.csv: $(cat err)"
    grep -q '2 files not written$' out || fail "the summary line does not tell of the tables: $(cat out)"
    grep -q 'every run finished' out && fail "the summary line says every run finished"
    [ "$(temporaries disk/run)" -eq 0 ] || fail "temporary files left after bins.csv failed"

    # With room again, everything is written and nothing else is left.
    rm -f disk/fill
    (cd disk && "$batch" run >/dev/null 2>&1)
    for f in SUMMARY.LST results.csv bins.csv; do same disk/run/$f ref/run/$f || fail "$f not written with room"; done
    [ "$(ls -A disk/run | tr '\n' ' ')" = "DEFAULT.CFG SUMMARY.LST bins.csv results.csv " ] ||
        fail "stray files: $(ls -A disk/run)"
    ;;
kill)
    # Two directories, so that a kill may come between their runs as well.
    mkdir a b
    "$make_survey" a 600 160 1500 3 && "$make_survey" b 600 160 1500 4 || fail "no survey"
    mkdir ref && cp -r a b ref/
    (cd ref && "$batch" a b --jobs 2 --map map.svg >/dev/null 2>&1)
    outputs="a/SUMMARY.LST a/results.csv a/bins.csv b/SUMMARY.LST b/results.csv b/bins.csv map.svg"
    kills=15
    for k in $(seq 1 $kills); do
        for f in $outputs; do echo "earlier $f" >"$f"; done
        "$batch" a b --jobs 2 --map map.svg >/dev/null 2>&1 &
        pid=$!
        sleep "0.$(printf '%03d' $((RANDOM % 500)))"
        kill -KILL $pid 2>/dev/null
        wait $pid 2>/dev/null
        for f in $outputs; do
            [ ! -e "$f" ] || [ "$(cat "$f")" = "earlier $f" ] || same "$f" "ref/$f" ||
                fail "kill $k: $f is neither its earlier version nor the new one whole"
        done
    done
    # A run to its end removes what the killed ones left.
    "$batch" a b --jobs 2 --map map.svg >/dev/null 2>&1
    for f in $outputs; do same "$f" "ref/$f" || fail "$f differs after the run to its end"; done
    [ "$(temporaries . a b)" -eq 0 ] || fail "stray files after the run to its end: $(ls -A . a b | grep korvel-tmp)"
    echo "$kills kills"
    ;;
*) fail "unknown fault";;
esac
exit 0
