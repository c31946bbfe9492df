#!/usr/bin/env bash
# Without a display the program says so in one line and exits with status 1, without a core dump:
# with neither DISPLAY nor WAYLAND_DISPLAY, with the X11 platform asked for by name, and with
# DISPLAY naming a display where no server runs.
# usage: tests/no_display_test.sh PROGRAM
set -uo pipefail
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
failed=0

# check EXPECTED_LINE_PATTERN ENV_ARGS...
check() {
    local pattern=$1
    shift
    local case=${*:-no display variables}
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$program" 2>"$errors" </dev/null
    local status=$?
    if [ "$status" -ne 1 ]; then
        echo "no_display_test ($case): exit status $status, expected 1" >&2
        cat "$errors" >&2
        failed=1
    elif [ "$(wc -l <"$errors")" -ne 1 ] || ! grep -Eq "$pattern" "$errors"; then
        echo "no_display_test ($case): expected one line matching '$pattern', got:" >&2
        cat "$errors" >&2
        failed=1
    fi
}

program=$1
needed='start it in a graphical session or set DISPLAY'
check "^kreslenie: cannot open a window: DISPLAY is not set; $needed\$"
check "^kreslenie: cannot open a window: DISPLAY is not set; $needed\$" QT_QPA_PLATFORM=xcb
check "^kreslenie: cannot open a window on display :65001; $needed to a display that is running\$" \
    DISPLAY=:65001
exit "$failed"
