#!/usr/bin/env bash
# The left button goes down on the drawing area or on "Zmaz", the window goes away (on
# another desktop, unmapped, or its window manager restarts), the button comes up meanwhile and
# the window comes back: the first click on "Sachovnica" then draws the board. Runs under a
# window manager on $DISPLAY (scripts/with-xvfb.sh --wm openbox) at scale 1.
# usage: tests/capture_test.sh PROGRAM REFERENCE_DIR OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PROGRAM REFERENCE_DIR OUT_DIR" >&2; exit 2; }
program=$1 reference=$2 out=$3 k=1

source "$(dirname "$0")/screen_checks.sh"

viewable() { xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! viewable; }
# The restarted window manager announces itself again, on the same window id as before.
wm_announcements() { grep -c 'window id' "$work/wm-check" || true; }
wm_restarted() { [ "$(wm_announcements)" -gt "$1" ]; }
# Managed: in a frame of the window manager, not a child of the root window.
framed() {
    viewable && ! xwininfo -id "$window" -tree | grep -q "Parent window id: $(root_window) "
}
root_window() { xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p'; }

away_desktop() {
    xdotool set_desktop_for_window "$window" 1
    wait_until "the window did not leave the desktop" hidden
}
back_desktop() { xdotool set_desktop_for_window "$window" 0; }
away_unmapped() {
    xdotool windowunmap "$window"
    wait_until "the window did not unmap" hidden
}
back_unmapped() { xdotool windowmap "$window"; }
away_wm_restart() {
    local before
    before=$(wm_announcements)
    openbox --restart
    wait_until "the window manager did not restart" wm_restarted "$before"
    # Between the two, the window was a child of the root: the grab on it is gone.
    wait_until "the restarted window manager did not frame the window" framed
}
back_wm_restart() { :; }

# Back where it was, past the window manager's animation: framed again, at its old place.
back_home() { framed && [ "$(window_geometry)" = "$home" ]; }

# Client coordinates to the screen.
client() { xdotool mousemove $((client_x + $1)) $((client_y + $2)); }
convert -size 220x220 xc:white "$work/white.png"

xprop -root -spy _NET_SUPPORTING_WM_CHECK >"$work/wm-check" 2>&1 &
helper_pids+=($!)
wait_until "the window manager's announcement cannot be watched" wm_restarted 0

"$program" 2>"$work/app.log" &
app_pid=$!
find_window
home=$(window_geometry)
read -r client_x client_y _ _ <<<"$home"
area_x=$((client_x + 8)) area_y=$((client_y + 16))
wait_for_area "$work/white.png" "start-up"

# Minimised is left to unit1_strokes_test: restored by openbox on a loaded machine, the window
# now and then gets no pointer event at all for a second or more, whatever the program does.
declare -A while_away=([desktop]="on another desktop" [unmapped]="unmapped"
    [wm_restart]="the window manager restarted")
on_area="58 66" on_zmaz="277 52" on_sachovnica="277 172"
for pressed in area zmaz; do
    for way in desktop unmapped wm_restart; do
        what="left pressed on $pressed, released while ${while_away[$way]}"
        place=on_$pressed
        client ${!place}
        xdotool mousedown 1
        "away_$way"
        # Away from the window, where without the grab the release does not reach it.
        xdotool mousemove 5 5 mouseup 1
        "back_$way"
        wait_until "$what: the window did not come back to $home" back_home
        client $on_sachovnica
        xdotool click 1
        wait_for_area "$reference/fig_chessboard.png" "$what, then a click on Sachovnica"
        # A click on the area ends a stroke left open; "Zmaz" erases the board.
        client $on_area
        xdotool click 1
        client $on_zmaz
        xdotool click 1
        wait_for_area "$work/white.png" "$what, then a click on Zmaz"
    done
done
kill -0 "$app_pid" 2>/dev/null || fail "the program exited"
echo "capture_test: passed"
