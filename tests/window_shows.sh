#!/usr/bin/env bash
# Starts PROGRAM on $DISPLAY, waits for its main window, and checks the window's client size, that
# its window class is the StartupWMClass of the menu entry, by which docks and task bars match the
# window to the entry and its icon, and that the window carries our icon itself.
# usage: tests/window_shows.sh PROGRAM DESKTOP_FILE
set -euo pipefail
program=$1
desktop=$2

source "$(dirname "$0")/screen_checks.sh"

"$program" 2>"$work/app.log" &
app_pid=$!
find_window
kill -0 "$app_pid" 2>/dev/null || fail "the program exited"

read -r _ _ width height < <(window_geometry)
size=${width}x$height
echo "window $window: $size"
[ "$size" = "341x247" ] || fail "client size $size, expected 341x247"

wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || fail "$desktop has no StartupWMClass"
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*, "\(.*\)"$/\1/p')
[ "$class" = "$wm_class" ] || fail "window class \"$class\", the menu entry expects \"$wm_class\""

# _NET_WM_ICON = width, height, width * height ARGB pixels, and again for each size: ours comes
# in the sizes window managers show, 16 to 64. Ours has, in its largest size, the frame's flat
# blue at (32, 5) of 64; a generic icon does not.
icon_size="" icon_pixel="" icon_sizes=""
read -r icon_size icon_pixel icon_sizes < <(
    xprop -id "$window" -notype 32c _NET_WM_ICON | sed -n 's/^_NET_WM_ICON = //p' | tr ',' '\n' |
        awk '{v[NR] = $1}
             END {
                 for (i = 1; i < NR; i += 2 + v[i] * v[i + 1]) {
                     sizes = sizes (sizes ? "," : "") v[i] "x" v[i + 1]
                     if (v[i] > w) {w = v[i]; at = i}
                 }
                 if (w) printf "%dx%d %08x %s\n", w, v[at + 1], v[at + 2 + int(w * 10 / 128) * w + int(w / 2)], sizes
             }') || true
echo "window icon: ${icon_sizes:-none}, largest $icon_size $icon_pixel"
[ -n "$icon_size" ] || fail "the window has no _NET_WM_ICON"
[ "$icon_sizes" = 16x16,32x32,64x64 ] || fail "the window icon comes in sizes $icon_sizes"
[ "$icon_pixel" = ff3d6fb6 ] || fail "the window icon is not ours: pixel $icon_pixel, expected ff3d6fb6"
