#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ and fuzzes each one for a while.
#
#   fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); all targets when none is named. Set in
# the environment: FUZZ_BUILD, the build directory (default build-fuzz in the
# repository); FUZZ_JOBS, how many targets fuzz at the same time (default:
# one per core); FUZZ_SEED, libFuzzer's random seed (default: one drawn from
# the clock), to repeat a run.
#
# Each target starts from its seed corpus fuzz/corpus/<target>/ and keeps
# what it finds in $FUZZ_BUILD/corpus/<target>/. A crash, a broken check, a
# sanitizer report, a leak or an input taking over 10 s fails the script;
# the input is kept in $FUZZ_BUILD/findings/<target>/ (until the next run of
# that target) and shown in hex, to be fixed and then added to the seed
# corpus. The closing table gives each
# target's executions per second.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
all_targets=(free_format fixed_field defaults_file station_file elevation_file terrain_computation
             station_table)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
build=${FUZZ_BUILD:-$root/build-fuzz}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$cores}

# Longest input per target, bytes: a few stations with grids, a few hundred
# elevation records, some thousand points, a table of some dozen stations.
max_len() {
    case $1 in
        fixed_field) echo 128 ;;
        free_format | defaults_file) echo 1024 ;;
        elevation_file | station_table) echo 4096 ;;
        station_file | terrain_computation) echo 8192 ;;
    esac
}

cxx=
for candidate in clang++-14 clang++; do
    if command -v "$candidate" >/dev/null; then cxx=$candidate; break; fi
done
[ -n "$cxx" ] || { echo "run_fuzzers.sh: clang++ is not installed" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKORVEL_FUZZ=ON -DKORVEL_TESTS=OFF >/dev/null
cmake --build "$build" -j "$cores" --target fuzz_targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# The words of a target's input: fuzz/<target>.dict where there is one,
# otherwise the numbers and separators of the readers.
dictionary() {
    if [ -f "$root/fuzz/$1.dict" ]; then echo "$root/fuzz/$1.dict"; else echo "$root/fuzz/numbers.dict"; fi
}

fuzz_one() {
    local target=$1
    rm -rf "$build/findings/$target"
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    "$build/fuzz_$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$target")" \
        -dict="$(dictionary "$target")" -artifact_prefix="$build/findings/$target/" \
        ${FUZZ_SEED:+-seed="$FUZZ_SEED"} -print_final_stats=1 >"$build/$target.log" 2>&1 && echo ok >"$build/$target.result" ||
        echo FAILED >"$build/$target.result"
}

running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    echo "fuzzing $target for $seconds s"
    rm -f "$build/$target.result"
    fuzz_one "$target" &
    running=$((running + 1))
done
wait

status=0

printf '\n%-22s %10s %12s %8s  %s\n' target "exec/s" executions cover result
for target in "${targets[@]}"; do
    result=$(cat "$build/$target.result" 2>/dev/null || echo FAILED)
    log=$build/$target.log
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    cover=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    printf '%-22s %10s %12s %8s  %s\n' "$target" "${rate:-?}" "${runs:-?}" "${cover:-?}" "$result"
    if [ "$result" != ok ]; then
        status=1
        echo "---- $target: end of the fuzzer's log ($log)"
        tail -n 40 "$log"
        for finding in "$build/findings/$target"/*; do
            [ -f "$finding" ] || continue
            echo "---- $finding ($(stat -c %s "$finding") bytes):"
            od -An -tx1 -v "$finding" | head -n 64
        done
    fi
done
exit $status
