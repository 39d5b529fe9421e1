#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the Debian package, the
# whole suite under AddressSanitizer with UndefinedBehaviorSanitizer, the job and window tests under
# ThreadSanitizer, a short run of each fuzz target, and last the Windows program: cross-built with
# mingw-w64 and tested under Wine. Any sanitizer report fails the run.
#
#   scripts/test.sh              # everything, as CI runs it
#   scripts/test.sh --plain      # the plain build's tests only
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# The builds take CMAKE_BUILD_PARALLEL_LEVEL's number of jobs when it is set, as cmake itself would.
build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export QT_QPA_PLATFORM=offscreen

scripts/setup.sh
# Each folder of src/ includes only the layers below it, no function of it passes 80 lines, the core
# words no message, and the code is laid out as .clang-format says.
scripts/check-layers.sh
scripts/check-functions.py
scripts/check-core-texts.py
scripts/check-format.sh
ctest --test-dir build --output-on-failure --parallel "$jobs"
[ "${1:-}" = "--plain" ] && exit 0

# The package of build/, which is built already: a build of its own (scripts/check-package.sh alone)
# would add minutes to CI for the same files.
echo "test: the Debian package"
scripts/check-package.sh --build build

# Sanitizer builds, each in a directory of its own, without the benchmarks. -O1 with line tables only
# keeps the reports' stack traces and halves the build time, which matters on a 2-core machine.
sanitized_build() {
    local dir=$1 sanitizers=$2
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O1 -g1" -DCMAKE_CXX_FLAGS="-O1 -g1" \
        -DTARVELIN_SANITIZE="$sanitizers" -DTARVELIN_BENCH=OFF -DTARVELIN_GUI=ON >/dev/null
    cmake --build "$dir" --parallel "$build_jobs" "$@"
}

echo "test: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitized_build build-asan "address;undefined"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

echo "test: the job and window tests under ThreadSanitizer"
# Only the core's and the window's tests are built; the command line's tests are not run here.
sanitized_build build-tsan thread --target tests/common/all tests/settings/all tests/database/all tests/splash/all \
    tests/catalogue/all tests/menurom/all tests/app/all tests/gui/all
# The suites whose code runs on several threads: the scan (its cache, and the archive readers that share
# one memory budget), the writer (alone and split), the start-up load, the job runner, the ordered
# parallel work, and every window test (among them a ROM folder changed during a scan, and a build
# stopped by the closing window). A suite that was renamed would drop out of the filter without a
# word, so each must still name tests.
tsan_suites=(PathScan ScanCache ArchiveKinds MenuRomWriter SplitBuild StartupLoad JobRunner OrderedWork gui)
for suite in "${tsan_suites[@]}"; do
    tests=$(ctest --test-dir build-tsan -N -R "^$suite\\." | sed -n 's/^Total Tests: //p')
    [ "${tests:-0}" -gt 0 ] || { echo "test: no test suite $suite for ThreadSanitizer" >&2; exit 1; }
done
# Qt's own libraries are not built with the sanitizer; the file suppresses reports inside them only.
# The real window under a window manager is left out: its program is not built here, and Qt's X11
# connection thread races inside Qt itself.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt" \
    ctest --test-dir build-tsan --output-on-failure --parallel "$jobs" \
    -R "^($(IFS='|'; echo "${tsan_suites[*]}"))\\." -E "^gui\\.WindowManager$"

echo "test: a short run of every fuzz target"
scripts/fuzz.sh 20

# The libraries are built once for each set of versions (minutes); the program and its tests after.
echo "test: the Windows program, cross-built and tested under Wine"
scripts/windows.sh
scripts/windows-tests.sh
