# Sourced by scripts/windows.sh: builds the libraries that Tarvelin's core and command line link, each
# from Debian's own source package, statically for x86_64-w64-mingw32, into the prefix that
# windows_prefix (scripts/windows-sources.sh) names. This file is part of the prefix's key: a change
# here builds the libraries again.
#
#   windows_build_libraries PREFIX JOBS

# The source packages built here, in build order (zlib is Debian's own mingw build, libz-mingw-w64-dev).
windows_library_packages=(bzip2 xz-utils libzstd libdeflate expat libpng1.6 libjpeg-turbo minizip libarchive
    googletest)

# The licence files of each library, relative to its source folder, for the zip.
windows_library_licences() {
    case $1 in
        bzip2) echo LICENSE ;;
        xz-utils) echo COPYING ;;
        libzstd) echo LICENSE ;;
        libdeflate) echo COPYING ;;
        expat) echo COPYING ;;
        libpng1.6) echo LICENSE ;;
        libjpeg-turbo) echo LICENSE.md README.ijg ;;
        minizip) echo debian/copyright ;;  # the zlib licence, which its sources state in their headers
        libarchive) echo COPYING ;;
    esac
}

_windows_cmake_library() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$_windows_work/build-$name" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$_windows_toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$_windows_prefix" -DTARVELIN_WINDOWS_PREFIX="$_windows_prefix" \
        -DZLIB_LIBRARY="/usr/$windows_triple/lib/libz.a" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="$_windows_cflags" -DCMAKE_CXX_FLAGS="$_windows_cflags" "$@" >"$_windows_work/$name.log"
    cmake --build "$_windows_work/build-$name" --parallel "$_windows_jobs" >>"$_windows_work/$name.log"
    cmake --install "$_windows_work/build-$name" >>"$_windows_work/$name.log"
}

# Compiles the C files named (relative to SOURCE) into PREFIX/lib/libNAME.a.
_windows_c_library() {
    local name=$1 source=$2 defines=$3
    shift 3
    local objects=() file object
    mkdir -p "$_windows_work/build-$name"
    for file in "$@"; do
        object=$_windows_work/build-$name/$(echo "$file" | tr / _).o
        # shellcheck disable=SC2086
        "$windows_triple-gcc-posix" -O2 $_windows_cflags $defines -I"$source" -I"$_windows_prefix/include" \
            -c "$source/$file" -o "$object" &
        objects+=("$object")
    done
    wait
    rm -f "$_windows_prefix/lib/lib$name.a"
    "$windows_triple-ar" rcs "$_windows_prefix/lib/lib$name.a" "${objects[@]}"
}

_windows_pc_file() {
    local name=$1 version=$2 libs=$3 cflags=${4:-}
    printf '%s\n' "prefix=$_windows_prefix" "libdir=\${prefix}/lib" "includedir=\${prefix}/include" "" \
        "Name: $name" "Description: $name, built statically for Windows" "Version: $version" \
        "Libs: -L\${libdir} $libs" "Cflags: -I\${includedir} $cflags" >"$_windows_prefix/lib/pkgconfig/$name.pc"
}

windows_build_libraries() {
    _windows_prefix=$1
    _windows_jobs=$2
    _windows_toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
    # Static builds of liblzma and bzip2 are declared so in their headers' users too.
    _windows_cflags="-DLZMA_API_STATIC -DBZ_EXPORT"
    _windows_work=$(mktemp -d "$windows_cache/work.XXXXXX")
    rm -rf "$_windows_prefix"
    mkdir -p "$_windows_prefix/lib/pkgconfig" "$_windows_prefix/include" "$_windows_prefix/licences"
    local name source
    declare -A sources
    for name in "${windows_library_packages[@]}"; do
        sources[$name]=$(fetch_debian_source "$name" "$windows_cache/src")
    done

    echo "windows: bzip2"
    source=${sources[bzip2]}
    _windows_c_library bz2 "$source" "" blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c
    cp "$source/bzlib.h" "$_windows_prefix/include/"

    echo "windows: liblzma (xz-utils)"
    source=${sources[xz-utils]}
    _windows_cmake_library xz "$source" -DENABLE_NLS=OFF -DCREATE_XZ_SYMLINKS=OFF -DCREATE_LZMA_SYMLINKS=OFF
    _windows_pc_file liblzma "$(debian_source_version xz-utils)" -llzma -DLZMA_API_STATIC

    echo "windows: libzstd"
    source=${sources[libzstd]}
    _windows_cmake_library zstd "$source/build/cmake" -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
        -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_TESTS=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF

    echo "windows: libdeflate"
    source=${sources[libdeflate]}
    _windows_c_library deflate "$source" "-DLIBDEFLATE_STATIC" lib/adler32.c lib/crc32.c lib/deflate_compress.c \
        lib/deflate_decompress.c lib/gzip_compress.c lib/gzip_decompress.c lib/utils.c lib/zlib_compress.c \
        lib/zlib_decompress.c lib/x86/cpu_features.c
    cp "$source/libdeflate.h" "$_windows_prefix/include/"
    _windows_pc_file libdeflate "$(debian_source_version libdeflate)" -ldeflate

    echo "windows: expat"
    source=${sources[expat]}
    # Debian's source keeps the library in expat/.
    [ -f "$source/CMakeLists.txt" ] || source=$source/expat
    # Debian's patches test "#if XML_DTD == 1", as its autotools build defines it; CMake's left it empty.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$source/expat_config.h.cmake"
    _windows_cmake_library expat "$source" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF \
        -DEXPAT_BUILD_PKGCONFIG=ON

    echo "windows: libpng"
    source=${sources[libpng1.6]}
    _windows_cmake_library png "$source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON

    echo "windows: libjpeg-turbo"
    source=${sources[libjpeg-turbo]}
    _windows_cmake_library jpeg "$source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_SIMD=OFF -DCMAKE_INSTALL_DOCDIR="$_windows_work/jpeg-doc"

    echo "windows: minizip"
    source=${sources[minizip]}
    _windows_c_library minizip "$source" "" ioapi.c unzip.c zip.c mztools.c
    mkdir -p "$_windows_prefix/include/minizip"
    cp "$source"/{crypt.h,ioapi.h,mztools.h,unzip.h,zip.h} "$_windows_prefix/include/minizip/"
    _windows_pc_file minizip "$(debian_source_version minizip)" "-lminizip -lz" "-I\${includedir}/minizip"

    echo "windows: libarchive"
    source=${sources[libarchive]}
    _windows_cmake_library archive "$source" -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF \
        -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=ON -DENABLE_ZSTD=ON -DENABLE_ZLIB=ON \
        -DENABLE_BZip2=ON -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF \
        -DENABLE_CNG=ON -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_XATTR=OFF -DENABLE_ACL=OFF \
        -DENABLE_ICONV=OFF -DENABLE_TEST=OFF -DENABLE_WERROR=OFF \
        -DPOSIX_REGEX_LIB=NONE -DZLIB_WINAPI=OFF -DZLIB_WINAPI_WITH_LIB="/usr/$windows_triple/lib/libz.a"
    # Only the static library stays, under the name that CMake's FindLibArchive looks for, so that
    # nothing links the DLL by mistake.
    mv "$_windows_prefix/lib/libarchive_static.a" "$_windows_prefix/lib/libarchive.a"
    rm -f "$_windows_prefix"/lib/libarchive.dll.a "$_windows_prefix"/bin/*.dll

    echo "windows: GoogleTest (for the tests)"
    source=${sources[googletest]}
    _windows_cmake_library googletest "$source" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON

    # The headers of CLI11 and nlohmann-json, from the build machine's Debian packages as they are.
    cp -r /usr/include/CLI /usr/include/nlohmann "$_windows_prefix/include/"
    mkdir -p "$_windows_prefix/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$_windows_prefix/share/cmake/"

    for name in "${windows_library_packages[@]}"; do
        local file
        for file in $(windows_library_licences "$name"); do
            mkdir -p "$_windows_prefix/licences/$name"
            cp "${sources[$name]}/$file" "$_windows_prefix/licences/$name/"
        done
    done
    mkdir -p "$_windows_prefix/licences/zlib" "$_windows_prefix/licences/cli11" "$_windows_prefix/licences/nlohmann-json"
    cp /usr/share/doc/libz-mingw-w64-dev/copyright "$_windows_prefix/licences/zlib/copyright"
    cp /usr/share/doc/libcli11-dev/copyright "$_windows_prefix/licences/cli11/copyright"
    cp /usr/share/doc/nlohmann-json3-dev/copyright "$_windows_prefix/licences/nlohmann-json/copyright"
    rm -rf "$_windows_work"
    touch "$_windows_prefix/.complete"
}
