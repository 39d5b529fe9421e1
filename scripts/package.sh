#!/usr/bin/env bash
# Builds the Debian package of Tarvelin with CPack: an optimised build into build-package/ (no tests,
# no benchmarks), the programs stripped, the man pages made from their help. Prints the package's path
# as the last line.
#
#   scripts/package.sh                  # build-package/tarvelin_VERSION_ARCH.deb
#   scripts/package.sh --build build    # the package of a build directory as it is configured
#   sudo apt-get install ./build-package/tarvelin_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-package
configured=0
if [ "${1:-}" = "--build" ]; then
    [ -f "${2:-}/CPackConfig.cmake" ] || { echo "package: ${2:-(none)} is not a configured build directory" >&2; exit 2; }
    build=$2
    configured=1
elif [ $# -gt 0 ]; then
    echo "package: unknown option '$1' (--build DIR)" >&2
    exit 2
fi

# The build talks on standard error: standard output ends with the path alone.
scripts/setup.sh --deps >&2
# A package without its man pages, or with dependencies that were not computed, is no package.
for tool in help2man dpkg-shlibdeps file; do
    command -v "$tool" >/dev/null || { echo "package: $tool is missing (scripts/setup.sh --deps)" >&2; exit 1; }
done

if ((configured)); then
    cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >&2
else
    BUILD=$build scripts/setup.sh --release >&2
fi
rm -f "$build"/tarvelin_*.deb
(cd "$build" && cpack -G DEB >&2)
package=$(ls "$build"/tarvelin_*.deb)
echo "$(realpath "$package")"
