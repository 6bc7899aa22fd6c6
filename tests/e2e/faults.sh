#!/usr/bin/env bash
# Faults end to end: the summary destination failing on its Nth write, the
# defaults file failing to be saved, and the program killed in the middle of
# a run. In every case the pages finished before the fault are in the file,
# whole, and the defaults file holds either its old lines or its new ones.
#
#   faults.sh KORVEL MAKE_SURVEY write-failure|save-failure|kill
set -u
korvel=$(realpath "$1"); make_survey=$(realpath "$2"); what=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$what: $*"; exit 1; }
need_strace() { command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }; }

# Checks that SUMMARY.LST is the summary header followed by whole pages, and
# that it is a prefix of the complete listing $1; prints the number of pages.
whole_pages_of() {
    local full=$1
    local size; size=$(stat -c %s SUMMARY.LST)
    cmp -s -n "$size" SUMMARY.LST "$full" || fail "the listing is not the start of the complete listing"
    # The header and every page end with a form feed and CR LF.
    [ "$(tail -c 3 SUMMARY.LST | od -An -tx1 | tr -d ' \n')" = "0c0d0a" ] || fail "the listing ends inside a page"
    grep -a -c 'LISTING OF TERRAIN CORRECTIONS' SUMMARY.LST
}

case "$what" in
write-failure)
    need_strace
    "$make_survey" . 8 120 600 5 || fail "no survey"
    printf '\nX\n' | "$korvel" >/dev/null 2>&1 && mv SUMMARY.LST full.lst
    for n in 1 2 4; do
        rm -f SUMMARY.LST
        printf '\nX\n' | timeout 60 strace -f -qq -o /dev/null -P "$PWD/SUMMARY.LST" -e trace=write \
            -e inject=write:error=ENOSPC:when=$n "$korvel" >transcript 2>stderr
        [ $? -eq 0 ] || fail "exit status not 0 when write $n fails"
        grep -a -q 'CANNOT WRITE TO THE SUMMARY FILE' transcript || fail "write $n: no error report"
        tail -c 28 transcript | grep -a -q 'Stop - Program terminated.' || fail "write $n: no clean end"
        if [ $n -eq 1 ]; then
            [ -s SUMMARY.LST ] && fail "write 1 failed but something was written"
            pages=0
        else
            pages=$(whole_pages_of full.lst)
            [ "$pages" -eq $((n - 2)) ] || fail "write $n failed: $pages pages kept, expected $((n - 2))"
        fi
        # The console says how many pages are complete.
        grep -a -q "THE LISTING HOLDS *$pages COMPLETE PAGES" transcript ||
            fail "write $n failed: the console does not say that $pages pages are complete"
    done
    ;;
save-failure)
    need_strace
    "$make_survey" . 1 40 300 5 || fail "no survey"
    cp DEFAULT.CFG old.cfg
    for call in rename fsync; do
        cp old.cfg DEFAULT.CFG
        # Change the rock density (G), then save at X.
        printf '\nG\n3.1\nX\nY\n\n\n' | timeout 60 strace -f -qq -o /dev/null -e trace=$call \
            -e inject=$call:error=EIO "$korvel" >transcript 2>stderr
        [ $? -eq 0 ] || fail "exit status not 0 when $call fails"
        grep -a -q 'CANNOT WRITE THE DEFAULTS FILE' transcript || fail "$call failure: the user is not told"
        cmp -s DEFAULT.CFG old.cfg || fail "$call failure: DEFAULT.CFG changed"
        [ "$(ls -A | grep -c '^\.DEFAULT')" -eq 0 ] || fail "$call failure: a temporary file was left"
    done
    # Without a fault the new lines replace the old ones.
    cp old.cfg DEFAULT.CFG
    printf '\nG\n3.1\nX\nY\n\n\n' | "$korvel" >transcript 2>&1
    grep -a -q '     3.100' DEFAULT.CFG || fail "the save without a fault did not write the new density"
    ;;
kill)
    "$make_survey" . 1000 200 1500 9 || fail "no survey"
    mkdir full && cp STATION.DAT ELEV.DAT DEFAULT.CFG full/
    (cd full && printf '\nX\n' | "$korvel" >/dev/null 2>&1)
    # The console input stays open, as a user's would, until the kill.
    mkfifo console
    "$korvel" <console >/dev/null 2>&1 &
    pid=$!
    exec 3>console
    printf '\nX\n' >&3
    # Wait for a few pages, then kill the program without warning.
    for _ in $(seq 1 200); do
        [ -f SUMMARY.LST ] && [ "$(grep -a -c 'LISTING OF' SUMMARY.LST)" -ge 3 ] && break
        sleep 0.05
    done
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    exec 3>&-
    pages=$(whole_pages_of full/SUMMARY.LST)
    [ "$pages" -ge 3 ] || fail "only $pages pages"
    echo "killed after $pages pages"
    ;;
*) fail "unknown fault";;
esac
exit 0
