#!/usr/bin/env bash
# Start-up at scale factors and on set-ups that used to stop the program without a word: each
# case ends with a window whose client area is the 96-dpi one enlarged by the desktop's factor, or
# by the largest whole factor that fits the 1280 x 1024 screen where that one does not, or with one
# line and status 1. Prints per case what happened, the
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
servers=()
cleanup() {
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    # What libdbus started for unixexec: outlives the program, reparented.
    [ -f "$work/sleepers" ] && while read -r pid; do kill "$pid" 2>/dev/null; done <"$work/sleepers"
    rm -rf "$work"
}
trap cleanup EXIT

# serve NAME COMMAND...: starts a bus server that prints its address once it listens, and sets
# the variable NAME to that address.
serve() {
    local name=$1 address=""
    shift
    "$@" >"$work/$name.address" 2>"$work/$name.log" &
    servers+=($!)
    for _ in $(seq 200); do
        read -r address <"$work/$name.address" 2>/dev/null && break
        sleep 0.05
    done
    [ -n "$address" ] || { echo "the bus server $name did not start:" >&2; cat "$work/$name.log" >&2; exit 1; }
    printf -v "$name" '%s' "$address"
}
fake_bus=$here/fake_bus.py
serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
serve silent python3 "$fake_bus" silent "$work/silent"
serve silent_tcp python3 "$fake_bus" silent tcp
serve http python3 "$fake_bus" http "$work/http"
serve random_bytes python3 "$fake_bus" random "$work/random"
serve full python3 "$fake_bus" full "$work/full"
serve handshake python3 "$fake_bus" handshake "$work/handshake"
serve slow python3 "$fake_bus" slow "$work/slow" "$work/real"
# A bus program that never speaks, noting its process so that it can be stopped.
printf '#!/bin/sh\necho $$ >>"%s/sleepers"\nexec sleep "$@"\n' "$work" >"$work/sleep"
chmod +x "$work/sleep"

failed=0
printf '%-52s %-16s %-6s %s\n' "case" "outcome" "lines" "seconds"
# check NAME XVFB_OPTIONS EXPECTED_OUTCOME EXPECTED_LINE [VARIABLE=VALUE...]
# EXPECTED_LINE is the one line printed, after "kreslenie: ", or "" for none; $held, when set, is
# a line of a message Qt prints as it starts, which must come once, before that line.
check() {
    local name=$1 options=$2 expected=$3 line=$4
    shift 4
    # shellcheck disable=SC2086 # the options are words
    result=$work/result errors=$work/errors "$with_xvfb" $options "$0" --one "$program" \
        -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS "$@" 2>"$work/xvfb.log"
    local outcome seconds lines
    read -r outcome seconds <"$work/result" || outcome="no result"
    lines=$(wc -l <"$work/errors")
    printf '%-52s %-16s %-6s %s\n' "$name" "$outcome" "$lines" "$seconds"
    if [ "$outcome" != "$expected" ]; then
        echo "  expected $expected" >&2
        failed=1
    fi
    local problem=""
    if [ -n "${held:-}" ]; then
        # Qt's message, once and before the program's own line; no line twice.
        [ "$(grep -Fxc "$held" "$work/errors")" = 1 ] || problem="Qt's line once: $held"
        [ -z "$(sort "$work/errors" | uniq -d)" ] || problem="no line twice"
        if [ -n "$line" ] && [ "$(tail -n 1 "$work/errors")" != "kreslenie: $line" ]; then
            problem="last: kreslenie: $line"
        fi
    elif [ -z "$line" ]; then
        [ "$lines" -eq 0 ] || problem="no lines"
    elif [ "$lines" -ne 1 ] || ! grep -Fxq "kreslenie: $line" "$work/errors"; then
        problem="one line: kreslenie: $line"
    fi
    if [ -n "$problem" ]; then
        echo "  expected $problem; printed:" >&2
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
check "QT_SCREEN_SCALE_FACTORS=1.5" "" window:512x371 "" QT_SCREEN_SCALE_FACTORS=1.5
check "QT_SCREEN_SCALE_FACTORS=1.5, rounding Round" "" window:512x371 "" \
    QT_SCREEN_SCALE_FACTORS=1.5 QT_SCALE_FACTOR_ROUNDING_POLICY=Round
check "Xft.dpi 144, rounding Round" "--dpi 144" window:512x371 "" \
    QT_SCALE_FACTOR_ROUNDING_POLICY=Round
check "no such platform plugin, rounding bogus" "" exit:1 \
    'cannot start: Could not find the Qt platform plugin "nosuchplugin" in ""' \
    QT_QPA_PLATFORM=nosuchplugin QT_SCALE_FACTOR_ROUNDING_POLICY=bogus
check "8-bit display" "--depth 8" exit:1 \
    "cannot show the window: the display's colour depth of 8 bits is not supported; it needs 15 bits or more"

# Buses that do not register within the deadline: a window without them, and a line.
without="does not answer; starting without accessibility for screen readers"
check "session bus that never answers" "" window:341x247 "the session bus at $silent $without" \
    DBUS_SESSION_BUS_ADDRESS="$silent"
check "session bus that never answers, second in a list" "" window:341x247 \
    "the session bus at unix:path=/nonexistent;$silent $without" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent;$silent"
check "session bus that never answers, over tcp:" "" window:341x247 \
    "the session bus at $silent_tcp $without" DBUS_SESSION_BUS_ADDRESS="$silent_tcp"
check "session bus unixexec: of a program that never speaks" "" window:341x247 \
    "the session bus at unixexec:path=$work/sleep,argv1=1000 $without" \
    DBUS_SESSION_BUS_ADDRESS="unixexec:path=$work/sleep,argv1=1000"
check "session bus that answers HTTP/1.0 400" "" window:341x247 \
    "the session bus at $http $without" DBUS_SESSION_BUS_ADDRESS="$http"
check "session bus that answers random bytes" "" window:341x247 \
    "the session bus at $random_bytes $without" DBUS_SESSION_BUS_ADDRESS="$random_bytes"
check "session bus whose listen queue is full" "" window:341x247 \
    "the session bus at $full $without" DBUS_SESSION_BUS_ADDRESS="$full"
check "session bus silent after the handshake" "" window:341x247 \
    "the session bus at $handshake $without" DBUS_SESSION_BUS_ADDRESS="$handshake"
check "accessibility bus that never answers, session bus" "" window:341x247 \
    "the accessibility bus at $silent $without" \
    DBUS_SESSION_BUS_ADDRESS="$real_bus" AT_SPI_BUS_ADDRESS="$silent"
check "accessibility bus that never answers, no session" "" window:341x247 \
    "the accessibility bus at $silent $without" AT_SPI_BUS_ADDRESS="$silent"
check "session bus that answers (dbus-daemon)" "" window:341x247 "" \
    DBUS_SESSION_BUS_ADDRESS="$real_bus"
# A bus that answers late but within the deadline is asked once: Qt takes the connection asked.
check "session bus that answers in 2.5 s" "" window:341x247 "" DBUS_SESSION_BUS_ADDRESS="$slow"
read -r connections <"$work/slow.count" || connections=0
echo "  connections to it: $connections"
[ "$connections" = 1 ] || { echo "  expected one connection" >&2; failed=1; }

# No screen at all, whatever the platform plugin: one line, no abort.
check "linuxfb without a frame buffer" "" exit:1 \
    "cannot show the window: the platform plugin linuxfb found no screen" \
    QT_QPA_PLATFORM=linuxfb:fb=/dev/null

# What Qt said while it started is printed once, whether the program restarts Qt or ends.
held="QApplication: invalid style override 'none' passed, ignoring it." \
    check "restart on 640 x 480, a warning of Qt's" "--screen 640x480" window:341x247 "" \
    QT_SCALE_FACTOR=1000 QT_STYLE_OVERRIDE=none
held="QApplication: invalid style override 'none' passed, ignoring it." \
    check "8-bit display, a warning of Qt's" "--depth 8" exit:1 \
    "cannot show the window: the display's colour depth of 8 bits is not supported; it needs 15 bits or more" \
    QT_STYLE_OVERRIDE=none
exit "$failed"
