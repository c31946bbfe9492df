#!/usr/bin/env bash
# Start-up at scale factors and on set-ups that used to stop the program without a word, or hold
# it without end: each case ends with a window whose client area is the 96-dpi one enlarged by
# the desktop's factor, or with one line and status 1. Prints what happened, the lines printed
# and the seconds to the window or to the exit; the times are reported, not checked, and the
# 20 s limit only keeps a broken run from hanging.
# usage: tests/start_up_cases_test.sh PROGRAM CASE   (one case, on a private X server of its own)
#        tests/start_up_cases_test.sh --list         (the cases, one a line)
set -uo pipefail

# --one PROGRAM ENV_ARGS..., inside the private X server: runs the commands in $set_up, starts the
# program with env's arguments and writes "OUTCOME SECONDS" to $result, OUTCOME one of window:WxH,
# exit:STATUS, memory (past 1 GB) or nothing, and what it printed to $errors.
if [ "${1:-}" = --one ]; then
    program=$2
    eval "${set_up:-}"
    exec 3>"$result"
    start=$EPOCHREALTIME
    env "${@:3}" "$program" 2>"$errors" </dev/null &
    pid=$!
    outcome=nothing
    while [ "$(echo "$EPOCHREALTIME - $start < 20" | bc)" = 1 ]; do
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
        sleep 0.02
    done
    seconds=$(echo "$EPOCHREALTIME - $start" | bc)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    printf '%s %.2f\n' "$outcome" "$seconds" >&3
    exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
fake_bus=$here/fake_bus.py
plain=window:341x247
without="does not answer; starting without accessibility for screen readers"
depth_8="cannot show the window: the display's colour depth of 8 bits is not supported; it needs 15 bits or more"
style_warning="QApplication: invalid style override 'none' passed, ignoring it."

# Each case: a function that calls check XVFB_OPTIONS EXPECTED_OUTCOME EXPECTED_LINE
# [VARIABLE=VALUE...], after starting the servers it needs.
# A factor at which the window would be longer on a side than any window can be: one line.
too_large() {
    echo "cannot show the window: at the scale factor $1 it would be $((341 * $1)) x $((247 * $1)) pixels, more than the 32767 a side of a window can have"
}
case_scale_1000() { check "" exit:1 "$(too_large 1000)" QT_SCALE_FACTOR=1000; }
case_scale_100() { check "" exit:1 "$(too_large 100)" QT_SCALE_FACTOR=100; }
case_scale_1e9() { check "" exit:1 "$(too_large 32767)" QT_SCALE_FACTOR=1e9; }
case_scale_inf() { check "" exit:1 "$(too_large 32767)" QT_SCALE_FACTOR=inf; }
case_scale_4_wider_than_screen() { check "" window:1364x988 "" QT_SCALE_FACTOR=4; }
case_scale_nan() { check "" $plain "" QT_SCALE_FACTOR=nan; }
case_xft_dpi_10000() {
    check "--dpi 10000" exit:1 "cannot show the window: at the scale factor 104.167 it would be 35521 x 25729 pixels, more than the 32767 a side of a window can have"
}
case_screen_factors_garbage() {
    check "" exit:1 "$(too_large 32767)" "QT_SCREEN_SCALE_FACTORS=x;-5;;1e9"
}
case_screen_factor_1_5() { check "" window:512x371 "" QT_SCREEN_SCALE_FACTORS=1.5; }
case_screen_factor_1_5_rounding_round() {
    check "" window:512x371 "" QT_SCREEN_SCALE_FACTORS=1.5 QT_SCALE_FACTOR_ROUNDING_POLICY=Round
}
case_xft_dpi_144_rounding_round() {
    check "--dpi 144" window:512x371 "" QT_SCALE_FACTOR_ROUNDING_POLICY=Round
}
case_no_such_plugin() {
    check "" exit:1 'cannot start: Could not find the Qt platform plugin "nosuchplugin" in ""' \
        QT_QPA_PLATFORM=nosuchplugin QT_SCALE_FACTOR_ROUNDING_POLICY=bogus
}
case_depth_8() { check "--depth 8" exit:1 "$depth_8"; }
# No screen at all, whatever the platform plugin: one line, no abort.
case_linuxfb_without_frame_buffer() {
    check "" exit:1 "cannot show the window: the platform plugin linuxfb found no screen" \
        QT_QPA_PLATFORM=linuxfb:fb=/dev/null
}
# What Qt said while it started is printed once, before the program's line.
case_too_large_with_qt_warning() {
    held=$style_warning check "--screen 640x480" exit:1 "$(too_large 1000)" \
        QT_SCALE_FACTOR=1000 QT_STYLE_OVERRIDE=none
}
case_depth_8_with_qt_warning() {
    held=$style_warning check "--depth 8" exit:1 "$depth_8" QT_STYLE_OVERRIDE=none
}

# Buses that do not register within the deadline: a window without them, and a line.
# A session bus of fake_bus.py's KIND, which never registers the program.
fake_session_bus() {
    serve "$1" python3 "$fake_bus" "$1" "$work/$1"
    check "" $plain "the session bus at ${!1} $without" DBUS_SESSION_BUS_ADDRESS="${!1}"
}
case_session_bus_silent() { fake_session_bus silent; }
case_session_bus_silent_second_in_list() {
    serve silent python3 "$fake_bus" silent "$work/silent"
    check "" $plain "the session bus at unix:path=/nonexistent;$silent $without" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent;$silent"
}
case_session_bus_silent_tcp() {
    serve silent python3 "$fake_bus" silent tcp
    check "" $plain "the session bus at $silent $without" DBUS_SESSION_BUS_ADDRESS="$silent"
}
case_session_bus_unixexec_silent() {
    # A bus program that never speaks, and ends once the connection closes.
    local address="unixexec:path=/bin/sh,argv1=-c,argv2=exec%20cat%3e/dev/null"
    check "" $plain "the session bus at $address $without" DBUS_SESSION_BUS_ADDRESS="$address"
}
case_session_bus_http() { fake_session_bus http; }
case_session_bus_random_bytes() { fake_session_bus random; }
case_session_bus_queue_full() { fake_session_bus full; }
case_session_bus_silent_after_handshake() { fake_session_bus handshake; }
case_accessibility_bus_silent_with_session() {
    serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
    serve silent python3 "$fake_bus" silent "$work/silent"
    check "" $plain "the accessibility bus at $silent $without" \
        DBUS_SESSION_BUS_ADDRESS="$real_bus" AT_SPI_BUS_ADDRESS="$silent"
}
case_accessibility_bus_silent_without_session() {
    serve silent python3 "$fake_bus" silent "$work/silent"
    check "" $plain "the accessibility bus at $silent $without" AT_SPI_BUS_ADDRESS="$silent"
}
case_session_bus_answers() {
    serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
    check "" $plain "" DBUS_SESSION_BUS_ADDRESS="$real_bus"
}
# A bus that answers late but within the deadline is asked twice: by the program, then by Qt.
case_session_bus_answers_in_2_5_s() {
    serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
    serve slow python3 "$fake_bus" slow "$work/slow" "$work/real"
    check "" $plain "" DBUS_SESSION_BUS_ADDRESS="$slow"
    local connections=0
    read -r connections <"$work/slow.count"
    echo "  connections to it: $connections"
    [ "$connections" = 2 ] || { echo "  expected two connections" >&2; failed=1; }
}

# at-spi's launcher of the accessibility bus on the session bus: running, and stopped.
case_accessibility_launcher_answers() {
    start_launcher
    check "" $plain "" DBUS_SESSION_BUS_ADDRESS="$real_bus"
}
case_accessibility_launcher_stopped() {
    start_launcher
    kill -STOP "${servers[-1]}"
    check "" $plain "the accessibility bus's launcher on the session bus at $real_bus $without" \
        DBUS_SESSION_BUS_ADDRESS="$real_bus"
    kill -CONT "${servers[-1]}"
}
# What at-spi's launcher names on the X display's root window, where Qt connects once it has a
# session bus.
case_accessibility_bus_silent_on_x_root() {
    serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
    serve silent python3 "$fake_bus" silent "$work/silent"
    set_up="xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS '$silent'" \
        check "" $plain "the accessibility bus at $silent $without" DBUS_SESSION_BUS_ADDRESS="$real_bus"
}
# The input method: Qt's ibus plugin, its bus file naming a bus that never answers. Qt connects to
# it only once a text field takes the focus, and the program has none.
case_input_method_ibus_silent() {
    serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
    serve silent python3 "$fake_bus" silent "$work/silent"
    local id
    id=$(cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id 2>/dev/null)
    mkdir -p "$work/config/ibus/bus"
    set_up="printf 'IBUS_ADDRESS=%s\nIBUS_DAEMON_PID=%s\n' '$silent' \$\$ >'$work/config/ibus/bus/$id-unix-'\${DISPLAY#:}" \
        check "" $plain "" DBUS_SESSION_BUS_ADDRESS="$real_bus" QT_IM_MODULE=ibus \
        XDG_CONFIG_HOME="$work/config"
}

# The X server itself, accepting and never answering (a stopped one, say): one line, in time.
case_x_server_silent() {
    local number
    for number in $(seq $((5000 + $$ % 900)) 5999); do [ -e "/tmp/.X11-unix/X$number" ] || break; done
    mkdir -p /tmp/.X11-unix
    created+=("/tmp/.X11-unix/X$number")
    serve x11 python3 "$fake_bus" silent "/tmp/.X11-unix/X$number"
    check "" exit:1 "cannot open a window: the display did not answer within 10 s (DISPLAY=:$number)" \
        DISPLAY=":$number"
}

# A session manager: the program keeps nothing between runs and never connects to one.
case_session_manager_silent() {
    serve silent python3 "$fake_bus" silent "$work/ice"
    check "" $plain "" SESSION_MANAGER="local/$(hostname):$work/ice"
}
case_session_manager_two_addresses_silent() {
    serve silent python3 "$fake_bus" silent "$work/ice"
    check "" $plain "" SESSION_MANAGER="local/$(hostname):$work/ice,unix/$(hostname):$work/ice"
}
case_session_manager_tcp_refusing() {
    check "" $plain "" SESSION_MANAGER="tcp/127.0.0.1:1"
}

if [ "${1:-}" = --list ]; then
    declare -F | sed -n 's/^declare -f case_//p'
    exit 0
fi
[ $# -eq 2 ] && declare -F "case_$2" >/dev/null || {
    echo "usage: $0 PROGRAM CASE, or $0 --list" >&2
    exit 2
}
program=$1 name=$2
with_xvfb=$here/../scripts/with-xvfb.sh
work=$(mktemp -d)
servers=() created=()
cleanup() {
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work" "${created[@]}"
}
trap cleanup EXIT

# serve NAME COMMAND...: starts a bus server that prints its address once it listens, and sets
# the variable NAME to that address.
serve() {
    local variable=$1 address=""
    shift
    "$@" >"$work/$variable.address" 2>"$work/$variable.log" &
    servers+=($!)
    for _ in $(seq 500); do
        read -r address 2>/dev/null <"$work/$variable.address" && break
        sleep 0.02
    done
    [ -n "$address" ] || {
        echo "the bus server $variable did not start:" >&2
        cat "$work/$variable.log" >&2
        exit 1
    }
    printf -v "$variable" '%s' "$address"
}

# A session bus with at-spi's launcher on it, once the launcher has taken its name.
start_launcher() {
    serve real_bus dbus-daemon --session --nofork --address="unix:path=$work/real" --print-address
    # Its bus's socket in a runtime folder of its own, apart from the other cases' launchers.
    mkdir -m 700 "$work/runtime"
    DBUS_SESSION_BUS_ADDRESS=$real_bus XDG_RUNTIME_DIR=$work/runtime \
        /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
    servers+=($!)
    for _ in $(seq 500); do
        dbus-send --bus="$real_bus" --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true && return
        sleep 0.02
    done
    echo "at-spi's launcher did not start:" >&2
    cat "$work/launcher.log" >&2
    exit 1
}

failed=0
# check XVFB_OPTIONS EXPECTED_OUTCOME EXPECTED_LINE [VARIABLE=VALUE...]
# EXPECTED_LINE is the one line printed, after "kreslenie: ", or "" for none; $held, when set, is
# a line of a message Qt prints as it starts, which must come once, before that line.
check() {
    local options=$1 expected=$2 line=$3
    shift 3
    # shellcheck disable=SC2086 # the options are words
    result=$work/result errors=$work/errors "$with_xvfb" $options "$0" --one "$program" \
        -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS -u SESSION_MANAGER "$@" \
        2>"$work/xvfb.log"
    local outcome seconds lines
    read -r outcome seconds <"$work/result" || outcome="no result"
    lines=$(wc -l <"$work/errors")
    printf '%-44s %-16s %-6s %s\n' "case" "outcome" "lines" "seconds"
    printf '%-44s %-16s %-6s %s\n' "$name" "$outcome" "$lines" "$seconds"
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

"case_$name"
exit "$failed"
