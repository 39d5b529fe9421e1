#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs them all in parallel, each for the given number of seconds. Every target starts from its
# seeds in fuzz/corpus/<target>/ and keeps what it finds in build-fuzz/corpus/<target>/; a crash is
# saved as build-fuzz/artifacts/<target>-crash-* and fails the run.
#
#   scripts/fuzz.sh                  # every target, ten minutes each
#   scripts/fuzz.sh 20               # the short run of scripts/test.sh
#   scripts/fuzz.sh 3600 path_scan   # one target, an hour
#   scripts/fuzz.sh --build          # build only
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
seconds=600
build_only=0
if [ "${1:-}" = "--build" ]; then
    build_only=1
    shift
elif [ $# -gt 0 ]; then
    seconds=$1
    shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTARVELIN_FUZZ=ON -DTARVELIN_GUI=OFF -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=OFF \
        -DTARVELIN_SANITIZE="address;undefined" >/dev/null
fi
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target "${targets[@]/#/fuzz_}"
[ "$build_only" -eq 1 ] && exit 0

mkdir -p "$build/logs" "$build/artifacts"
# The targets write their scratch files often: memory-backed storage keeps the disk out of it.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm

echo "fuzz: running ${targets[*]} for ${seconds}s each"
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    # Every input must be read within 256 MiB. AddressSanitizer keeps freed memory in quarantine to
    # catch late uses, which counts towards the limit: a small quarantine leaves it to the target.
    TMPDIR=$scratch UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=quarantine_size_mb=16 \
        "$build/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=256 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "fuzz/corpus/$target" \
        >"$build/logs/$target.log" 2>&1 &
    pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        result=ok
        passed=$((passed + 1))
    else
        result=FAILED
        failed=$((failed + 1))
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log" | tail -1)
    echo "fuzz: $target $result, ${runs:-?} executions (log $build/logs/$target.log)"
    if [ "$result" = FAILED ]; then
        grep -E 'ERROR|property failed|SUMMARY|Test unit written' "$build/logs/$target.log" | head -20 || true
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
