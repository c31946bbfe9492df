#!/usr/bin/env bash
# Starts the program on the X server in $DISPLAY (scripts/with-xvfb.sh sets its size, Xft.dpi and
# window manager) and checks where its window lands: wholly inside BOUNDS (the screen, or the
# monitor holding the designed place), frame included; along each axis at the designed place
# (864, 168) enlarged by the whole scale factor SCALE where the window fits there, else against
# the far edge of BOUNDS; its client size kept; and a click on "Sachovnica" draws the chessboard.
# usage: tests/placement_test.sh PROGRAM REFERENCE_DIR OUT_DIR SCALE [BOUNDS [MONITOR...]]
#   BOUNDS   WxH+X+Y the window must lie in (default: the whole screen)
#   MONITOR  a RandR monitor made before the start, as xrandr --setmonitor takes it:
#            "NAME GEOMETRY OUTPUTS", a NAME starting with * being the primary
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: $0 PROGRAM REFERENCE_DIR OUT_DIR SCALE [BOUNDS [MONITOR...]]" >&2; exit 2; }
program=$1 reference=$2 out=$3 k=$4 bounds=${5:-}
shift $(($# < 5 ? $# : 5))

source "$(dirname "$0")/screen_checks.sh"

for monitor in "$@"; do
    # shellcheck disable=SC2086  # three words for xrandr
    xrandr --setmonitor $monitor >/dev/null || fail "xrandr cannot make the monitor $monitor"
done
[ -n "$bounds" ] || bounds=$(xwininfo -root | awk '/-geometry/ {print $2}')
IFS='x+' read -r bounds_w bounds_h bounds_x bounds_y <<<"$bounds"

"$program" 2>"$work/app.log" &
app_pid=$!
find_window

# Where a window manager frames the window, it is corrected once mapped: wait until the frame is
# inside BOUNDS. The deadline only keeps a broken run from hanging; a passing run meets it soon.
inside() {
    read -r client_x client_y width height < <(window_geometry)
    read -r left right top bottom < <(frame_extents "$window")
    frame_x=$((client_x - left)) frame_y=$((client_y - top))
    frame_w=$((left + width + right)) frame_h=$((top + height + bottom))
    [ "$frame_x" -ge "$bounds_x" ] && [ "$frame_y" -ge "$bounds_y" ] &&
        [ $((frame_x + frame_w)) -le $((bounds_x + bounds_w)) ] &&
        [ $((frame_y + frame_h)) -le $((bounds_y + bounds_h)) ]
}
deadline=$((SECONDS + 10))
until inside || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
where="frame ${frame_w}x$frame_h+$frame_x+$frame_y, client ${width}x$height+$client_x+$client_y"
echo "placement_test: $where in $bounds"

[ "$width x $height" = "$((341 * k)) x $((247 * k))" ] ||
    fail "$where: client size $width x $height, expected $((341 * k)) x $((247 * k))"
inside || fail "$where: not inside $bounds"

# One axis: at the designed place where the frame fits there, else against the far edge; Qt
# places in whole logical pixels, k screen pixels each.
check_axis() {
    local axis=$1 at=$2 size=$3 start=$4 length=$5 designed=$(($6 * k))
    if [ $((designed + size)) -le $((start + length)) ]; then
        [ "$at" = "$designed" ] || fail "$where: $axis at $at, the window fits at $designed"
    else
        [ $((at + size)) -gt $((start + length - k)) ] ||
            fail "$where: $axis at $at, moved less far would have done"
    fi
}
check_axis x "$frame_x" "$frame_w" "$bounds_x" "$bounds_w" 864
check_axis y "$frame_y" "$frame_h" "$bounds_y" "$bounds_h" 168

area_x=$((client_x + 8 * k)) area_y=$((client_y + 16 * k))
xdotool mousemove $((client_x + 277 * k)) $((client_y + 172 * k)) click 1
enlarge "$reference/fig_chessboard.png" "$work/expected.png"
wait_for_area "$work/expected.png" "$where: click on Sachovnica"
echo "placement_test: passed"
