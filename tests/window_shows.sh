#!/usr/bin/env bash
# Starts PROGRAM on $DISPLAY, waits for its main window, and checks the window's client size and
# that its window class is the StartupWMClass of the menu entry, by which docks and task bars
# match the window to the entry and its icon.
# usage: tests/window_shows.sh PROGRAM DESKTOP_FILE
set -euo pipefail
program=$1
desktop=$2
fail() { echo "window_shows: $*" >&2; exit 1; }

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT

# The timeout only keeps a broken start from hanging the test run; it asserts nothing.
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
    fail "no visible window named Form1"
kill -0 "$pid" 2>/dev/null || fail "the program exited"

size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
echo "window $window: $size"
[ "$size" = "341x247" ] || fail "client size $size, expected 341x247"

wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "$desktop has no StartupWMClass"
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
[ "$class" = "$wm_class" ] || fail "window class \"$class\", the menu entry expects \"$wm_class\""
