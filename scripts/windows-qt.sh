# Sourced by scripts/windows.sh after scripts/windows-sources.sh: builds Qt's qtbase (Core, Gui,
# Widgets, Test and the windows and offscreen platforms) from Debian's source package qt6-base,
# statically for x86_64-w64-mingw32, into a prefix of the same cache as the other libraries. Debian's
# own moc, rcc and uic serve as the host tools. This file is part of the prefix's key: a change here
# builds Qt again.
#
#   windows_qt_prefix                 # prints the prefix; it is complete when it holds .complete
#   windows_build_qt PREFIX JOBS

windows_qt_package=qt6-base

windows_qt_prefix() {
    echo "$windows_cache/qt-$(windows_cache_key "${BASH_SOURCE[0]}" "$windows_qt_package")"
}

# Whether this machine builds the window for Windows: Qt is in the cache already, or the machine has
# the cores to build it within CI's time. Prints why not when it does not.
windows_qt_wanted() {
    local prefix=$1 cores
    cores=$(nproc)
    [ -f "$prefix/.complete" ] && return 0
    [ "${TARVELIN_WINDOWS_GUI:-}" = ON ] && return 0
    if [ "${TARVELIN_WINDOWS_GUI:-}" = OFF ]; then
        echo "TARVELIN_WINDOWS_GUI=OFF"
        return 1
    fi
    if ((cores < 8)); then
        echo "this machine has $cores cores and Qt for Windows is not in the cache (building it needs 8 or more)"
        return 1
    fi
}

windows_build_qt() {
    local prefix=$1 jobs=$2 source work
    source=$(fetch_debian_source "$windows_qt_package" "$windows_cache/src")
    work=$(mktemp -d "$windows_cache/qt-work.XXXXXX")
    rm -rf "$prefix"
    # Debian's source leaves out wintab and iaccessible2, so no tablet events; the window uses no
    # OpenGL (the software renderer draws it), no D-Bus, network, SQL, printing, XML or Concurrent.
    # zlib is mingw's static library: Qt would otherwise link the import library of zlib1.dll.
    if ! cmake -S "$source" -B "$work" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_direct2d=OFF \
        -DZLIB_INCLUDE_DIR="/usr/$windows_triple/include" -DZLIB_LIBRARY="/usr/$windows_triple/lib/libz.a" \
        -DZLIB_LIBRARY_RELEASE="/usr/$windows_triple/lib/libz.a" >"$work/configure.log" 2>&1 ||
        ! cmake --build "$work" --parallel "$jobs" >"$work/build.log" 2>&1 ||
        ! cmake --install "$work" >"$work/install.log" 2>&1; then
        echo "windows: building Qt failed; the logs are in $work" >&2
        tail -n 30 "$work"/*.log >&2
        return 1
    fi
    mkdir -p "$prefix/licences/qtbase"
    cp "$source"/LICENSES/{LGPL-3.0-only,GPL-3.0-only,GPL-2.0-only}.txt "$prefix/licences/qtbase/"
    cp "$source/debian/copyright" "$prefix/licences/qtbase/copyright"
    rm -rf "$work"
    touch "$prefix/.complete"
}
