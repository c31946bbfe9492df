#!/usr/bin/env bash
# When the program cannot start it says why in one line and exits with status 1, without a core
# dump: the display line, naming the display tried, only when a connection to a display failed;
# Qt's own reason otherwise.
# usage: tests/start_up_messages_test.sh PROGRAM XCB_PLATFORM_PLUGIN
set -uo pipefail
program=$1 xcb_plugin=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || { kill "$xvfb_pid"; wait "$xvfb_pid"; } 2>/dev/null; rm -rf "$work"' EXIT
failed=0

# A plugin directory with the X11 platform alone, as on a machine without qt6-wayland: qt.conf
# beside a copy of the program is the one way to take Qt's own plugin directory out of the search.
mkdir -p "$work/plugins/platforms" "$work/runtime"
chmod 700 "$work/runtime"
ln -s "$xcb_plugin" "$work/plugins/platforms/"
cp "$program" "$work/kreslenie-without-wayland"
printf '[Paths]\nPlugins = %s\n' "$work/plugins" >"$work/qt.conf"

# check CASE EXPECTED_LINE_PATTERN [ENV_ARGS...] COMMAND...
# With $before set, the line may follow that many lines of another's (libxcb writes an X server's
# refusal itself).
check() {
    local case=$1 pattern=$2
    shift 2
    # A session always has XDG_RUNTIME_DIR; without it libwayland prints a line of its own.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$work/runtime" "$@" 2>"$work/errors" </dev/null
    local status=$?
    if [ "$status" -ne 1 ]; then
        echo "start_up_messages_test ($case): exit status $status, expected 1" >&2
        cat "$work/errors" >&2
        failed=1
    elif [ "$(grep -c . "$work/errors")" -gt $((${before:-0} + 1)) ] ||
        ! tail -n 1 "$work/errors" | grep -Eq "^kreslenie: $pattern\$" ||
        [ "$(grep -c '^kreslenie:' "$work/errors")" -ne 1 ]; then
        echo "start_up_messages_test ($case): expected one line 'kreslenie: $pattern', got:" >&2
        cat "$work/errors" >&2
        failed=1
    fi
}

session='start it in a graphical session or set'
running='to a display that is running'
check "no display variables" \
    "cannot open a window: DISPLAY is not set; $session DISPLAY" \
    "$program"
check "X11 asked for by name" \
    "cannot open a window: DISPLAY is not set; $session DISPLAY" \
    QT_QPA_PLATFORM=xcb "$program"
check "no X server at DISPLAY" \
    "cannot open a window on X11 display :65001; $session DISPLAY $running" \
    DISPLAY=:65001 "$program"
check "no Wayland compositor at WAYLAND_DISPLAY" \
    "cannot open a window on Wayland display nosuch; $session WAYLAND_DISPLAY $running" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=nosuch "$program"
check "neither Wayland nor X11 answers" \
    "cannot open a window on Wayland display nosuch or X11 display :65001; $session WAYLAND_DISPLAY or DISPLAY $running" \
    "QT_QPA_PLATFORM=wayland;xcb" WAYLAND_DISPLAY=nosuch DISPLAY=:65001 "$program"
check "no such platform plugin, DISPLAY set" \
    'cannot start: Could not find the Qt platform plugin "nosuchplugin" in ""' \
    QT_QPA_PLATFORM=nosuchplugin DISPLAY=:0 "$program"
check "Wayland plugin missing, X server running" \
    'cannot start: Could not find the Qt platform plugin "wayland" in ""' \
    "$here/../scripts/with-xvfb.sh" env QT_QPA_PLATFORM=wayland "$work/kreslenie-without-wayland"

# An X server that runs and refuses the program: its own line names the refusal.
cookie() { od -An -tx1 -N16 /dev/urandom | tr -d ' \n'; }
touch "$work/server.auth" "$work/wrong.auth" "$work/other.auth"
xauth -q -f "$work/server.auth" add :0 . "$(cookie)"
mkfifo "$work/display"
Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 30 number <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
xauth -q -f "$work/wrong.auth" add ":$number" . "$(cookie)"
xauth -q -f "$work/other.auth" add ":$((number + 1))" . "$(cookie)"
refused="cannot open a window on X11 display :$number: it refused the authorisation"
session="set XAUTHORITY to the file the display's session wrote"
before=2 check "X server refuses, no authority file" \
    "$refused: there is no X authority file $work/none; $session" \
    DISPLAY=":$number" XAUTHORITY="$work/none" "$program"
before=2 check "X server refuses, unreadable authority file" \
    "$refused: the X authority file $work cannot be read; $session" \
    DISPLAY=":$number" XAUTHORITY="$work" "$program"
before=2 check "X server refuses, no cookie for the display" \
    "$refused: the X authority file $work/other.auth holds no cookie for it; $session" \
    DISPLAY=":$number" XAUTHORITY="$work/other.auth" "$program"
before=1 check "X server refuses the cookie" \
    "$refused: the cookie for it in $work/wrong.auth is not the display's; $session" \
    DISPLAY=":$number" XAUTHORITY="$work/wrong.auth" "$program"
exit "$failed"
