#!/usr/bin/env bash
# The manual page renders without a single warning, from groff and from man at the 80 columns
# lintian renders it at.
# usage: tests/manpage_test.sh PAGE
set -euo pipefail
page=$1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

export LC_ALL=C.UTF-8
groff -ww -man -Tutf8 -z "$page" 2>"$errors"
MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null 2>>"$errors"
if [ -s "$errors" ]; then
    echo "manpage_test: $page renders with warnings:" >&2
    cat "$errors" >&2
    exit 1
fi
