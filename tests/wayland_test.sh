#!/usr/bin/env bash
# Runs the built program as a Wayland client of weston and drives it with real pointer input.
# weston's headless back end has no seat, so nothing could press a button or the close button
# there; its X11 back end, on the X server in $DISPLAY (scripts/with-xvfb.sh starts one, larger
# than weston's output so that the pointer can leave the output and enter it), gets a seat whose
# pointer XTest moves. The program sees only Wayland. Checks: the window maps with its app id
# and client size and the program prints nothing, a button and a freehand stroke draw what they
# should, and the close button of the title bar ends the program with exit status 0.
# usage: tests/wayland_test.sh PROGRAM APP_ID RASTER_REPLAY REFERENCE_DIR OUT_DIR
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 PROGRAM APP_ID RASTER_REPLAY REFERENCE_DIR OUT_DIR" >&2; exit 2; }
program=$1 app_id=$2 replay=$3 reference=$4 out=$5/wayland

source "$(dirname "$0")/screen_checks.sh"
k=1

skip() { echo "wayland_test: skipped: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed"

export WAYLAND_DISPLAY=wayland-test
unset XDG_SESSION_TYPE

# --debug lets weston-debug read the scene graph, where the window's place, size and app id are.
weston --backend=x11-backend.so --use-pixman --no-config --debug --socket="$WAYLAND_DISPLAY" \
    --width=1280 --height=1024 --log="$work/weston.log" 2>"$work/weston.err" &
weston_pid=$!
helper_pids+=("$weston_pid")
# The deadlines below only keep a broken run from hanging; a passing run meets them at once.
deadline=$((SECONDS + 30))
until weston-debug --list >/dev/null 2>&1; do
    kill -0 "$weston_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] ||
        skip "weston cannot start here: $(tail -q -n 5 "$work/weston.log" "$work/weston.err" 2>/dev/null)"
    sleep 0.1
done
# weston's output is an X window; screen coordinates are the output's plus its origin.
read -r output_x output_y < <(xwininfo -name "Weston Compositor - screen0" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')

env -u DISPLAY QT_QPA_PLATFORM=wayland "$program" >"$work/app.log" 2>&1 &
app_pid=$!

# Our top-level view in the scene graph as "APP_ID X Y W H": the opaque region Qt gives the
# compositor is the client area, inside the title bar and border it draws itself.
toplevel() {
    weston-debug scene-graph 2>/dev/null | awk '
        /top-level window .Form1. of / {
            found = 1
            id = $0; sub(/.* of /, "", id); sub(/, 0x[0-9a-f]+\):$/, "", id)
            next
        }
        found && /\[opaque: / {
            gsub(/[^0-9 ]/, " "); split($0, n, " +")
            print id, n[2], n[3], n[4] - n[2], n[5] - n[3]; exit
        }
        found && /View / {exit}'
}
view=""
deadline=$((SECONDS + 30))
until view=$(toplevel) && [ -n "$view" ]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited before its window mapped"
    [ "$SECONDS" -lt "$deadline" ] || fail "no window named Form1 mapped on weston"
    sleep 0.1
done
read -r id client_x client_y width height <<<"$view"
echo "wayland_test: app id $id, client area at ($client_x, $client_y) in weston's output, $width x $height"
[ "$id" = "$app_id" ] || fail "app id \"$id\", the menu entry is $app_id"
[ "$width x $height" = "341 x 247" ] || fail "client size $width x $height, expected 341 x 247"
client_x=$((client_x + output_x)) client_y=$((client_y + output_y))
area_x=$((client_x + 8)) area_y=$((client_y + 16))

expect_ops() {
    cat >"$work/expected.ops"
    "$replay" "$work/expected.ops" "$work/expected.png" || fail "cannot replay the expected drawing"
    wait_for_area "$work/expected.png" "$1"
}
# weston's pointer as the place of the cursor it draws, "X0 Y0 X1 Y1" in its output; nothing
# while no cursor shows, as after the pointer entered a surface whose client has not set one.
cursor_view() {
    weston-debug scene-graph 2>/dev/null | awk '
        /role wl_pointer-cursor/ {found = 1; next}
        found && /position:/ {
            while (match($0, /-?[0-9]+/)) {
                n[++count] = substr($0, RSTART, RLENGTH); $0 = substr($0, RSTART + RLENGTH)
            }
            print n[1], n[2], n[3], n[4]; exit
        }'
}
# Moves the pointer to the screen's (X, Y) and waits until weston's cursor covers it. weston's X11
# back end follows XTest's pointer late on a busy machine, and a press given before it does is
# lost or lands where the pointer was; a client's cursor shows only once the client has seen the
# pointer enter, so the wait covers that too.
pointer_to() {
    local x=$(($1 - output_x)) y=$(($2 - output_y)) x0 y0 x1 y1 deadline=$((SECONDS + 10))
    xdotool mousemove "$1" "$2"
    while [ "$SECONDS" -lt "$deadline" ]; do
        read -r x0 y0 x1 y1 < <(cursor_view) || true
        [ -n "${y1:-}" ] && [ "$x0" -le "$x" ] && [ "$x" -lt "$x1" ] && [ "$y0" -le "$y" ] &&
            [ "$y" -lt "$y1" ] && return 0
        sleep 0.05
    done
    fail "weston's pointer did not follow XTest's to ($1, $2)"
}
client() { pointer_to $((client_x + $1)) $((client_y + $2)); }
area() { pointer_to $((area_x + $1)) $((area_y + $2)); }

# weston follows the X pointer by its relative moves from where it last entered the output. The
# pointer starts inside; it leaves and enters once, so that weston's pointer is where XTest's is,
# in a corner of the desktop away from the window, as weston draws it into the output.
xdotool mousemove 1500 1150
xdotool mousemove $((output_x + 20)) $((output_y + 1000))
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

# The close button is the rightmost of the title bar Qt draws above the client area. On a loaded
# machine a click has gone unanswered once with weston's pointer already on the button; it is
# given again, a few times at most, and only while the program runs.
client $((width - 15)) -15
for _ in 1 2 3; do
    xdotool click 1
    deadline=$((SECONDS + 10))
    while kill -0 "$app_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
    kill -0 "$app_pid" 2>/dev/null || break
done
kill -0 "$app_pid" 2>/dev/null && fail "the program still runs after its close button was clicked"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit status $status after its close button"
[ ! -s "$work/app.log" ] || fail "the program printed something on Wayland"
echo "wayland_test: passed"
