#!/usr/bin/env bash
# Takes a picture of the window with the demo folder's ROMs listed, into docs/screenshot.png: the
# program runs on a virtual X display (xvfb-run) on a copy of demo/, and saves its own window once
# the start-up scan has ended.
#
#   scripts/screenshot.sh              # builds build/ when tarvelin-gui is missing
#   BUILD=build-gui scripts/screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
out=${1:-docs/screenshot.png}

if [ ! -x "$build/tarvelin-gui" ]; then
    if [ "$build" = build ]; then scripts/setup.sh; else cmake --build "$build" --target tarvelin-gui; fi
fi
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run is missing (scripts/setup.sh --deps)" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -R demo/. "$home/"
mkdir -p "$(dirname "$out")"
# The real X platform, whatever the tests' environment says.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tarvelin-gui" --home "$home" --screenshot "$(realpath -m "$out")"
echo "screenshot: $out"
