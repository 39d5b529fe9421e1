#!/usr/bin/env bash
# Generates a full-size collection into a temporary directory, times the scan and the build on it
# against cat and unzip -p, and prints the ratios.
#
#   bench/run.sh [BUILD_DIR] [RUNS]     (default build directory: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
if ! log=$(cmake --build "$build" --target tarvelin_bench tarvelin_bench_generate 2>&1); then
    printf '%s\n' "$log" >&2
    exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/tarvelin_bench_generate" "$work"
"$build/tarvelin_bench" "$work" "$runs"
"$build/tarvelin_split_bench" "$work" "$runs"
