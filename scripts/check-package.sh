#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it as a user gets it: lintian finds no
# error or warning, the files it holds, its computed dependencies, stripped and hardened programs, its
# changelog, a valid desktop entry and AppStream metainfo, and the command line, run from the unpacked
# package, building a menu ROM of a copy of demo/ that matches the one build/tarvelin makes.
#
#   scripts/check-package.sh                  # the package as scripts/package.sh makes it
#   scripts/check-package.sh --build build    # the package of the test command's build/, built already
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "check-package: $*" >&2
    exit 1
}

package=$(scripts/package.sh "$@" | tail -n 1)
[ -f "$package" ] || fail "scripts/package.sh did not end with the package's path (it said '$package')"
version=$(sed -n 's/^project(Tarvelin VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Debian's own check, at its error and warning levels (a tooltip's own spelling, "Orignal", is
# only noted).
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh --deps)"
lintian --fail-on error,warning "$package" 2>"$work/lintian" || fail "lintian: $(cat "$work/lintian")
$(lintian --fail-on none "$package" 2>/dev/null)"

field() { dpkg-deb --field "$package" "$1"; }
[ "$(field Package)" = tarvelin ] || fail "the package is named '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "the package's version is '$(field Version)', the project's $version"
# Computed from the programs' libraries, plus Qt's platform plugins, which are loaded at run time.
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6widgets6 libminizip1 libarchive13 liblzma5 libdeflate0 libpng16-16 libjpeg62-turbo \
    libexpat1 qt6-qpa-plugins; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
        fail "the package does not depend on $library: $depends"
done

[[ "$(field Recommends)" == *qt6-wayland* ]] || fail "the package does not recommend qt6-wayland"
[ "$(field Section)" = utils ] || fail "the package's section is '$(field Section)', not utils"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "the maintainer '$(field Maintainer)' has no address"

# Every file of the package, and nothing else.
expected_files=(
    usr/bin/tarvelin
    usr/bin/tarvelin-gui
    usr/share/applications/org.tarvelin.Tarvelin.desktop
    usr/share/bash-completion/completions/tarvelin
    usr/share/doc/tarvelin/changelog.gz
    usr/share/doc/tarvelin/copyright
    usr/share/doc/tarvelin/readme.txt
    usr/share/icons/hicolor/16x16/apps/tarvelin.png
    usr/share/icons/hicolor/256x256/apps/tarvelin.png
    usr/share/icons/hicolor/32x32/apps/tarvelin.png
    usr/share/icons/hicolor/scalable/apps/tarvelin.svg
    usr/share/man/man1/tarvelin-gui.1.gz
    usr/share/man/man1/tarvelin.1.gz
    usr/share/metainfo/org.tarvelin.Tarvelin.metainfo.xml
)
actual=$(dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
expected=$(printf '%s\n' "${expected_files[@]}" | sort)
[ "$actual" = "$expected" ] || fail "the package's files differ from the list:
$(diff <(echo "$expected") <(echo "$actual") || true)"

root=$work/root
dpkg-deb -x "$package" "$root"
# The installed copies are the sources' own.
same_files=(
    "data/bash-completion/tarvelin usr/share/bash-completion/completions/tarvelin"
    "LICENSE usr/share/doc/tarvelin/copyright"
    "readme.txt usr/share/doc/tarvelin/readme.txt"
    "src/gui/org.tarvelin.Tarvelin.desktop usr/share/applications/org.tarvelin.Tarvelin.desktop"
    "src/gui/resources/tarvelin.svg usr/share/icons/hicolor/scalable/apps/tarvelin.svg"
    "src/gui/resources/tarvelin-16.png usr/share/icons/hicolor/16x16/apps/tarvelin.png"
)
for pair in "${same_files[@]}"; do
    read -r source installed <<<"$pair"
    cmp -s "$source" "$root/$installed" || fail "$installed is not a copy of $source"
done
for program in tarvelin tarvelin-gui; do
    description=$(file -b "$root/usr/bin/$program")
    [[ "$description" == ELF*", stripped"* ]] || fail "usr/bin/$program is not stripped: $description"
    # Bound at start (relro with now), and with the checked string and memory calls.
    dynamic=$(readelf -d -W "$root/usr/bin/$program")
    [[ "$dynamic" == *BIND_NOW* ]] || fail "usr/bin/$program is not bound at start"
    [[ "$(readelf --dyn-syms -W "$root/usr/bin/$program")" == *_chk@* ]] || fail "usr/bin/$program has no checked calls"
done
# The changelog's entry is the package's version.
[[ "$(gzip -dc "$root/usr/share/doc/tarvelin/changelog.gz" | head -n 1)" == "tarvelin ($version) "* ]] ||
    fail "the changelog's first entry is not version $version"
# The man pages hold the help: tarvelin(1) every command's.
for page in tarvelin tarvelin-gui; do
    text=$(gzip -dc "$root/usr/share/man/man1/$page.1.gz") || fail "$page.1.gz is no gzip file"
    [[ "$text" == *".TH $(tr a-z A-Z <<<"$page") \"1\""* && "$text" == *"--home"* ]] ||
        fail "$page.1.gz is not the man page of $page"
done
[[ "$(gzip -dc "$root/usr/share/man/man1/tarvelin.1.gz")" == *'.SS list'* ]] ||
    fail "tarvelin.1.gz lacks the help of the command list"

desktop=$root/usr/share/applications/org.tarvelin.Tarvelin.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
grep -qx 'StartupWMClass=tarvelin-gui' "$desktop" || fail "the desktop entry does not name the window's class"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.tarvelin.Tarvelin.metainfo.xml" >"$work/appstream" ||
    fail "the AppStream metainfo is not valid: $(cat "$work/appstream")"

# The programs, run from the unpacked package.
[ "$("$root/usr/bin/tarvelin" --version)" = "tarvelin $version" ] || fail "tarvelin --version is wrong"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tarvelin-gui" --version)" = \
    "tarvelin-gui $version" ] || fail "tarvelin-gui --version is wrong without a display"
cp -R demo "$work/packaged"
cp -R demo "$work/built"
"$root/usr/bin/tarvelin" --home "$work/packaged" build >"$work/out" 2>&1 ||
    fail "the packaged tarvelin could not build the demo: $(cat "$work/out")"
build/tarvelin --home "$work/built" build >/dev/null 2>&1 || fail "build/tarvelin could not build the demo"
cmp "$work/packaged/KestrixMenu.gba" "$work/built/KestrixMenu.gba" ||
    fail "the packaged tarvelin made another menu ROM of the demo than build/tarvelin"
# The scripts' builds take CMAKE_BUILD_PARALLEL_LEVEL: a bare --parallel would not heed it.
if grep -n -- '--parallel *\(>\|$\|--\)' scripts/*.sh bench/*.sh; then
    fail "the lines above run cmake --build --parallel without a number of jobs"
fi
echo "check-package: $package"
