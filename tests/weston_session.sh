#!/usr/bin/env bash
# Sourced by the tests that run the program as a Wayland client, after screen_checks.sh and their
# skip function, with $program set: starts weston and gives the view of our window, and pointer
# moves that weston has followed. The program starts through the command in the launch array,
# if a test sets one.
# weston's headless back end has no seat, so nothing could press a button or the close button
# there; its X11 back end, on the X server in $DISPLAY (scripts/with-xvfb.sh starts one, larger
# than weston's output so that the pointer can leave the output and enter it), gets a seat whose
# pointer XTest moves. The program sees only Wayland.

command -v weston >/dev/null || skip "weston is not installed"

launch=()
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
    sleep 0.02
done
# weston's output is an X window; screen coordinates are the output's plus its origin.
read -r output_x output_y < <(xwininfo -name "Weston Compositor - screen0" |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')

# weston follows the X pointer by its relative moves from where it last entered the output. The
# pointer starts inside; it leaves and enters once, so that weston's pointer is where XTest's is,
# in a corner of the desktop away from any window, as weston draws it into the output.
xdotool mousemove 1500 1150
xdotool mousemove $((output_x + 20)) $((output_y + 1000))

# Our top-level view in the scene graph as "APP_ID X Y W H": the opaque region Qt gives the
# compositor is the client area, inside the title bar and border it draws itself. The view's
# line ends "... of APP_ID, 0xADDRESS):" up to weston 14 and "... of APP_ID'):" from weston 16 on;
# an app id is a reverse DNS name.
toplevel() {
    weston-debug scene-graph 2>/dev/null | awk '
        /top-level window .Form1. of / {
            found = 1
            match($0, / of [A-Za-z0-9._-]+/); id = substr($0, RSTART + 4, RLENGTH - 4)
            next
        }
        found && /\[opaque: / {
            gsub(/[^0-9 ]/, " "); split($0, n, " +")
            print id, n[2], n[3], n[4] - n[2], n[5] - n[3]; exit
        }
        found && /View / {exit}'
}

# Starts the program and waits for its window: sets app_pid, id, width and height, and client_x
# and client_y, the client area's top-left screen pixel.
start_on_weston() {
    local view="" deadline=$((SECONDS + 30))
    env -u DISPLAY QT_QPA_PLATFORM=wayland "${launch[@]}" "$program" >"$work/app.log" 2>&1 &
    app_pid=$!
    until view=$(toplevel) && [ -n "$view" ]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program exited before its window mapped"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window named Form1 mapped on weston"
        sleep 0.02
    done
    read -r id client_x client_y width height <<<"$view"
    client_x=$((client_x + output_x)) client_y=$((client_y + output_y))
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
        sleep 0.02
    done
    fail "weston's pointer did not follow XTest's to ($1, $2)"
}
# The pointer to (X, Y) in the client area.
client() { pointer_to $((client_x + $1)) $((client_y + $2)); }

# Clicks the close button, the rightmost of the title bar Qt draws above the client area, and
# waits for the program to end; fails if it does not, and if it ends with another status than 0.
# What the failure says starts with $1, if given.
close_on_weston() {
    local what=${1:+$1: }
    client $((width - 15)) -15
    xdotool click 1
    await_exit 10 || fail "${what}the program still runs 10 s after its close button was clicked$(hung_window)"
    [ "$status" -eq 0 ] || fail "${what}the program ended with exit status $status after its close button"
}
# What a failure says of the window of a program that did not end.
hung_window() {
    if [ -n "$(toplevel)" ]; then
        echo "; its window still shows"
    else
        echo "; its window is gone, so it hangs on its way out"
    fi
}
