#!/usr/bin/env bash
# Runs a command against a private Xvfb server on a free display, then stops the server.
# usage: scripts/with-xvfb.sh [--screen WxH] [--depth BITS] [--dpi DPI] [--wm openbox] COMMAND [ARG...]
#   --screen  the screen's size (default 1280x1024)
#   --depth   the screen's colour depth in bits (default 24)
#   --dpi     Xft.dpi in the server's resources, as a desktop's display settings set it
#   --wm      a window manager to run on the server before the command
set -euo pipefail
usage() { echo "usage: scripts/with-xvfb.sh [--screen WxH] [--depth BITS] [--dpi DPI] [--wm openbox] COMMAND [ARG...]" >&2; exit 2; }

screen=1280x1024 depth=24 dpi="" wm=""
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=${2:?}; shift 2 ;;
        --depth) depth=${2:?}; shift 2 ;;
        --dpi) dpi=${2:?}; shift 2 ;;
        --wm) wm=${2:?}; shift 2 ;;
        --) shift; break ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -ge 1 ] || usage

dir=$(mktemp -d)
xvfb_pid="" wm_pid=""
# Each step on its own line, none able to end the trap early under set -e: a process that is
# already gone, or a wait that returns the signal's status, still lets the rest be stopped.
stop() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$wm_pid"
    stop "$xvfb_pid"
    rm -rf "$dir"
}
trap cleanup EXIT

# -displayfd lets the server pick a free display itself, so parallel tests never collide.
mkfifo "$dir/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${screen}x$depth" 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
read -r -t 30 display <"$dir/display" || true
if [ -z "${display:-}" ]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$display"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI WAYLAND_DISPLAY XAUTHORITY
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

[ -z "$dpi" ] || echo "Xft.dpi: $dpi" | xrdb -nocpp -merge

if [ -n "$wm" ]; then
    case "$wm" in
        openbox) openbox --sm-disable >"$dir/wm.log" 2>&1 & wm_pid=$! ;;
        *) echo "with-xvfb: unknown window manager $wm" >&2; exit 2 ;;
    esac
    # A window manager announces itself on the root window once it manages the screen.
    for _ in $(seq 1500); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        kill -0 "$wm_pid" 2>/dev/null || { echo "with-xvfb: $wm exited:" >&2; cat "$dir/wm.log" >&2; exit 1; }
        sleep 0.02
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
        { echo "with-xvfb: $wm did not start" >&2; exit 1; }
fi

status=0
"$@" || status=$?
exit "$status"
