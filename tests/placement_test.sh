#!/usr/bin/env bash
# Starts the program on the X server in $DISPLAY (scripts/with-xvfb.sh sets its size, Xft.dpi and
# window manager) and checks where its window lands: wholly inside BOUNDS (the screen, or the
# monitor holding the designed place), frame included, or against its left or top edge where the
# frame is the larger; along each axis at the designed place (864, 168) enlarged by the whole
# scale factor SCALE where the window fits there, else against the far edge of BOUNDS; its client
# size kept; and a click on "Sachovnica" draws the chessboard. Then each STEP in turn, each followed by a click on "Zmaz" or
# "Sachovnica", alternately, that must draw where the window then is.
# usage: tests/placement_test.sh PROGRAM REFERENCE_DIR OUT_DIR SCALE [BOUNDS [MONITOR...]] [-- STEP...]
#   BOUNDS   WxH+X+Y the window must lie in (default: the whole screen)
#   MONITOR  a RandR monitor made before the start, as xrandr --setmonitor takes it:
#            "NAME GEOMETRY OUTPUTS", a NAME starting with * being the primary
#   STEP     "move X Y": the user moves the window's client area to (X, Y)
#            "COMMAND => BOUNDS": COMMAND changes the screens while the program runs; the window
#            must come back wholly inside BOUNDS, along each axis no further than it has to
#            "COMMAND => stays": COMMAND changes the screens; the window must stay where it is
set -euo pipefail
usage() {
    echo "usage: $0 PROGRAM REFERENCE_DIR OUT_DIR SCALE [BOUNDS [MONITOR...]] [-- STEP...]" >&2
    exit 2
}
[ $# -ge 4 ] || usage
program=$1 reference=$2 out=$3 k=$4
shift 4
bounds="" monitors=()
if [ $# -gt 0 ] && [ "$1" != -- ]; then bounds=$1; shift; fi
while [ $# -gt 0 ] && [ "$1" != -- ]; do monitors+=("$1"); shift; done
[ $# -eq 0 ] || shift
steps=("$@")

source "$(dirname "$0")/screen_checks.sh"

for monitor in "${monitors[@]}"; do
    # shellcheck disable=SC2086  # three words for xrandr
    xrandr --setmonitor $monitor >/dev/null || fail "xrandr cannot make the monitor $monitor"
done
[ -n "$bounds" ] || bounds=$(xwininfo -root | awk '/-geometry/ {print $2}')

"$program" 2>"$work/app.log" &
app_pid=$!
find_window

# Where the window is: its client area, its frame, and "where" for messages.
locate() {
    read -r client_x client_y width height < <(window_geometry)
    read -r left right top bottom < <(frame_extents "$window")
    frame_x=$((client_x - left)) frame_y=$((client_y - top))
    frame_w=$((left + width + right)) frame_h=$((top + height + bottom))
    where="frame ${frame_w}x$frame_h+$frame_x+$frame_y, client ${width}x$height+$client_x+$client_y"
}
# One axis: wholly inside, or against the near edge where the frame is the larger. Qt places in
# whole logical pixels, k screen pixels each, and a frame of screen pixels may reach k - 1 of them
# beyond an edge.
axis_inside() {
    local at=$1 size=$2 start=$(($3 - k + 1)) end=$(($3 + $4 + k - 1))
    [ "$at" -ge "$start" ] &&
        { [ $((at + size)) -le "$end" ] || { [ "$size" -gt "$4" ] && [ "$at" -le "$3" ]; }; }
}
inside() {
    locate
    axis_inside "$frame_x" "$frame_w" "$bounds_x" "$bounds_w" &&
        axis_inside "$frame_y" "$frame_h" "$bounds_y" "$bounds_h"
}
# Where a window manager frames the window, it is corrected once mapped; after a change of the
# screens the program moves it: wait until the frame is inside BOUNDS. The deadline only keeps a
# broken run from hanging; a passing run meets it soon.
wait_inside() {
    IFS='x+' read -r bounds_w bounds_h bounds_x bounds_y <<<"$bounds"
    local deadline=$((SECONDS + 10))
    until inside || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
    echo "placement_test: $where in $bounds"
    inside || fail "$where: not inside $bounds"
    [ "$width x $height" = "$((341 * k)) x $((247 * k))" ] ||
        fail "$where: client size $width x $height, expected $((341 * k)) x $((247 * k))"
}

# Clicks the button at (277, Y) of the client area.
click() {
    area_x=$((client_x + 8 * k)) area_y=$((client_y + 16 * k))
    xdotool mousemove $((client_x + 277 * k)) $((client_y + $1 * k)) click 1
}
# Clicks the button at (277, Y) and waits for the drawing area to show PNG.
click_draws() {
    click "$1"
    wait_for_area "$2" "$where: $3"
}
enlarge "$reference/fig_chessboard.png" "$work/chessboard.png"
convert -size $((220 * k))x$((220 * k)) xc:white "$work/white.png"

wait_inside
# One axis: at the designed place where the frame fits there, else against the nearer edge; Qt
# places in whole logical pixels, k screen pixels each.
check_axis() {
    local axis=$1 at=$2 size=$3 start=$4 length=$5 designed=$(($6 * k))
    if [ "$designed" -lt "$start" ]; then
        [ "$at" = "$start" ] || fail "$where: $axis at $at, not against the edge at $start"
    elif [ $((designed + size)) -le $((start + length)) ]; then
        [ "$at" = "$designed" ] || fail "$where: $axis at $at, the window fits at $designed"
    else
        [ $((at + size)) -gt $((start + length - k)) ] ||
            fail "$where: $axis at $at, moved less far would have done"
    fi
}
check_axis x "$frame_x" "$frame_w" "$bounds_x" "$bounds_w" 864
check_axis y "$frame_y" "$frame_h" "$bounds_y" "$bounds_h" 168
click_draws 172 "$work/chessboard.png" "click on Sachovnica"

# One axis after a change: where it was if the frame fits there, else against the nearer edge.
check_moved_axis() {
    local axis=$1 at=$2 was=$3 size=$4 start=$5 length=$6 want
    want=$(( was < start ? start : was + size > start + length ? start + length - size : was ))
    [ "$want" -ge "$start" ] || want=$start
    [ $((at - want)) -le "$k" ] && [ $((want - at)) -le "$k" ] ||
        fail "$where: $axis at $at, from $was the nearest place inside is $want"
}

clicks=1
for step in "${steps[@]}"; do
    echo "placement_test: $step"
    was_x=$frame_x was_y=$frame_y
    case "$step" in
        move\ *)
            read -r _ to_x to_y <<<"$step"
            xdotool windowmove "$window" "$to_x" "$to_y"
            deadline=$((SECONDS + 10))
            until locate && [ "$client_x $client_y" = "$to_x $to_y" ] ||
                [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
            [ "$client_x $client_y" = "$to_x $to_y" ] || fail "$where: not moved to $to_x, $to_y"
            ;;
        *\ =\>\ stays)
            eval "${step% => *}" >/dev/null || fail "$step: the change failed"
            ;;
        *\ =\>\ *)
            eval "${step% => *}" >/dev/null || fail "$step: the change failed"
            bounds=${step##* => }
            wait_inside
            check_moved_axis x "$frame_x" "$was_x" "$frame_w" "$bounds_x" "$bounds_w"
            check_moved_axis y "$frame_y" "$was_y" "$frame_h" "$bounds_y" "$bounds_h"
            ;;
        *) fail "unknown step: $step" ;;
    esac
    # The program has taken in the change by the time it draws for the click that follows it.
    if [ $((clicks % 2)) = 1 ]; then
        button=52 drawing=$work/white.png what="click on Zmaz after $step"
    else
        button=172 drawing=$work/chessboard.png what="click on Sachovnica after $step"
    fi
    clicks=$((clicks + 1))
    if [[ "$step" != *" => stays" ]]; then
        click_draws "$button" "$drawing" "$what"
        continue
    fi
    click "$button"
    deadline=$((SECONDS + 20))
    until [ "$(differing_pixels "$drawing")" = 0 ]; do
        locate
        [ "$frame_x $frame_y" = "$was_x $was_y" ] ||
            fail "$where: moved from $was_x, $was_y while within reach"
        [ "$SECONDS" -lt "$deadline" ] || fail "$where: $what: the area does not show the drawing"
        sleep 0.05
    done
    locate
    [ "$frame_x $frame_y" = "$was_x $was_y" ] ||
        fail "$where: moved from $was_x, $was_y while within reach"
done
echo "placement_test: passed"
