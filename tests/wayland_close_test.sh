#!/usr/bin/env bash
# Starts the program as a Wayland client of weston (tests/weston_session.sh) and closes it with
# its close button, again and again while busy loops keep every core loaded: every time, it must
# end with status 0 within 10 s. Tearing Qt's Wayland connection down on the way out can hang
# for good when one of its threads, just woken, has not run yet; the program runs as a batch
# process, whose woken threads wait for a core, so that a run shows that within a few closes.
# usage: tests/wayland_close_test.sh PROGRAM TIMES
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM TIMES" >&2; exit 2; }
program=$1 times=$2

source "$(dirname "$0")/screen_checks.sh"
skip() { echo "wayland_close_test: skipped: $*"; exit 77; }
source "$(dirname "$0")/weston_session.sh"

launch=(chrt --batch 0)
# Bounded, so that none outlives a run killed from outside.
for _ in $(seq "$(nproc)"); do
    timeout 600 sh -c 'while :; do :; done' &
    helper_pids+=("$!")
done

for ((i = 1; i <= times; i++)); do
    start_on_weston
    close_on_weston "close $i of $times"
done
[ ! -s "$work/app.log" ] || fail "the program printed something on Wayland"
echo "wayland_close_test: closed $times times, each time at once"
