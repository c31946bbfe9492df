#!/usr/bin/env bash
# Starts PROGRAM on $DISPLAY, waits for its main window and checks the window's client size.
# usage: tests/window_shows.sh PROGRAM
set -euo pipefail
"$1" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT

# The timeout only keeps a broken start from hanging the test run; it asserts nothing.
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
    { echo "window_shows: no visible window named Form1" >&2; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "window_shows: the program exited" >&2; exit 1; }

size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
echo "window $window: $size"
[ "$size" = "341x247" ] || { echo "window_shows: client size $size, expected 341x247" >&2; exit 1; }
