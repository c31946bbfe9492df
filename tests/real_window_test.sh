#!/usr/bin/env bash
# Runs the built program on a private X server, drives it with real X input (XTest through
# xdotool) and compares the drawing area on the screen with rasters replayed from scripts.
# usage: tests/real_window_test.sh PROGRAM RASTER_REPLAY REFERENCE_DIR OUT_DIR
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 PROGRAM RASTER_REPLAY REFERENCE_DIR OUT_DIR" >&2; exit 2; }
program=$1 replay=$2 reference=$3 out=$4/real_window

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
    if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "real_window_test: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}

start_server() {
    # -displayfd lets the server pick a free display, so parallel runs never collide.
    mkfifo "$work/display"
    Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 \
        3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local display=""
    read -r -t 30 display <"$work/display" || true
    [ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$display"
    unset QT_QPA_PLATFORM QT_SCALE_FACTOR WAYLAND_DISPLAY XAUTHORITY
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Client origin and size of the window as "X Y W H".
geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# The expected area after the operations in $ops so far, as a PNG.
ops="size 220 220"
expect() { ops+=$'\n'"$*"; }
render() {
    printf '%s\n' "$ops" >"$work/expected.ops"
    "$replay" "$work/expected.ops" "$work/expected.png" || fail "cannot replay the expected drawing"
}

differing_pixels() {
    import -window root -crop "220x220+$area_x+$area_y" +repage "$work/area.png"
    compare -metric AE "$1" "$work/area.png" null: 2>&1 >/dev/null || true
}

# Polls the screen until the area shows the expected PNG; the program draws asynchronously.
# The deadline only keeps a broken run from hanging; a passing run meets it at once.
wait_for_area() {
    local expected=$1 what=$2 diff="" deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        diff=$(differing_pixels "$expected")
        [ "$diff" = 0 ] && return 0
        sleep 0.05
    done
    mkdir -p "$out"
    cp "$expected" "$out/expected.png"
    cp "$work/area.png" "$out/actual.png"
    compare "$expected" "$work/area.png" "$out/diff.png" 2>/dev/null || true
    fail "$what: $diff pixels of the area differ from the expected drawing; images in $out"
}
wait_for_expected() { render; wait_for_area "$work/expected.png" "$1"; }

# Surface coordinates to screen coordinates.
point() { echo "$((area_x + $1)) $((area_y + $2))"; }
move_to() { xdotool mousemove $(point "$1" "$2"); }
client() { xdotool mousemove $((client_x + $1)) $((client_y + $2)); }

start_server
"$program" 2>"$work/app.log" &
app_pid=$!
# The timeout only keeps a broken start from hanging the run.
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
    fail "no visible window named Form1"

read -r client_x client_y width height < <(geometry)
[ "$client_x $client_y" = "864 168" ] || fail "window at ($client_x, $client_y), expected (864, 168)"
[ "$width x $height" = "341 x 247" ] || fail "client size $width x $height, expected 341 x 247"
area_x=$((client_x + 8)) area_y=$((client_y + 16))

wait_for_expected "start-up"

# What a window manager does on mapping: give the window the keyboard.
xdotool windowfocus "$window"

# Keyboard: Button1 has the focus, six Tabs reach "Sachovnica", Space presses it.
xdotool key Tab Tab Tab Tab Tab Tab space
wait_for_area "$reference/fig_chessboard.png" "Tab to Sachovnica and Space"

# Mouse: "pyramida" draws on top in black, the colours the chessboard left.
client 277 100
xdotool click 1
wait_for_area "$reference/fig_chessboard_then_pyramid.png" "click on pyramida"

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

# Right drag over the form's background and out of the window, released there: the stroke
# stays open and goes on with the bare pointer; the moves and the release outside the area
# never reach it, though the X server hands them all to the window.
move_to 120 160
xdotool mousedown 3
move_to 200 160
expect "moveto 120 160"
expect "lineto 200 160"
wait_for_expected "right drag within the area"
move_to 226 160
move_to 400 160
xdotool mouseup 3
move_to 180 200
expect "lineto 180 200"
wait_for_expected "bare move after a right release outside"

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
timeout 10 xdotool windowsize --sync "$window" 120 90 || fail "the window did not shrink"
timeout 10 xdotool windowsize --sync "$window" 341 247 || fail "the window did not grow back"
wait_for_expected "shrunk and enlarged again"

kill -0 "$app_pid" 2>/dev/null || fail "the program exited"
echo "real_window_test: passed"
