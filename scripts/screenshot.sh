#!/usr/bin/env bash
# Takes a picture of the window's table view on a large collection into docs/screenshot.png: a folder
# of 4096 small generated ROMs (tarvelin_bench_generate --small), the window on a virtual X display
# (xvfb-run) at a size that shows many lines and every column, and the program saving its own window
# once the start-up scan has ended. A second argument puts a word into the filter box; a third picks
# the view (table, info or menu).
#
#   scripts/screenshot.sh                          # builds build/ (scripts/setup.sh) when a program is missing
#   scripts/screenshot.sh out.png "dragon" info    # another file, a filter, the Info list
#   BUILD=build-gui scripts/screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=${1:-docs/screenshot.png}
filter=${2:-}
view=${3:-table}

if [ ! -x "$build/tarvelin-gui" ] || [ ! -x "$build/tarvelin_bench_generate" ]; then
    # The generator is a benchmark's: a build/ that the demo configured has none, and setup.sh's
    # default configures it with them.
    if [ "$build" = build ]; then scripts/setup.sh; else cmake --build "$build" --target tarvelin-gui tarvelin_bench_generate; fi
fi
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run is missing (scripts/setup.sh --deps)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$build/tarvelin_bench_generate" "$home" --small >/dev/null
# A window that shows the list at a good length: its place, size and view, as the window keeps them.
printf 'geometry=0,0,1100,660\r\nview=%s\r\n' "$view" >"$home/tarvelw.win"
mkdir -p "$(dirname "$out")"
# The real X platform, whatever the tests' environment says.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tarvelin-gui" --home "$home" ${filter:+--filter "$filter"} --screenshot "$(realpath -m "$out")"
echo "screenshot: $out"
