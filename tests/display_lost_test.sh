#!/usr/bin/env bash
# The connection to the display breaking under the running program: its X server stopped, or
# on Wayland its compositor. The program must end within 10 s with status 1 and one line that
# names the display.
# usage: tests/display_lost_test.sh PROGRAM x11|wayland
#   wayland runs weston on the X server in $DISPLAY (scripts/with-xvfb.sh starts one)
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM x11|wayland" >&2; exit 2; }
program=$1 platform=$2

source "$(dirname "$0")/screen_checks.sh"

# Waits for the program to end and checks how. The deadline only keeps a broken run from
# hanging.
ended_with_line() {
    local what=$1 line=$2
    await_exit 10 || fail "$what: the program still runs 10 s after"
    [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1"
    [ "$(cat "$work/app.log")" = "kreslenie: $line" ] ||
        fail "$what: expected the one line \"kreslenie: $line\""
    echo "display_lost_test: $what: status 1, \"kreslenie: $line\""
}

if [ "$platform" = x11 ]; then
    # A server of its own, stopped under the program.
    mkfifo "$work/x11-display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/x11-display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    helper_pids+=("$xvfb_pid")
    read -r -t 30 x11_display <"$work/x11-display" || fail "Xvfb did not start"
    DISPLAY=:$x11_display QT_QPA_PLATFORM=xcb "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    DISPLAY=:$x11_display find_window "X11: "
    kill "$xvfb_pid"
    ended_with_line "X11 server stopped" "the connection to X11 display :$x11_display broke"
    exit 0
fi

skip() {
    echo "display_lost_test: skipped: $*"
    exit 77
}
source "$(dirname "$0")/weston_session.sh"
start_on_weston
kill "$weston_pid"
ended_with_line "Wayland compositor stopped" "the connection to Wayland display $WAYLAND_DISPLAY broke"
