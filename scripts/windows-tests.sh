#!/usr/bin/env bash
# Runs the Windows tests under Wine, headless, in a wine prefix of this run's own (removed after it):
# the core's unit tests cross-built in build-windows/, and the command line's tests of the Linux build
# (build/tarvelin_cli_tests) that compare what tarvelin.exe writes with what build/tarvelin writes.
# scripts/windows.sh and the Linux build (scripts/setup.sh) come first.
#
#   scripts/windows-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_WINDOWS:-build-windows}
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-wine.XXXXXX")
export WINEPREFIX WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
# One server for the whole run, so that each test's start is quick; the first start makes the prefix,
# which takes seconds.
wineserver -p
wineboot -i >/dev/null 2>&1

echo "windows-tests: the core's unit tests under Wine"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

# The command line's tests, on tarvelin.exe; tests/CMakeLists.txt lists those left out, and why.
echo "windows-tests: the command line's tests on tarvelin.exe, and its files against build/tarvelin's"
TARVELIN_WINDOWS_EXECUTABLE=$(cd "$build" && pwd)/tarvelin.exe TARVELIN_WINE_RUN=$PWD/scripts/wine-run.sh \
    ctest --test-dir build --output-on-failure --parallel "$jobs" -R '^(Cli|WindowsParity)' \
    -E "$(cat build/windows-left-out-cli.txt)"
