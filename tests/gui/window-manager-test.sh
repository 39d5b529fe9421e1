#!/usr/bin/env bash
# The window on a real X server under a window manager (Xvfb and openbox), for what the offscreen
# platform cannot show: a kept size larger than a screen scaled by QT_SCALE_FACTOR opens on the
# screen, frame and all (maximised where it takes the whole screen), and the options and about
# dialogs ask for a title bar without close, minimise and maximise boxes (openbox keeps close and
# minimise whatever a window asks; closing then is "Cancel").
#
# Given the about dialog's test too, it runs its message box test on that screen, where a box may be
# wider than the offscreen platform's screen lets it be.
#
#   tests/gui/window-manager-test.sh build/tarvelin-gui [build/AboutDialogTest]
set -uo pipefail
program=$1
about_test=${2:-}
for tool in Xvfb openbox xdotool xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup.sh)"; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    [ -s "$work/log" ] && sed "s/^/  program: /" "$work/log"
    exit 1
}

. "$(dirname "$0")/x-display.sh"
start_display 1600x1000

# Message boxes on a real screen: a line that holds a path is neither cut off nor past the box.
if [ -n "$about_test" ]; then
    # Under LeakSanitizer, the D-Bus client that the X11 platform loads keeps buffers to the end.
    env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb \
        LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan-suppressions.txt" \
        "$about_test" messageBoxesKeepPathsWhole >"$work/log" 2>&1 ||
        fail "message boxes on a 1600 x 1000 screen"
fi

gone() {
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

home="$work/home"
mkdir -p "$home"
printf 'kestrix' >"$home/kestrix.gba"
# Kept at 1200 x 750, which QT_SCALE_FACTOR=2 makes 2400 x 1500 on a 1600 x 1000 screen.
printf 'geometry=100,100,1200,750\r\nview=info\r\n' >"$home/tarvelw.win"
env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$program" --home "$home" >"$work/log" 2>&1 &
program_pid=$!
pids+=($program_pid)
main=$(window_named "Tarvelin v1.2a") || fail "the main window did not open"
read -r width height < <(xdotool getwindowgeometry --shell "$main" | awk -F= '/WIDTH|HEIGHT/ {printf "%s ", $2}')
[ "$width" -le 1600 ] && [ "$height" -le 1000 ] || fail "the window is ${width} x ${height} on a 1600 x 1000 screen"

# Motif hints: flags, functions, decorations; the functions' bits 8 minimise, 16 maximise, 32 close.
check_dialog() {
    local title=$1 id hints functions actions
    id=$(window_named "$title") || fail "$title did not open"
    hints=$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //')
    IFS=', ' read -r flags functions _ <<<"$hints"
    (( flags & 1 )) || fail "$title asks nothing of the window manager's functions ($hints)"
    (( functions & (8 | 16 | 32) )) && fail "$title asks for minimise, maximise or close ($hints)"
    actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    case $actions in *MAXIMIZE*) fail "$title can be maximised: $actions" ;; esac
    # Closed by the window manager (Alt+F4), it goes, and the main window stays.
    xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4
    gone "$title" || fail "$title did not close"
    xdotool search --onlyvisible --name "^Tarvelin v1.2a\$" >/dev/null || fail "the main window closed with $title"
}
xdotool windowactivate --sync "$main" key F1
check_dialog "About Tarvelw"
xdotool windowactivate --sync "$main" key alt+o
check_dialog "Options"
kill "$program_pid" 2>/dev/null
gone "Tarvelin v1.2a" || fail "the main window did not close"

# The frame (title bar and borders) on the screen, not only the window: a kept size that takes the
# whole screen opens maximised, a smaller one whose frame would reach over the screen's edges is
# fitted with its frame. Each case: the screen, QT_SCALE_FACTOR, the kept geometry and whether the
# window opens maximised.
frame_case() {
    local screen=$1 scale=$2 geometry=$3 maximised=$4 id x y w h extents left right top bottom state
    start_display "$screen"
    printf 'geometry=%s\r\nview=info\r\n' "$geometry" >"$home/tarvelw.win"
    env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$program" --home "$home" >"$work/log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
    id=$(window_named "Tarvelin v1.2a") || fail "the main window did not open on $screen"
    # The frame is fitted once openbox has framed the window: its extents tell when.
    for _ in $(seq 100); do
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
        [ -n "$extents" ] && break
        sleep 0.1
    done
    [ -n "$extents" ] || fail "openbox gave the window no frame"
    IFS=', ' read -r left right top bottom <<<"$extents"
    sleep 1
    # The window's place on the screen (xdotool's adds the frame's offset once more).
    read -r x y w h < <(xwininfo -id "$id" |
        awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2} /Width/ {w=$2} /Height/ {h=$2}
                 END {print x, y, w, h}')
    local fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
    local sw=${screen%x*} sh=${screen#*x}
    (( fx >= 0 && fy >= 0 && fx + fw <= sw && fy + fh <= sh )) ||
        fail "kept $geometry at scale $scale: the frame is ${fw} x ${fh} at $fx,$fy on a $screen screen"
    state=$(xprop -id "$id" _NET_WM_STATE)
    if [ "$maximised" = yes ]; then
        case $state in *MAXIMIZED_VERT*MAXIMIZED_HORZ* | *MAXIMIZED_HORZ*MAXIMIZED_VERT*) ;;
            *) fail "kept $geometry at scale $scale on $screen: not maximised ($state)" ;; esac
    else
        case $state in *MAXIMIZED*) fail "kept $geometry at scale $scale on $screen: maximised ($state)" ;; esac
        # As large as the screen lets it be: the frame reaches the edge it was kept beyond, within
        # the rounding of a scaled pixel.
        (( fx + fw > sw - 2 * scale || fy + fh > sh - 2 * scale )) ||
            fail "kept $geometry at scale $scale: the frame is ${fw} x ${fh} at $fx,$fy, short of the $screen screen"
    fi
    kill "$program_pid" 2>/dev/null
    gone "Tarvelin v1.2a" || fail "the main window did not close"
}
frame_case 1280x800 1 100,100,2400,1500 yes
frame_case 1280x800 1 0,0,1278,790 no
frame_case 1920x1080 2 100,100,2400,1500 yes
frame_case 1920x1080 2 0,0,955,535 no
echo "ok"
