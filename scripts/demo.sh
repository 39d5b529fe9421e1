#!/usr/bin/env bash
# Builds Tarvelin (installing missing packages), copies the bundled demo folder to demo-run/ and makes
# a menu ROM there with the command line. The demo's kestrix.gba is a placeholder, not an emulator:
# the result shows the layout of a menu ROM but does not run on a GBA.
#
#   scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --release

rm -rf demo-run
cp -R demo demo-run
echo
echo "demo: the ROM list of demo-run/"
build/tarvelin --home demo-run list
echo
echo "demo: building the menu ROM"
build/tarvelin --home demo-run build
echo
echo "demo: the menu ROM is $(pwd)/demo-run/KestrixMenu.gba"
echo "demo: more to try in demo-run/readme.txt, and build/tarvelin --help"
