#!/usr/bin/env bash
# Takes the README's screenshot: starts the program under a private Xvfb, presses a few buttons,
# draws a freehand line and saves the window as a PNG.
# usage: scripts/screenshot.sh [PROGRAM [OUTPUT]]   (defaults: build/kreslenie docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/kreslenie}")
output=$(realpath -m "${2:-docs/screenshot.png}")
[ -x "$program" ] || { echo "screenshot: no program at $program (build it first)" >&2; exit 1; }
mkdir -p "$(dirname "$output")"

if [ -z "${KRESLENIE_SCREENSHOT_DISPLAY:-}" ]; then
    exec env KRESLENIE_SCREENSHOT_DISPLAY=1 scripts/with-xvfb.sh "$0" "$program" "$output"
fi

source tests/screen_checks.sh
"$program" 2>"$work/app.log" &
app_pid=$!
find_window

# The drawing area at (8, 16), 220 x 220, in the window; the buttons in a column at x = 240.
area() { import -window "$window" -crop 220x220+8+16 rgb:- | md5sum; }
# Waits, a bounded number of times, until the drawing area shows something new and holds still.
settle() {
    local before=$1 now previous=""
    for _ in $(seq 100); do
        now=$(area)
        [ "$now" != "$before" ] && [ "$now" = "$previous" ] && return 0
        previous=$now
        sleep 0.1
    done
    echo "screenshot: the drawing area did not change" >&2
    exit 1
}
press() {
    local row=$1 before
    before=$(area)
    xdotool mousemove --window "$window" 277 $((28 + 24 * row)) click 1
    settle "$before"
}

# A freehand line; one segment at a time, as the X server would merge quick moves into one.
stroke() {
    xdotool mousemove --window "$window" "$1" "$2" mousedown 1
    shift 2
    while [ $# -ge 2 ]; do
        local before
        before=$(area)
        xdotool mousemove --window "$window" "$1" "$2"
        settle "$before"
        shift 2
    done
    xdotool mouseup 1
}

press 5      # Terc
press 3      # pyramida
press 4      # Snehuliak
stroke 30 200  60 170  90 205  130 175  170 210

import -window "$window" "$output"
echo "screenshot: $output"
