#!/usr/bin/env bash
# Faults of korvel-prep end to end: a write, a flush to the disk, a rename or a
# directory creation failing, the program killed at random moments, memory
# running short. After every fault the run directory is absent, its previous
# version or the new one whole, the message names the file and the system's
# reason, and the next run leaves no temporary directory behind.
#
#   prep_faults.sh KORVEL_PREP MAKE_PREP_FIXTURE write-failure|sync-failure|rename-failure|kill|memory
set -u
prep=$(realpath "$1"); fixture=$(realpath "$2"); what=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-prep-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$what: $*"; exit 1; }
need_strace() {
    command -v strace >/dev/null || { echo "strace is not installed: skipped"; exit 77; }
    strace -f -qq -o /dev/null true 2>/dev/null || { echo "strace cannot trace here: skipped"; exit 77; }
}

# The directory holds nothing but these names (no temporary directory).
only() {
    local got; got=$(ls -A | sort | tr '\n' ' ')
    [ "$got" = "$* " ] || fail "$context: the directory holds '$got', expected '$* '"
}
same_tree() { diff -r -q "$1" "$2" >/dev/null 2>&1; }

# The previous run directory (grid type 1) and the new one complete (type 2).
prepare_versions() {
    "$prep" --stations stations.csv --dem dem.tif --out prev.ref --grid 1 "$@" >/dev/null || fail "no previous run"
    "$prep" --stations stations.csv --dem dem.tif --out new.ref "$@" >/dev/null || fail "no new run"
    same_tree prev.ref new.ref && fail "the two versions do not differ"
}
# After a failed run: exit status 1, one message naming the file or step and
# the reason, the previous version untouched, no temporary directory.
check_failed_run() {
    local status=$1 reason=$2
    [ "$status" -eq 1 ] || fail "$context: exit status $status, expected 1"
    [ "$(grep -c '' stderr)" -eq 1 ] || { cat stderr; fail "$context: not one line on standard error"; }
    grep -q "^korvel-prep: .*($reason).*; run is left as it was$" stderr ||
        { cat stderr; fail "$context: the message does not give the reason and the outcome"; }
    same_tree run prev.ref || fail "$context: the previous run directory changed"
    only dem.tif new.ref prev.ref run stations.csv stderr
}
reset_run() { rm -rf run && cp -a prev.ref run; }

case "$what" in
write-failure)
    need_strace
    "$fixture" hills utm . || fail "no fixture"
    prepare_versions --radius 8
    # Every station's circle lies within the DEM at this radius: no warning
    # takes a write of its own on standard error.
    # Every write of the run in turn fails with a full disk, until a run
    # passes with all its files written (the failing write was then one to
    # standard output, at the end).
    failures=0
    for n in $(seq 1 40); do
        reset_run
        context="write $n"
        strace -f -qq -o /dev/null -e trace=write -e inject=write:error=ENOSPC:when=$n \
            "$prep" --stations stations.csv --dem dem.tif --out run --radius 8 >/dev/null 2>stderr
        status=$?
        # A sanitized build's runtime writes for itself before the program
        # starts, and gives up when that fails: no write of the program's.
        grep -q '^SanitizerTool: CHECK failed' stderr && continue
        if [ $status -eq 0 ]; then
            same_tree run new.ref || fail "$context: exit status 0 but the run directory is not the new one"
            break
        fi
        check_failed_run $status "No space left on device"
        grep -q "^korvel-prep: run/[A-Z.]*: cannot be written (No space left on device)" stderr ||
            fail "$context: the message does not name the file"
        failures=$((failures + 1))
    done
    # TERRAIN.XYZ in several pieces, STATIONS.DAT, DEFAULT.CFG.
    [ $failures -ge 4 ] || fail "only $failures writes failed"
    echo "$failures failed writes, each leaving the previous run directory"
    ;;
sync-failure)
    need_strace
    "$fixture" hills utm . || fail "no fixture"
    prepare_versions --radius 8
    # The flush of each file and of each directory to the disk, then the
    # creation of the temporary directory.
    for fault in fsync:1 fsync:2 fsync:3 fsync:4 mkdir:1; do
        call=${fault%:*}; n=${fault#*:}
        reset_run
        context="$call $n"
        strace -f -qq -o /dev/null -e trace=$call -e inject=$call:error=EIO:when=$n \
            "$prep" --stations stations.csv --dem dem.tif --out run --radius 8 >/dev/null 2>stderr
        check_failed_run $? "Input/output error"
    done
    ;;
rename-failure)
    need_strace
    "$fixture" hills utm . || fail "no fixture"
    prepare_versions --radius 8
    # The swap into place fails: the previous version stays.
    reset_run
    context="renaming over the previous run"
    strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:error=EIO \
        "$prep" --stations stations.csv --dem dem.tif --out run --radius 8 >/dev/null 2>stderr
    check_failed_run $? "Input/output error"
    # No run before: nothing is left.
    rm -rf run
    context="renaming into an absent place"
    strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 \
        -e inject=rename,renameat,renameat2:error=EIO \
        "$prep" --stations stations.csv --dem dem.tif --out run --radius 8 >/dev/null 2>stderr
    [ $? -eq 1 ] || fail "$context: exit status not 1"
    only dem.tif new.ref prev.ref stations.csv stderr
    # A file system that cannot swap two names: the previous version goes
    # aside first, and the new one is in place whole at the end.
    reset_run
    context="a file system without swapping"
    strace -f -qq -o /dev/null -e trace=renameat2 -e inject=renameat2:error=EINVAL \
        "$prep" --stations stations.csv --dem dem.tif --out run --radius 8 >/dev/null 2>stderr ||
        fail "$context: the run failed: $(cat stderr)"
    same_tree run new.ref || fail "$context: the run directory is not the new one"
    only dem.tif new.ref prev.ref run stations.csv stderr
    ;;
kill)
    "$fixture" large . 2400 60 || fail "no fixture"
    prepare_versions --tiles 3
    start=$(date +%s%N)
    "$prep" --stations stations.csv --dem dem.tif --out timing --tiles 3 >/dev/null || fail "no timing run"
    took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    rm -rf timing
    RANDOM=27
    prev=0; new=0
    for k in $(seq 1 12); do
        # A random moment in the k-th eighth of the run's time: the later
        # ones fall after its end.
        eighth=$(( took_ms / 8 + 1 ))
        delay_ms=$(( (k - 1) * eighth + RANDOM % eighth ))
        [ $k -eq 1 ] && reset_run
        "$prep" --stations stations.csv --dem dem.tif --out run --tiles 3 >/dev/null 2>&1 &
        pid=$!
        sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
        kill -KILL $pid 2>/dev/null
        wait $pid 2>/dev/null
        context="kill $k after $delay_ms ms"
        if same_tree run prev.ref; then prev=$((prev + 1))
        elif same_tree run new.ref; then new=$((new + 1)); rm -rf run && cp -a prev.ref run
        else fail "$context: the run directory is neither the previous one nor the new one"
        fi
    done
    # The run after the kills removes what the killed ones left.
    context="the run after the kills"
    "$prep" --stations stations.csv --dem dem.tif --out run --tiles 3 >/dev/null || fail "$context failed"
    same_tree run new.ref || fail "$context: the run directory is not the new one"
    only dem.tif new.ref prev.ref run stations.csv
    echo "12 kills in a run of $took_ms ms: $prev left the previous run directory, $new the new one"
    ;;
memory)
    # Under a limit of the address space; a build whose sanitizers reserve
    # more than that cannot start under it.
    limit_kb=2000000
    (ulimit -v $limit_kb && "$prep" --help >/dev/null 2>&1) ||
        { echo "korvel-prep cannot start with ${limit_kb} kB of address space (sanitizers): skipped"; exit 77; }
    "$fixture" sparse . || fail "no fixture"
    # Two stations at opposite corners of 20,000 x 20,000 cells: the cells
    # around each, not the 3.2 GB of the box around both.
    context="stations at opposite corners"
    (ulimit -v $limit_kb && exec "$prep" --stations corners.csv --dem dem.tif --out run --radius 3 \
        >stdout 2>stderr)
    status=$?
    [ $status -eq 0 ] || { cat stderr; fail "$context: exit status $status"; }
    grep -q '^run: 2 stations, ' stdout || fail "$context: no report"
    rm -rf run stdout stderr
    # A radius of 50 km holds 83 million cells of 10 m, more than the limit
    # holds: one line, exit status 1, nothing left.
    context="a station whose cells do not fit"
    (ulimit -v $limit_kb && exec "$prep" --stations centre.csv --dem dem.tif --out run --radius 50 \
        --grid 0 >/dev/null 2>stderr)
    status=$?
    [ $status -eq 1 ] || { cat stderr; fail "$context: exit status $status, expected 1"; }
    [ "$(cat stderr)" = "korvel-prep: not enough memory for the run (the elevation cells within reach of a tile's stations are held to be ordered: a smaller --radius or more --tiles)" ] ||
        { cat stderr; fail "$context: not the message"; }
    rm -f stderr
    only centre.csv corners.csv dem.tif
    ;;
*) fail "unknown fault";;
esac
exit 0
