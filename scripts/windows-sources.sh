# Sourced by the Windows build scripts: where the cross-built libraries are kept, and how Debian's
# source packages are fetched without touching the system's apt sources.
#
#   . scripts/windows-sources.sh
#   fetch_debian_source libarchive "$dir"   # unpacks the source of the version Debian installs

# Outside the checkout, so that a new clone reuses what an earlier one built.
windows_cache=${TARVELIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvelin-windows}
windows_triple=x86_64-w64-mingw32

# apt reads a sources file of our own (the system's, with deb-src) and keeps its lists in the cache.
windows_apt_options() {
    local apt=$windows_cache/apt
    printf '%s\n' -o "Dir::Etc::SourceParts=$apt/sources" -o "Dir::Etc::SourceList=$apt/none.list" \
        -o "Dir::State::Lists=$apt/lists"
}

windows_apt_prepare() {
    local apt=$windows_cache/apt
    [ -f "$apt/lists/.updated" ] && return 0
    mkdir -p "$apt/sources" "$apt/lists/partial"
    local system=/etc/apt/sources.list.d/debian.sources
    if [ -f "$system" ]; then
        sed 's/^Types:.*/Types: deb-src/' "$system" >"$apt/sources/debian-src.sources"
    else
        echo "Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >"$apt/sources/debian-src.sources"
    fi
    local options
    mapfile -t options < <(windows_apt_options)
    apt-get "${options[@]}" update -qq
    touch "$apt/lists/.updated"
}

# The source version of a source package as Debian would fetch it (the newest in our lists).
debian_source_version() {
    local options
    mapfile -t options < <(windows_apt_options)
    apt-cache "${options[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# Fetches and unpacks source package NAME into DIR/NAME-VERSION (once) and prints that folder.
fetch_debian_source() {
    local name=$1 dir=$2 options version
    windows_apt_prepare
    mapfile -t options < <(windows_apt_options)
    version=$(debian_source_version "$name")
    [ -n "$version" ] || { echo "windows: no source package $name" >&2; return 1; }
    # An epoch's colon would end a path in a make rule or PATH.
    local unpacked=$dir/$name-${version//:/_}
    if [ ! -f "$unpacked/.fetched" ]; then
        rm -rf "$unpacked"
        mkdir -p "$unpacked/download"
        (cd "$unpacked/download" && apt-get "${options[@]}" source --download-only -qq "$name=$version" >/dev/null 2>&1) ||
            { echo "windows: could not fetch the source of $name $version" >&2; return 1; }
        (cd "$unpacked" && dpkg-source --no-check -x download/*.dsc src >/dev/null)
        touch "$unpacked/.fetched"
    fi
    echo "$unpacked/src"
}

# The versions that a cross build depends on besides the sources: the compiler's, mingw's headers
# and libraries', and zlib's (Debian's own mingw build).
windows_toolchain_version() {
    dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
}

# A short key for a prefix in the cache: the source versions of the packages named, the toolchain's,
# and the bytes of the recipe file that builds them. A change of any of them gives a new key.
#   windows_cache_key RECIPE PACKAGE...
windows_cache_key() {
    local recipe=$1 name
    shift
    windows_apt_prepare
    {
        for name in "$@"; do echo "$name $(debian_source_version "$name")"; done
        windows_toolchain_version
        sha256sum <"$recipe"
    } | sha256sum | cut -c1-16
}

# The recipe of the libraries (scripts/windows-libraries.sh), beside this file.
. "$(dirname "${BASH_SOURCE[0]}")/windows-libraries.sh"

# Prints the prefix that holds the libraries cross-built for Windows (lib/, include/, licences/); it
# is complete when it holds the file .complete.
windows_prefix() {
    echo "$windows_cache/libraries-$(windows_cache_key "$(dirname "${BASH_SOURCE[0]}")/windows-libraries.sh" \
        "${windows_library_packages[@]}")"
}
