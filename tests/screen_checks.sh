#!/usr/bin/env bash
# Sourced by the tests that run the program in a real window: a scratch folder, the processes
# to stop at the end, failing with the program's log, finding the window and its place, and
# comparing the drawing area on the screen with a PNG. Before comparing, the test sets area_x and
# area_y (the area's top-left screen pixel), k (screen pixels per surface pixel, whole or not) and
# out (where images of a failure go).
# Run as a command, `tests/screen_checks.sh window` prints "WINDOW X Y W H" (see below) and
# `tests/screen_checks.sh differing EXPECTED ACTUAL` what pixels_differing prints.

test_name=$(basename "$0" .sh)
work=$(mktemp -d)
app_pid=""
helper_pids=()  # started by the test, stopped after the program

stop_program() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    app_pid=""
}
cleanup() {
    stop_program
    local pid
    for pid in "${helper_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$test_name: $*" >&2
    [ -s "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}

# N logical pixels in screen pixels at the factor k, rounded as Qt rounds a size.
scaled() { awk -v n="$1" -v k="$k" 'BEGIN { printf "%d", int(n * k + 0.5) }'; }

grab_area() {
    local side
    side=$(scaled 220)
    import -window root -crop "${side}x$side+$area_x+$area_y" +repage "$1"
}

# How many pixels of PNG $2 differ from PNG $1; compare's message where it counts none (images of
# two sizes, say). compare prints the count alone up to ImageMagick 7.1.1, "COUNT (FRACTION)" since.
pixels_differing() {
    local answer count
    answer=$(compare -metric AE "$1" "$2" null: 2>&1 >/dev/null) || true
    count=$(awk 'NR == 1 && $1 ~ /^[0-9][0-9.]*([eE][+]?[0-9]+)?$/ { printf "%d", $1 }' <<<"$answer")
    echo "${count:-$answer}"
}

differing_pixels() {
    grab_area "$work/area.png"
    pixels_differing "$1" "$work/area.png"
}

# Polls the screen until the area shows the expected PNG; the program draws asynchronously.
# The deadline only keeps a broken run from hanging; a passing run meets it at once.
wait_for_area() {
    local expected=$1 what=$2 diff="" deadline=$((SECONDS + 20))
    while [ "$SECONDS" -lt "$deadline" ]; do
        diff=$(differing_pixels "$expected")
        [ "$diff" = 0 ] && return 0
        sleep 0.02
    done
    mkdir -p "$out"
    cp "$expected" "$out/expected.png"
    cp "$work/area.png" "$out/actual.png"
    compare "$expected" "$work/area.png" "$out/diff.png" 2>/dev/null || true
    import -window root "$out/screen.png"
    fail "$what: $diff pixels of the area differ from the expected drawing; images in $out"
}

# A PNG of the surface as the screen shows it: each screen pixel the surface pixel under its
# centre, so that at a fractional k the blocks are of the two nearest whole sizes.
enlarge() {
    convert "$1" -depth 8 ppm:- | "$(dirname "${BASH_SOURCE[0]}")/enlarge.py" "$(scaled 220)" |
        convert ppm:- "$2"
}

# Runs COMMAND [ARG...] every 20 ms until it succeeds; returns 1 if it has not within SECONDS.
# The deadline only keeps a broken run from hanging; a passing run meets it at once.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.02
    done
}

# As within 60 s, failing with WHAT where COMMAND has not succeeded.
wait_until() {
    local what=$1
    shift
    within 60 "$@" || fail "$what"
}

program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Waits up to SECONDS for the program to end and sets $status to its exit status; returns 1,
# the program still running, if it has not.
await_exit() {
    within "$1" program_ended || return 1
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
}

visible_window() {
    window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ]
}
# The program's main window once it shows, in $window; fails with $1 before the message if it
# does not.
find_window() { wait_until "${1:-}no visible window named Form1" visible_window; }

# The screen position and size of $window's client area, as "X Y W H".
window_geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# The frame a window manager put around WINDOW as "LEFT RIGHT TOP BOTTOM", "0 0 0 0" where
# nothing manages it.
frame_extents() {
    local extents
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    echo "${extents:-0 0 0 0}"
}

# For tests in other languages: the window and its client area, "WINDOW X Y W H".
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    case "${1:-}" in
        window)
            find_window
            echo "$window $(window_geometry)"
            ;;
        differing) pixels_differing "$2" "$3" ;;
        *)
            echo "usage: tests/screen_checks.sh window | differing EXPECTED ACTUAL" >&2
            exit 2
            ;;
    esac
fi
