#!/usr/bin/env bash
# Start-up at scale factors and on set-ups that used to stop the program without a word: each
# case ends with a window whose client area is the 96-dpi one enlarged by a whole factor that
# fits the 1280 x 1024 screen, or with one line and status 1. Prints per case what happened, the
# lines printed and the seconds to the window or to the exit; the times are reported, not
# checked, and the deadline only keeps a broken run from hanging.
# usage: tests/start_up_cases_test.sh PROGRAM
set -uo pipefail

# --one PROGRAM ENV_ARGS..., inside a private X server: starts the program with env's arguments
# and writes "OUTCOME SECONDS" to $result, OUTCOME one of window:WxH, exit:STATUS, memory (past
# 1 GB) or nothing, and what it printed to $errors.
if [ "${1:-}" = --one ]; then
    program=$2
    exec 3>"$result"
    start=$EPOCHREALTIME
    env "${@:3}" "$program" 2>"$errors" </dev/null &
    pid=$!
    outcome=nothing
    while [ "$(echo "$EPOCHREALTIME - $start < 40" | bc)" = 1 ]; do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            outcome=exit:$?
            break
        fi
        window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1)
        if [ -n "$window" ]; then
            outcome=window:$(xwininfo -id "$window" |
                awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}')
            break
        fi
        rss=$(ps -o rss= -p "$pid" 2>/dev/null || echo 0)
        [ "${rss:-0}" -gt 1048576 ] && { outcome=memory; break; }
        sleep 0.05
    done
    seconds=$(echo "$EPOCHREALTIME - $start" | bc)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf '%s %.2f\n' "$outcome" "$seconds" >&3
    exit 0
fi

[ $# -eq 1 ] || { echo "usage: $0 PROGRAM" >&2; exit 2; }
program=$1
here=$(cd "$(dirname "$0")" && pwd)
with_xvfb=$here/../scripts/with-xvfb.sh
work=$(mktemp -d)
bus_pid=""
cleanup() {
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A session bus that takes connections and never answers.
python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(16)
held = []
while True:
    held.append(server.accept()[0])
' "$work/bus" &
bus_pid=$!
for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.05; done

failed=0
printf '%-52s %-16s %-6s %s\n' "case" "outcome" "lines" "seconds"
# check NAME XVFB_OPTIONS EXPECTED_OUTCOME EXPECTED_LINE [VARIABLE=VALUE...]
# EXPECTED_LINE is the one line printed, after "kreslenie: ", or "" for none.
check() {
    local name=$1 options=$2 expected=$3 line=$4
    shift 4
    # shellcheck disable=SC2086 # the options are words
    result=$work/result errors=$work/errors "$with_xvfb" $options "$0" --one "$program" \
        -u DBUS_SESSION_BUS_ADDRESS "$@" 2>"$work/xvfb.log"
    local outcome seconds lines
    read -r outcome seconds <"$work/result" || outcome="no result"
    lines=$(wc -l <"$work/errors")
    printf '%-52s %-16s %-6s %s\n' "$name" "$outcome" "$lines" "$seconds"
    if [ "$outcome" != "$expected" ]; then
        echo "  expected $expected" >&2
        failed=1
    fi
    local lines_as_expected=1
    if [ -z "$line" ]; then
        [ "$lines" -eq 0 ] || lines_as_expected=0
    elif [ "$lines" -ne 1 ] || ! grep -Fxq "kreslenie: $line" "$work/errors"; then
        lines_as_expected=0
    fi
    if [ "$lines_as_expected" = 0 ]; then
        if [ -n "$line" ]; then
            echo "  expected one line: kreslenie: $line; printed:" >&2
        else
            echo "  expected no lines; printed:" >&2
        fi
        head -n 5 "$work/errors" | sed 's/^/    /' >&2
        failed=1
    fi
}

# On 1280 x 1024 the largest whole factor at which 341 x 247 and a frame fit is 3.
largest=window:1023x741
check "QT_SCALE_FACTOR=1000" "" $largest "" QT_SCALE_FACTOR=1000
check "QT_SCALE_FACTOR=100" "" $largest "" QT_SCALE_FACTOR=100
check "QT_SCALE_FACTOR=1e9" "" $largest "" QT_SCALE_FACTOR=1e9
check "QT_SCALE_FACTOR=inf" "" $largest "" QT_SCALE_FACTOR=inf
check "QT_SCALE_FACTOR=nan" "" window:341x247 "" QT_SCALE_FACTOR=nan
check "Xft.dpi 10000" "--dpi 10000" $largest ""
check "QT_SCREEN_SCALE_FACTORS='x;-5;;1e9'" "" $largest "" "QT_SCREEN_SCALE_FACTORS=x;-5;;1e9"
check "QT_SCREEN_SCALE_FACTORS=1.5" "" window:682x494 "" QT_SCREEN_SCALE_FACTORS=1.5
check "QT_SCREEN_SCALE_FACTORS=1.5, rounding PassThrough" "" window:682x494 "" \
    QT_SCREEN_SCALE_FACTORS=1.5 QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough
check "Xft.dpi 144, rounding PassThrough" "--dpi 144" window:682x494 "" \
    QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough
check "no such platform plugin, rounding bogus" "" exit:1 \
    'cannot start: Could not find the Qt platform plugin "nosuchplugin" in ""' \
    QT_QPA_PLATFORM=nosuchplugin QT_SCALE_FACTOR_ROUNDING_POLICY=bogus
check "8-bit display" "--depth 8" exit:1 \
    "cannot show the window: the display's colour depth of 8 bits is not supported; it needs 15 bits or more"
check "session bus that never answers" "" window:341x247 \
    "the session bus at $work/bus does not answer; starting without accessibility for screen readers" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
exit "$failed"
