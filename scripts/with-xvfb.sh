#!/usr/bin/env bash
# Runs a command against a private Xvfb server on a free display, then stops the server.
# usage: scripts/with-xvfb.sh COMMAND [ARG...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: scripts/with-xvfb.sh COMMAND [ARG...]" >&2; exit 2; }

dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# -displayfd lets the server pick a free display itself, so parallel tests never collide.
mkfifo "$dir/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
read -r display <"$dir/display" || true
if [ -z "${display:-}" ]; then
    echo "with-xvfb: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$display"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR WAYLAND_DISPLAY XAUTHORITY
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
"$@" || status=$?
exit "$status"
