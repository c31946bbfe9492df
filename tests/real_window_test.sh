#!/usr/bin/env bash
# Runs the built program on the X server in $DISPLAY (scripts/with-xvfb.sh starts one, with or
# without a window manager and at a given Xft.dpi), drives it with real X input (XTest through
# xdotool) and compares the drawing area on the screen with rasters replayed from scripts,
# enlarged by the whole scale factor SCALE the window is expected to have.
# usage: tests/real_window_test.sh PROGRAM RASTER_REPLAY REFERENCE_DIR OUT_DIR SCALE [VAR=VALUE...]
#   VAR=VALUE  set in the program's environment (QT_SCALE_FACTOR=1.5, say)
set -euo pipefail
[ $# -ge 5 ] || { echo "usage: $0 PROGRAM RASTER_REPLAY REFERENCE_DIR OUT_DIR SCALE [VAR=VALUE...]" >&2; exit 2; }
program=$1 replay=$2 reference=$3 out=$4 k=$5
shift 5
program_env=("$@")

source "$(dirname "$0")/screen_checks.sh"

# A window manager announces itself on the root window.
managed=0
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && managed=1

start_program() {
    env "${program_env[@]}" "$program" 2>"$work/app.log" &
    app_pid=$!
    find_window
}

# The expected area after the operations in $ops so far, as a PNG the size of the area on the
# screen: each surface pixel a k x k block of its colour.
ops="size 220 220"
expect() { ops+=$'\n'"$*"; }
render() {
    printf '%s\n' "$ops" >"$work/expected.ops"
    "$replay" "$work/expected.ops" "$work/expected.png" || fail "cannot replay the expected drawing"
    enlarge "$work/expected.png" "$work/expected.png"
}

wait_for_expected() { render; wait_for_area "$work/expected.png" "$1"; }
wait_for_reference() {
    enlarge "$reference/$1.png" "$work/reference.png"
    wait_for_area "$work/reference.png" "$2"
}

# Surface coordinates to the screen: the last screen pixel of the surface pixel, which a pointer
# position rounded instead of cut to a whole surface pixel would take for the next one.
point() { echo "$((area_x + k * $1 + k - 1)) $((area_y + k * $2 + k - 1))"; }
move_to() { xdotool mousemove $(point "$1" "$2"); }
# Client coordinates at 96 dpi to the screen.
client() { xdotool mousemove $((client_x + k * $1)) $((client_y + k * $2)); }

start_program

read -r client_x client_y width height < <(window_geometry)
[ "$width x $height" = "$((341 * k)) x $((247 * k))" ] ||
    fail "client size $width x $height, expected $((341 * k)) x $((247 * k))"
# A window manager puts its frame where the window asked to be, the client below the title bar.
frame_x=$client_x frame_y=$client_y
if [ "$managed" = 1 ]; then
    read -r left _ top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    [ -n "${top:-}" ] || fail "the window manager gives no _NET_FRAME_EXTENTS"
    [ "$top" -gt 0 ] || fail "the window manager put no title bar above the window"
    frame_x=$((client_x - left)) frame_y=$((client_y - top))
fi
[ "$frame_x $frame_y" = "$((864 * k)) $((168 * k))" ] ||
    fail "window at ($frame_x, $frame_y), expected ($((864 * k)), $((168 * k)))"
area_x=$((client_x + 8 * k)) area_y=$((client_y + 16 * k))

wait_for_expected "start-up"

# What a window manager does on mapping: give the window the keyboard.
[ "$managed" = 1 ] || xdotool windowfocus "$window"

# Keyboard: Button1 has the focus, six Tabs reach "Sachovnica", Space presses it.
xdotool key Tab Tab Tab Tab Tab Tab space
wait_for_reference fig_chessboard "Tab to Sachovnica and Space"

# Mouse: "pyramida" draws on top in black, the colours the chessboard left.
client 277 100
xdotool click 1
wait_for_reference fig_chessboard_then_pyramid "click on pyramida"

# Keyboard: the clicked button has the focus; two Shift+Tabs back to "Zmaz", Return erases.
xdotool key shift+Tab shift+Tab Return
wait_for_expected "Shift+Tab to Zmaz and Return"

# Left drag out of the window to the left and back: the pointer stays captured, the part of the
# stroke outside the surface is cut off.
move_to 40 40
xdotool mousedown 1
move_to -40 120
expect "moveto 40 40"
expect "lineto -40 120"
wait_for_expected "left drag out of the window"
move_to 100 120
expect "lineto 100 120"
wait_for_expected "left drag back into the area"
xdotool mouseup 1

# A right drag released over a button, over the form's background and outside the window: the
# release never reaches the area, so the stroke stays open and goes on with the bare pointer
# from where it left the area. Over a button the pointer leaves a hovered widget on its way back.
resume_after_right_release() {
    local what=$1 x=$2 y=$3 from_x=$4 from_y=$5 back_x=$6 back_y=$7
    move_to "$from_x" "$from_y"
    expect "lineto $from_x $from_y"
    wait_for_expected "right drag before the release $what"
    client "$x" "$y"
    xdotool mouseup 3
    client $((x + 3)) $((y + 2))
    move_to "$back_x" "$back_y"
    expect "lineto $back_x $back_y"
    wait_for_expected "bare move after a right release $what"
}
move_to 120 160
xdotool mousedown 3
expect "moveto 120 160"
resume_after_right_release "over Terc" 277 148 200 160 180 200
xdotool mousedown 3
resume_after_right_release "over the form" 232 200 150 210 60 180
xdotool mousedown 3
resume_after_right_release "outside the window" 400 160 210 100 120 30

# A click on the area ends the stroke: the next bare move draws nothing, which shows once the
# keyboard's snowman is on the screen. The click took no focus from "Zmaz".
xdotool click 1
move_to 150 210
xdotool key Tab Tab Tab space
expect "ellipse 90 0 130 40"
expect "ellipse 70 40 150 80"
expect "ellipse 50 80 170 120"
wait_for_expected "Tab to Snehuliak and Space after a click on the area"

# The surface is the one copy of the drawing: unmapping and shrinking lose nothing.
timeout 10 xdotool windowunmap --sync "$window" || fail "the window did not unmap"
timeout 10 xdotool windowmap --sync "$window" || fail "the window did not map again"
wait_for_expected "unmapped and mapped again"
timeout 10 xdotool windowsize --sync "$window" $((120 * k)) $((90 * k)) || fail "the window did not shrink"
timeout 10 xdotool windowsize --sync "$window" $((341 * k)) $((247 * k)) || fail "the window did not grow back"
wait_for_expected "shrunk and enlarged again"
kill -0 "$app_pid" 2>/dev/null || fail "the program exited"

# Closing through the window manager, as its title-bar button does, ends the program with 0.
if [ "$managed" = 1 ]; then
    wmctrl -c Form1 || fail "wmctrl cannot ask the window manager to close Form1"
    await_exit 30 || fail "closed through the window manager: the program lives on"
    [ "$status" = 0 ] || fail "closed through the window manager, the program ended with $status"
    start_program
fi

# A window destroyed by another client ends the program too, with 1 and one line.
xdotool windowclose "$window"
await_exit 30 || fail "window destroyed from outside: the program lives on"
[ "$status" = 1 ] || fail "its window destroyed from outside, the program ended with $status"
[ "$(wc -l <"$work/app.log")" = 1 ] || fail "its window destroyed from outside, the program did not say one line"

echo "real_window_test: passed"
