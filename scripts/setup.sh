#!/usr/bin/env bash
# Installs the Debian packages that Tarvelin's build needs (when missing), then configures and builds
# it into build/. Run as root or with sudo available; safe to run again.
#
#   scripts/setup.sh            # packages, configure, build
#   scripts/setup.sh --deps     # packages only
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config git
    zlib1g-dev libminizip-dev              # zip archives
    libarchive-dev                         # 7z archives
    libdeflate-dev                         # fast CRC-32 and inflate
    qt6-base-dev                           # the window
    libgtest-dev libgmock-dev              # tests
    libbenchmark-dev                       # benchmarks
    nlohmann-json3-dev libcli11-dev        # the command line
    libpng-dev libjpeg-dev                 # splash pictures (PNG, JPEG)
    libexpat1-dev                          # DAT files in XML
    clang libclang-rt-14-dev clang-format  # fuzzing, sanitizers and the layout check
    xvfb xauth zip unzip                   # screenshots, benchmark comparisons
    help2man                               # the man pages, made from the help
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "${1:-}" = "--deps" ] && exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
