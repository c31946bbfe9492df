#!/usr/bin/env bash
# Re-makes the README's screenshot into OUT_DIR and checks that it shows the whole window.
# usage: tests/screenshot_test.sh PROGRAM OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$2"
shot="$2/screenshot.png"
rm -f "$shot"
"$here/../scripts/screenshot.sh" "$1" "$shot"
size=$(identify -format '%wx%h' "$shot")
[ "$size" = "341x247" ] || { echo "screenshot_test: $shot is $size, expected 341x247" >&2; exit 1; }
