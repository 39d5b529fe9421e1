#!/usr/bin/env bash
# The Windows window, tarvelw.exe, under Wine on a real X server under a window manager (Xvfb and
# openbox), as a user runs it: copied into a folder that holds kestrix.gba and ROMs, started there with
# no option. It opens with the caption "Tarvelin v1.2a"; Enter makes the menu ROM, whose bytes are
# those that the Linux build's command line writes from the same folder; Exit saves tarvelw.ini,
# line for line the one that the Linux window saves (its paths written the Windows way).
#
#   tests/gui/windows-window-test.sh build-windows/tarvelw.exe build
set -uo pipefail
program=$(realpath "$1")
linux=$(realpath "$2")
for tool in Xvfb openbox xdotool wine wineboot wineserver; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup.sh, scripts/windows.sh)"; exit 77; }
done
for linux_program in tarvelin tarvelin-gui; do
    [ -x "$linux/$linux_program" ] || { echo "skipped: $linux/$linux_program is missing (scripts/setup.sh)"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    WINEPREFIX=$work/wine wineserver -k 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do [ -s "$log" ] && sed "s|^|  $(basename "$log" .log): |" "$log"; done
    exit 1
}

. "$(dirname "$0")/x-display.sh"
start_display 1280x1024

# A wine prefix of this test's own, made on this display (its first start takes seconds).
export WINEPREFIX=$work/wine WINEDEBUG=-all
wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot could not make a wine prefix"

# Waits until process pid has ended.
ended() {
    for _ in $(seq 300); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The fixture: kestrix.gba and three ROMs, one with a Japanese name; the same in three folders.
make_home() {
    local home=$1 name
    mkdir -p "$home"
    printf 'kestrix emulator image' >"$home/kestrix.gba"
    for name in "Alpha Quest (U).nes" "Beta Racer (E).nes" "ドラゴン (J).nes"; do
        # iNES: one 16 KB PRG bank, one 8 KB CHR bank, mapper 0; the name gives each its own bytes.
        { printf 'NES\x1a\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'; yes "$name" | head -c 24576; } >"$home/$name"
    done
}
windows=$work/windows
make_home "$windows"
make_home "$work/linux-window"
make_home "$work/linux-command"
cp "$program" "$windows/tarvelw.exe"

"$linux/tarvelin" --home "$work/linux-command" build >"$work/linux-command.log" 2>&1 ||
    fail "build/tarvelin build failed"

# Starts a window, makes the menu ROM with Enter, closes the box that says it is done, and leaves
# with Exit (Alt+T).
run_window() {
    local folder=$1 log=$2 pid id done
    shift 2
    (cd "$folder" && exec "$@") >"$work/$log.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # Wine's first window is slow: a minute at most.
    id=$(window_named "Tarvelin v1.2a" 600) || fail "$log: the window did not open with the caption \"Tarvelin v1.2a\""
    # Enter makes nothing while the start-up scan runs, which a window shows no sign of from outside:
    # it is pressed again until the build's box says "Rom Built".
    for _ in $(seq 20); do
        xdotool windowactivate --sync "$id" key Return 2>/dev/null
        done=$(xdotool search --onlyvisible --name "^Rom Built\$" 2>/dev/null | head -1)
        for _ in $(seq 20); do
            [ -n "$done" ] && break
            sleep 0.1
            done=$(xdotool search --onlyvisible --name "^Rom Built\$" 2>/dev/null | head -1)
        done
        [ -n "$done" ] && break
    done
    [ -n "$done" ] || fail "$log: Enter showed no \"Rom Built\" box"
    [ -s "$folder/KestrixMenu.gba" ] || fail "$log: Enter wrote no KestrixMenu.gba"
    xdotool windowactivate --sync "$done" key Return
    xdotool windowactivate --sync "$id" key alt+t
    ended "$pid" || fail "$log: Exit did not end the window"
}
run_window "$windows" windows wine "$windows/tarvelw.exe"
run_window "$work/linux-window" linux-window env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$linux/tarvelin-gui" \
    --home "$work/linux-window"

cmp "$windows/KestrixMenu.gba" "$work/linux-command/KestrixMenu.gba" ||
    fail "tarvelw.exe's KestrixMenu.gba differs from build/tarvelin's"
[ -f "$windows/tarvelw.ini" ] || fail "Exit saved no tarvelw.ini beside tarvelw.exe"
# The paths of the Windows copy are Z:\...\windows\NAME; those of the Linux one /.../linux-window/NAME.
windows_home="Z:${windows//\//\\}\\"
sed "s|${windows_home//\\/\\\\}|HOME/|g" "$windows/tarvelw.ini" >"$work/windows.ini"
sed "s|$work/linux-window/|HOME/|g" "$work/linux-window/tarvelw.ini" >"$work/linux.ini"
lines=$(wc -l <"$windows/tarvelw.ini")
[ "$lines" -eq 45 ] || fail "tarvelw.ini has $lines lines, not 45"
cmp "$work/windows.ini" "$work/linux.ini" || {
    diff "$work/windows.ini" "$work/linux.ini" | sed 's/^/  /'
    fail "tarvelw.ini of tarvelw.exe differs from the Linux window's"
}
echo "ok"
