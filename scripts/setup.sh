#!/usr/bin/env bash
# Installs the Debian packages that Tarvelin needs (when missing), then configures and builds it into
# build/ (or $BUILD). Run as root or with sudo available; safe to run again.
#
#   scripts/setup.sh              # build and development packages; a build with tests and benchmarks
#   scripts/setup.sh --release    # only what building and running need; an optimised build without them
#   scripts/setup.sh --deps       # build and development packages only
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}

mode=develop
case "${1:-}" in
    "") ;;
    --release) mode=release ;;
    --deps) mode=deps ;;
    *) echo "setup: unknown option '$1' (--release, --deps)" >&2; exit 2 ;;
esac

# What building and running the two programs needs, and nothing more: the demo installs these only.
build_packages=(
    g++ cmake ninja-build pkg-config
    zlib1g-dev libminizip-dev              # zip archives
    libarchive-dev liblzma-dev             # 7z archives, other zip methods; 7z headers
    libdeflate-dev                         # fast CRC-32 and inflate
    qt6-base-dev                           # the window
    nlohmann-json3-dev libcli11-dev        # the command line
    libpng-dev libjpeg-dev                 # splash pictures (PNG, JPEG)
    libexpat1-dev                          # DAT files in XML
)
# The tests, the checks and the package, on top.
develop_packages=(
    git
    libgtest-dev libgmock-dev              # tests
    libbenchmark-dev                       # benchmarks
    clang libclang-rt-14-dev clang-format  # fuzzing, sanitizers and the layout check
    xvfb xauth zip unzip                   # screenshots, benchmark comparisons
    openbox xdotool x11-utils              # the window's test under a window manager
    python3 p7zip-full libarchive-tools zstd  # archives as real tools make them, for the tests
    help2man                               # the man pages, made from the help
    dpkg-dev file lintian                  # the Debian package, its computed dependencies and its check
    desktop-file-utils appstream           # checks of the desktop entry and the AppStream metainfo
)

packages=("${build_packages[@]}")
[ "$mode" = release ] || packages+=("${develop_packages[@]}")
. scripts/install-packages.sh
install_missing_packages setup "${packages[@]}"

[ "$mode" = deps ] && exit 0

# Each mode names every switch, so that build/ serves the demo and the tests in turn, whichever ran last.
if [ "$mode" = release ]; then
    switches=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG"
        -DTARVELIN_TESTS=OFF -DTARVELIN_BENCH=OFF)
else
    # Line tables are enough for the tests' backtraces, and full debug information costs a third
    # of the build.
    switches=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
        -DTARVELIN_TESTS=ON -DTARVELIN_BENCH=ON)
fi
cmake -S . -B "$build" -G Ninja "${switches[@]}" -DTARVELIN_GUI=ON
# CMAKE_BUILD_PARALLEL_LEVEL, when set, limits the build jobs (a bare --parallel would not heed it).
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
