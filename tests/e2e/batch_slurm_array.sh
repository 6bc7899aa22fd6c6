#!/usr/bin/env bash
# The README's Slurm job array, run for real: a private single-node cluster
# (munged, slurmctld and slurmd with their own key, configuration, ports,
# state and logs in a temporary directory) takes the tiles of a survey as the
# README submits them, one array task per tile, and the tables merged as the
# README merges them must be the untiled run's, record for record, apart from
# the run directory and the station number, which count within a tile.
#
# The submission and the merge are the README's own lines, read from its
# section on job arrays, so that the README cannot drift from what runs.
#
# Where Slurm cannot start (not installed, not root, a daemon that does not
# come up) the test is skipped with status 77 and the reason; with
# KORVEL_REQUIRE_SLURM=1 (as in CI) that is a failure instead. Every wait has
# its timeout, every daemon runs under `timeout` as well, and all of them are
# stopped when the script ends, however it ends.
#
#   batch_slurm_array.sh KORVEL_BATCH MAKE_SURVEY README
set -u
batch=$(realpath "$1"); make_survey=$(realpath "$2"); readme=$(realpath "$3")

# Seconds a daemon may live at most, whatever happens to this script (below
# the test's own timeout of 300 s).
daemon_lifetime=270
# Seconds to wait for the node to be idle, and for the whole array.
node_wait=60
array_wait=150

fail() { echo "$*"; exit 1; }
skip() {
    echo "Slurm cannot start here: $*; skipped"
    [ "${KORVEL_REQUIRE_SLURM:-0}" = 1 ] && { echo "KORVEL_REQUIRE_SLURM=1: the Slurm test must run"; exit 1; }
    exit 77
}

# The README's lines: the indented blocks of its section on job arrays, the
# one that submits (sbatch) and the one that merges (set -- tiles/...).
readme_block() {
    awk -v want="$1" '
        /^### Many run directories/ { inside = 1; next }
        inside && /^##/ { inside = 0 }
        !inside { next }
        /^    / { block = block substr($0, 5) "\n"; next }
        { if (index(block, want) && !found) { printf "%s", block; found = 1 } block = "" }
        END { if (index(block, want) && !found) printf "%s", block }
    ' "$readme"
}
submit=$(readme_block "sbatch ")
merge=$(readme_block "set -- tiles/")
[ -n "$submit" ] || fail "README: no sbatch block in the section on job arrays"
[ -n "$merge" ] || fail "README: no merging block in the section on job arrays"
grep -q 'results\.csv' <<<"$merge" || fail "README: the merging block names no results.csv"

for tool in munged munge slurmctld slurmd sbatch sinfo squeue scontrol scancel python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (Debian: slurm-wlm munge)"
done
[ "$(id -u)" -eq 0 ] || skip "slurmd must run as root to start jobs"

# Nothing of a Slurm job this script may run inside reaches the private cluster.
for v in $(compgen -v SLURM_); do unset "$v"; done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvel-slurm.XXXXXX")
chmod 755 "$work"
pids=()
jobs_submitted=""
stop_all() {
    if [ -n "$jobs_submitted" ]; then
        timeout 10 scancel "$jobs_submitted" 2>/dev/null
        # A cancelled task's step ends within seconds; the daemons wait for it.
        for _ in $(seq 20); do
            [ -z "$(timeout 5 squeue -h -j "$jobs_submitted" 2>/dev/null)" ] && break
            sleep 0.5
        done
    fi
    # A task's slurmstepd holds a socket in the spool directory until it has
    # ended, a moment after its job is reported complete.
    for _ in $(seq 50); do
        [ -z "$(find "$work/spool" -type s 2>/dev/null)" ] && break
        sleep 0.2
    done
    # Last started first: slurmd, slurmctld, munged (each under `timeout`,
    # which passes the signal on).
    local i p
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.2; done
        kill -9 "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    # A slurmstepd that outlived them (it leaves slurmd's process group but
    # keeps its environment, and so this cluster's configuration).
    for p in $(ours); do
        [ "$(cat "/proc/$p/comm" 2>/dev/null)" = slurmstepd ] && kill -9 "$p"
    done
    rm -rf "$work"
}
# The processes of this cluster still alive: the daemons and whatever they
# started carry its configuration in their environment, munged its socket on
# its command line.
ours() {
    local p
    for p in /proc/[0-9]*; do
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "SLURM_CONF=$work/slurm.conf" && echo "${p#/proc/}"
        { tr '\0' '\n' <"$p/cmdline"; } 2>/dev/null | grep -qxF -- "--socket=$work/munge/munge.socket" && echo "${p#/proc/}"
    done
}
trap stop_all EXIT
trap 'exit 1' INT TERM HUP
cd "$work"
logs() { for f in log/*; do echo "--- $f"; tail -n 15 "$f"; done; }

# The survey, run whole, and its four tiles of ten stations each (a station
# begins at its identification line), every tile with the whole elevation file.
mkdir whole
"$make_survey" whole 40 160 600 7 >/dev/null || fail "no survey"
"$batch" --quiet whole || fail "the untiled run failed"
for t in 1 2 3 4; do
    mkdir -p "tiles/tile-0$t"
    cp whole/DEFAULT.CFG whole/ELEV.DAT "tiles/tile-0$t/"
done
awk '/^SYNTHETIC STATION/ { n++ } { t = int((n - 1) / 10) + 1; print > ("tiles/tile-0" t "/STATION.DAT") }' \
    whole/STATION.DAT

# munged with a key of its own on a socket of its own.
mkdir -m 711 munge
mkdir log state spool
dd if=/dev/urandom of=munge/munge.key bs=1024 count=1 2>/dev/null
chmod 400 munge/munge.key
socket=$work/munge/munge.socket
timeout -k 5 "$daemon_lifetime" munged --foreground --force --socket="$socket" --key-file=munge/munge.key \
    --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/munged.seed" \
    --log-file="$work/log/munged.log" >log/munged.out 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    munge -n -S "$socket" 2>/dev/null | unmunge -S "$socket" >/dev/null 2>&1 && break
    sleep 0.2
done
munge -n -S "$socket" 2>/dev/null | unmunge -S "$socket" >/dev/null 2>&1 || { logs; skip "munged did not start"; }

# Two free ports on the loopback interface for the controller and the node.
read -r ctld_port node_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')

# One node of this machine, described with at least the CPUs the README's
# job asks for: the configuration is taken as it is (config_overrides), so
# that a machine with fewer cores runs the tasks one after the other instead
# of refusing them.
host=$(hostname -s)
asked=$(grep -o -- '--cpus-per-task=[0-9]*' <<<"$submit" | cut -d= -f2)
cpus=$(nproc)
[ -n "$asked" ] && [ "$asked" -gt "$cpus" ] && cpus=$asked
cat >slurm.conf <<EOF
ClusterName=korvel-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
SlurmdParameters=config_overrides
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MinJobAge=600
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=tiles Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$work/slurm.conf
timeout -k 5 "$daemon_lifetime" slurmctld -D -i >log/slurmctld.out 2>&1 &
pids+=($!)
timeout -k 5 "$daemon_lifetime" slurmd -D -N "$host" >log/slurmd.out 2>&1 &
pids+=($!)
state=""
for _ in $(seq $((node_wait * 2))); do
    state=$(timeout 5 sinfo -h -n "$host" -o %T 2>/dev/null)
    [ "$state" = idle ] && break
    sleep 0.5
done
[ "$state" = idle ] || { logs; skip "the node did not become idle within $node_wait s (state: ${state:-none})"; }

# The README's submission, as written, with korvel-batch on the PATH (the
# tasks inherit this environment).
export PATH="$(dirname "$batch"):$PATH"
submitted=$(bash -c "$submit" 2>&1) || { echo "$submitted"; logs; fail "the README's submission failed"; }
jobs_submitted=$(sed -n 's/^Submitted batch job \([0-9][0-9]*\)$/\1/p' <<<"$submitted")
[ -n "$jobs_submitted" ] || fail "sbatch said: $submitted"

# Until every task of the array has ended (a pending array is one record
# until its tasks are split off).
tasks=$(wc -l <tiles.txt)
finished=0
for _ in $(seq $((array_wait * 2))); do
    records=$(timeout 5 scontrol -o show job "$jobs_submitted" 2>/dev/null)
    ended=$(grep -c -E 'JobState=(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY|BOOT_FAIL|DEADLINE|PREEMPTED) ' \
        <<<"$records")
    [ "$ended" -eq "$tasks" ] && { finished=1; break; }
    sleep 0.5
done
if [ "$finished" -ne 1 ]; then
    timeout 5 squeue -j "$jobs_submitted"
    logs
    fail "the array of $tasks tasks did not end within $array_wait s"
fi
bad=$(grep -v -E 'JobState=COMPLETED .*ExitCode=0:0 ' <<<"$records")
if [ -n "$bad" ]; then
    echo "$bad"
    for f in slurm-*.out; do echo "--- $f"; cat "$f"; done
    fail "a task of the array did not complete with status 0"
fi

# The README's merge, and the same for bins.csv (into the same file, which
# is moved aside in between).
merged=$(sed -n 's/.*> *\([^ ]*\) *$/\1/p' <<<"$merge" | tail -n 1)
[ -n "$merged" ] || fail "README: the merging block names no output file"
bash -c "$merge" || fail "the README's merge of results.csv failed"
mv "$merged" results-merged.csv || fail "the README's merge wrote no $merged"
bash -c "${merge//results.csv/bins.csv}" || fail "the README's merge of bins.csv failed"
mv "$merged" bins-merged.csv || fail "the README's merge of bins.csv wrote no $merged"

# Drop run_dir and station (the identifications of this survey hold no comma).
without_numbers() { cut -d, -f3- "$1"; }
[ "$(wc -l <results-merged.csv)" -eq 41 ] || fail "merged table: $(wc -l <results-merged.csv) lines, expected 41"
if ! cmp -s <(without_numbers results-merged.csv) <(without_numbers whole/results.csv); then
    diff <(without_numbers whole/results.csv) <(without_numbers results-merged.csv) | head
    fail "the merged table of the array's tiles differs from the untiled table"
fi
if ! cmp -s <(without_numbers bins-merged.csv) <(without_numbers whole/bins.csv); then
    diff <(without_numbers whole/bins.csv) <(without_numbers bins-merged.csv) | head
    fail "the merged bins of the array's tiles differ from the untiled bins"
fi
for t in tiles/*; do
    grep -a -q 'LISTING OF TERRAIN CORRECTIONS' "$t/SUMMARY.LST" || fail "$t: no listing"
done

# Nothing of the cluster outlives the test.
stop_all
trap - EXIT
left=$(ours)
if [ -n "$left" ]; then
    for p in $left; do echo "$p: $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null)"; kill -9 "$p" 2>/dev/null; done
    fail "processes of the cluster were still running after it was stopped"
fi
echo "40 stations in $tasks tiles through a Slurm job array of $tasks tasks: the merged tables are the untiled ones"
