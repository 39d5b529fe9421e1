#!/usr/bin/env bash
# Takes a picture of the Windows window, tarvelw.exe under Wine, into docs/screenshot-windows.png, as
# scripts/screenshot.sh does for the Linux one: a folder of 4096 small generated ROMs
# (tarvelin_bench_generate --small) that holds tarvelw.exe and kestrix.gba, as a user unzips it, the
# window on a virtual X display (xvfb-run) in a wine prefix of its own, and the program saving its
# own window once the start-up scan has ended. A second argument picks the view (table, info or menu).
#
#   scripts/screenshot-windows.sh                  # builds what is missing (scripts/windows.sh, setup.sh)
#   scripts/screenshot-windows.sh out.png info
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
windows=${BUILD_WINDOWS:-build-windows}
out=${1:-docs/screenshot-windows.png}
view=${2:-table}

[ -x "$build/tarvelin_bench_generate" ] || scripts/setup.sh
[ -f "$windows/tarvelw.exe" ] || TARVELIN_WINDOWS_GUI=ON scripts/windows.sh
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run is missing (scripts/setup.sh --deps)" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
home=$work/Tarvelin
mkdir -p "$home"
"$build/tarvelin_bench_generate" "$home" --small >/dev/null
cp "$windows/tarvelw.exe" "$home/"
# A window that shows the list at a good length: its place, size and view, as the window keeps them.
printf 'geometry=0,0,1100,660\r\nview=%s\r\n' "$view" >"$home/tarvelw.win"
# The display's first wine start makes the prefix; the window then opens in the folder it was
# unzipped to, which it keeps its files in.
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
    'wineboot -i >/dev/null 2>&1 && cd "$1" && wine ./tarvelw.exe --screenshot screenshot.png' sh "$home"
mkdir -p "$(dirname "$out")"
cp "$home/screenshot.png" "$out"
echo "screenshot: $out"
