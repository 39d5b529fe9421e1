# Sourced by the tests of a real window: a display of its own under openbox, and a wait for a window.
# The test keeps its files in $work and the processes to end in the array pids.
#
#   . tests/gui/x-display.sh
#   start_display 1600x1000
#   id=$(window_named "Tarvelin v1.2a")

# A display of its own of this size (Xvfb names the first free one), under openbox.
start_display() {
    rm -f "$work/display" "$work/wm-ready"
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -1 "$work/display")"
    # A window mapped while openbox starts may never be managed: the program starts once openbox says
    # it is running.
    openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
    [ -e "$work/wm-ready" ] || { echo "FAIL: openbox did not start"; exit 1; }
}

# Waits until a window of this title is mapped, ten seconds or the tenths of a second given, and
# prints its id.
window_named() {
    local id
    for _ in $(seq "${2:-100}"); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
