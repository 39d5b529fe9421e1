#!/usr/bin/env bash
# Cross-builds Tarvelin for 64-bit Windows on Debian 12 with mingw-w64: one static
# build-windows/tarvelin.exe, with no DLL beside it, and the window, build-windows/tarvelw.exe, likewise.
# Installs the packages it needs (when missing), builds the libraries and Qt from Debian's source
# packages into prefixes under the cache (once for each set of versions), then the programs and tests.
#
#   scripts/windows.sh              # build-windows/tarvelin.exe
#   scripts/windows.sh --package    # and build-windows/tarvelin-VERSION-windows-x64.zip
#   scripts/windows.sh --prefix     # only the libraries; prints their prefix
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_WINDOWS:-build-windows}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

mode=build
case "${1:-}" in
    "") ;;
    --package) mode=package ;;
    --prefix) mode=prefix ;;
    *) echo "windows: unknown option '$1' (--package, --prefix)" >&2; exit 2 ;;
esac

# The cross compiler, Debian's zlib for mingw, Wine for the tests, and what fetching and unpacking
# Debian's sources and building them take. CLI11's and nlohmann-json's headers serve as they are.
packages=(
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
    wine wine64
    cmake ninja-build pkg-config dpkg-dev zip
    libcli11-dev nlohmann-json3-dev
    qt6-base-dev qt6-base-dev-tools python3   # Qt's host tools for the window; its icon is made by a script
    fonts-dejavu-core                          # the fonts of the window's tests under Wine
)
. scripts/install-packages.sh
install_missing_packages windows "${packages[@]}"

. scripts/windows-sources.sh
prefix=$(windows_prefix)
if [ ! -f "$prefix/.complete" ]; then
    echo "windows: building the libraries into $prefix"
    started=$SECONDS
    windows_build_libraries "$prefix" "$jobs"
    echo "windows: the libraries took $((SECONDS - started)) s"
fi
if [ "$mode" = prefix ]; then
    echo "$prefix"
    exit 0
fi

# The window, tarvelw.exe, on Qt built for Windows (scripts/windows-qt.sh), where this machine builds
# it; the benchmarks are Linux's. -O2, as the Linux build: GCC 12's -O3 warns falsely of bounds in the
# standard library's copies.
. scripts/windows-qt.sh
windows_qt_prepare "$jobs"
# A build folder configured for other libraries or another Qt starts again.
if [ -f "$build/CMakeCache.txt" ] && { ! grep -qE "^TARVELIN_WINDOWS_PREFIX:[A-Z]+=$prefix\$" "$build/CMakeCache.txt" ||
    ! grep -qE "^TARVELIN_WINDOWS_QT_PREFIX:[A-Z]+=$windows_qt\$" "$build/CMakeCache.txt"; }; then
    rm -rf "$build"
fi
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:/usr/$windows_triple/lib/pkgconfig
unset PKG_CONFIG_PATH
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DTARVELIN_WINDOWS_PREFIX="$prefix" -DTARVELIN_WINDOWS_QT_PREFIX="$windows_qt" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DTARVELIN_GUI="$windows_gui" -DTARVELIN_BENCH=OFF \
    -DTARVELIN_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$jobs"

[ "$mode" = package ] || exit 0
version=$(sed -n 's/^project(Tarvelin VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
name=tarvelin-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name/licences"
cp "$build/tarvelin.exe" "$stage/$name/"
"$windows_triple-strip" "$stage/$name/tarvelin.exe"
windows_qt_package "$build" "$stage/$name"
cp readme.txt LICENSE "$stage/$name/"
cp -r "$prefix/licences/." "$stage/$name/licences/"
# The compiler's runtime, linked in statically, is GCC's (with its runtime exception) and mingw-w64's.
mkdir -p "$stage/$name/licences/gcc" "$stage/$name/licences/mingw-w64"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/$name/licences/gcc/copyright"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/$name/licences/mingw-w64/copyright"
zip=$(cd "$build" && pwd)/$name.zip
rm -f "$zip"
(cd "$stage" && zip -qr -X "$zip" "$name")
echo "windows: $build/$name.zip"
