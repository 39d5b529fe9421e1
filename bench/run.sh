#!/usr/bin/env bash
# Generates a full-size collection and a folder of archive bombs into a temporary directory, and
# prints in one run each figure of the scan and the build as a ratio to its anchor (cat of the same
# files, a one-process zlib inflate of the same archives, cat into a file and sync), best of RUNS,
# the scan's peak memory, and the scan cache's and the JSON list's figures (tarvelin_cache_bench). Benches
# of the faces (tarvelin_bench_window) follow when built.
#
#   bench/run.sh [BUILD_DIR] [RUNS]     (default build directory: build, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
if ! log=$(cmake --build "$build" --target tarvelin_bench tarvelin_bench_generate tarvelin_split_bench tarvelin_cache_bench 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
fi
# The benches of the faces, where they are configured (the window's needs -DTARVELIN_GUI=ON).
extra=()
for bench in tarvelin_bench_window; do
    if cmake --build "$build" --target "$bench" >/dev/null 2>&1; then extra+=("$bench"); fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/tarvelin_bench_generate" "$work"
"$build/tarvelin_bench" "$work" "$runs"
"$build/tarvelin_split_bench" "$work" "$runs"
"$build/tarvelin_cache_bench" "$work" "$runs"
for bench in "${extra[@]}"; do
    QT_QPA_PLATFORM=offscreen "$build/$bench" "$work" "$runs"
done
