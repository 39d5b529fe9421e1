#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, headless, as the Windows tests do: the wine prefix is
# $WINEPREFIX (scripts/windows-tests.sh makes one for each run), or one of this call's own, removed
# after it.
#
#   scripts/wine-run.sh build-windows/tarvelin.exe --version
set -euo pipefail
export WINEDEBUG=-all
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tarvelin-wine.XXXXXX")
    export WINEPREFIX
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
    wine "$@"
    exit
fi
exec wine "$@"
