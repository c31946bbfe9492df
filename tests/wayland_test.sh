#!/usr/bin/env bash
# Runs the built program as a Wayland client of weston (tests/weston_session.sh) and drives it
# with real pointer input. Checks: the window maps with its app id and client size and the
# program prints nothing, a button and a freehand stroke draw what they should, and the close
# button of the title bar ends the program with exit status 0.
# usage: tests/wayland_test.sh PROGRAM APP_ID RASTER_REPLAY REFERENCE_DIR OUT_DIR
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 PROGRAM APP_ID RASTER_REPLAY REFERENCE_DIR OUT_DIR" >&2; exit 2; }
program=$1 app_id=$2 replay=$3 reference=$4 out=$5/wayland

source "$(dirname "$0")/screen_checks.sh"
k=1

skip() { echo "wayland_test: skipped: $*"; exit 77; }
source "$(dirname "$0")/weston_session.sh"

start_on_weston
echo "wayland_test: app id $id, client area at ($client_x, $client_y) on the screen, $width x $height"
[ "$id" = "$app_id" ] || fail "app id \"$id\", the menu entry is $app_id"
[ "$width x $height" = "341 x 247" ] || fail "client size $width x $height, expected 341 x 247"
area_x=$((client_x + 8)) area_y=$((client_y + 16))

expect_ops() {
    cat >"$work/expected.ops"
    "$replay" "$work/expected.ops" "$work/expected.png" || fail "cannot replay the expected drawing"
    wait_for_area "$work/expected.png" "$1"
}
area() { pointer_to $((area_x + $1)) $((area_y + $2)); }

expect_ops "start-up" <<<"size 220 220"

client 277 172
xdotool click 1
wait_for_area "$reference/fig_chessboard.png" "click on Sachovnica"

area 30 200
xdotool mousedown 1
area 200 30
xdotool mouseup 1
# weston draws the pointer into its output: out of the area before the screen is read.
client 330 230
{ cat "$reference/fig_chessboard.ops"; printf 'moveto 30 200\nlineto 200 30\n'; } |
    expect_ops "left drag across the area"

# A right drag released over "Terc" leaves the stroke open; the bare pointer, back over the area
# after leaving the hovered button, goes on from where the stroke left the area.
area 40 60
xdotool mousedown 3
area 100 60
client 277 148
xdotool mouseup 3
client 280 150
area 120 120
client 330 230
{ cat "$reference/fig_chessboard.ops"; printf 'moveto 30 200\nlineto 200 30\n';
  printf 'moveto 40 60\nlineto 100 60\nlineto 120 120\n'; } |
    expect_ops "bare move after a right drag released over a button"

close_on_weston
[ ! -s "$work/app.log" ] || fail "the program printed something on Wayland"
echo "wayland_test: passed"
