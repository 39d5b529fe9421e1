# Sourced by scripts/windows.sh after scripts/windows-sources.sh: Qt's qtbase (Core, Gui, Widgets,
# Test and the windows and offscreen platforms) from Debian's source package qt6-base, built
# statically for x86_64-w64-mingw32 into a prefix of the same cache as the other libraries, for the
# window, tarvelw.exe. Debian's own moc, rcc and uic serve as the host tools.
#
#   windows_qt_prepare JOBS            # sets windows_gui (ON or OFF) and windows_qt (the prefix)
#   windows_qt_package BUILD STAGE     # puts tarvelw.exe and Qt's licences into the zip's folder

windows_qt_package_name=qt6-base

# The prefix is keyed by qt6-base's version, the toolchain's, and the text of windows_build_qt: a
# change of the recipe builds Qt again, one of the rest of this file does not. It is complete when
# it holds .complete.
windows_qt_prefix() {
    echo "$windows_cache/qt-$(windows_cache_key <(declare -f windows_build_qt) "$windows_qt_package_name")"
}

# Building Qt takes about 19 CPU minutes: a machine of fewer than 8 cores without it in the cache
# leaves the window out, so that the test command fits CI's time. TARVELIN_WINDOWS_GUI=ON or OFF
# decides instead. Prints why the window is left out.
windows_qt_wanted() {
    local prefix=$1 cores
    cores=$(nproc)
    case ${TARVELIN_WINDOWS_GUI:-} in
        ON) return 0 ;;
        OFF) echo "TARVELIN_WINDOWS_GUI=OFF"; return 1 ;;
    esac
    [ -f "$prefix/.complete" ] && return 0
    ((cores >= 8)) && return 0
    echo "Qt for Windows is not in the cache, and building it on this machine's $cores cores (8 or more wanted) would not fit CI's time"
    return 1
}

windows_qt_prepare() {
    local jobs=$1 why started
    windows_qt=$(windows_qt_prefix)
    windows_gui=ON
    if ! why=$(windows_qt_wanted "$windows_qt"); then
        echo "windows: the Windows window (tarvelw.exe) is skipped: $why"
        windows_gui=OFF
        windows_qt=""
        return 0
    fi
    if [ ! -f "$windows_qt/.complete" ]; then
        echo "windows: building Qt for the window into $windows_qt"
        started=$SECONDS
        windows_build_qt "$windows_qt" "$jobs"
        echo "windows: Qt took $((SECONDS - started)) s"
    fi
}

windows_qt_package() {
    local build=$1 stage=$2
    [ "$windows_gui" = ON ] || return 0
    cp "$build/tarvelw.exe" "$stage/"
    "$windows_triple-strip" "$stage/tarvelw.exe"
    cp -r "$windows_qt/licences/." "$stage/licences/"
}

windows_build_qt() {
    local prefix=$1 jobs=$2 source work
    source=$(fetch_debian_source "$windows_qt_package_name" "$windows_cache/src")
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
