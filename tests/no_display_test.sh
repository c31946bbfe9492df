#!/usr/bin/env bash
# Without a display the program says so in one line and exits with status 1, without a core dump.
# usage: tests/no_display_test.sh PROGRAM
set -uo pipefail
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>"$errors"
status=$?
[ "$status" -eq 1 ] || { echo "no_display_test: exit status $status, expected 1" >&2; cat "$errors" >&2; exit 1; }
[ "$(wc -l <"$errors")" -eq 1 ] && grep -q '^kreslenie: cannot open a window' "$errors" ||
    { echo "no_display_test: expected one line about the display, got:" >&2; cat "$errors" >&2; exit 1; }
