#!/usr/bin/env bash
# Fails when the program costs more than its budgets, counted in instructions under callgrind
# (no timing, so the machine's load does not matter), and prints the figures either way:
#   - instructions from the process's start to the first frame, against the project's own
#     empty window with the same controls counted in the same run (bench/startup), without and
#     with a session bus: <= 1.02x;
#   - instructions per pointer move of a freehand drag, each repaint included (bench/drag), at
#     device pixel ratio 1 and 2, against the least Qt scribble under the same drag in the same
#     run: <= 1.00x on a circle and at the end of a 10 000-move spiral that never crosses itself,
#     and the spiral's last 500 moves within 5 % of its first 500: a move must not grow dearer as
#     the stroke grows longer.
# Builds the probes in build-bench/ (Release), as the benchmarks do, and runs them on a private
# Xvfb. CI runs it; run it by hand after a change to start-up or to the pointer's path.
# usage: scripts/cost-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

# The budgets: the first frame against the empty window in thousandths; a move against the
# scribble's, and the end of the spiral against its start, in thousandths.
first_frame_budget=1020
move_budget=1000
growth_budget=1050
# The circle long enough that one move's share of the drag's own start is lost in the rounding;
# the spiral long enough to show a cost that grows with it, counted over a stretch at each end.
circle_moves=1000 spiral_moves=10000 stretch=500

build=build-bench
source bench/instructions.sh

if [ "${1:-}" != --on-display ]; then
    [ $# -eq 0 ] || { echo "usage: scripts/cost-check.sh" >&2; exit 2; }
    scripts/install-deps.sh
    build_probes kreslenie-startup-probe kreslenie-startup-baseline kreslenie-drag-probe \
        kreslenie-scribble-probe
    exec scripts/with-xvfb.sh "$0" --on-display
fi

started=$SECONDS
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

status=0
# Prints "NAME: A against B: RATIO (budget ...) ok|OVER" and fails the check where A > B * BUDGET.
against() {
    local name=$1 a=$2 b=$3 budget=$4 verdict=ok
    [ $((a * 1000)) -le $((b * budget)) ] || { verdict=OVER; status=1; }
    awk -v n="$name" -v a="$a" -v b="$b" -v t="$budget" -v v="$verdict" 'BEGIN {
        printf "cost-check: %s: %d against %d: %.4fx (budget %.3fx) %s\n",
            n, a, b, a / b, t / 1000, v
    }'
}
# The first frame's count against the empty window's, each the median of three runs.
first_frame() {
    local program empty
    program=$(first_frame_instructions probe 3)
    empty=$(first_frame_instructions baseline 3)
    against "instructions to the first frame $1, the empty window's" "$program" "$empty" \
        "$first_frame_budget"
}
unset DBUS_SESSION_BUS_ADDRESS
first_frame "without a session bus"
# With one, which the program asks before Qt connects to it.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$dir/bus" 4>"$dir/bus.pid"
trap 'kill "$(cat "$dir/bus.pid")" 2>/dev/null || true; rm -rf "$dir"' EXIT
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus")
export DBUS_SESSION_BUS_ADDRESS
first_frame "with a session bus"
unset DBUS_SESSION_BUS_ADDRESS
kill "$(cat "$dir/bus.pid")"
# What each probe printed goes to standard error: the moves counted and the repaints they caused.
for scale in 1 2; do
    last=$((spiral_moves - stretch))
    ours=$(drag_instructions_per_move drag circle "$circle_moves" 0 "$circle_moves" "$scale")
    scribble=$(drag_instructions_per_move scribble circle "$circle_moves" 0 "$circle_moves" \
        "$scale")
    start=$(drag_instructions_per_move drag spiral "$spiral_moves" 0 "$stretch" "$scale")
    end=$(drag_instructions_per_move drag spiral "$spiral_moves" "$last" "$stretch" "$scale")
    scribble_end=$(drag_instructions_per_move scribble spiral "$spiral_moves" "$last" "$stretch" \
        "$scale")
    against "a move on a circle at scale $scale, the scribble's" "$ours" "$scribble" "$move_budget"
    against "a move at a spiral's end at scale $scale, the scribble's" "$end" "$scribble_end" \
        "$move_budget"
    against "a move at a spiral's end at scale $scale, at its start" "$end" "$start" \
        "$growth_budget"
done
echo "cost-check: counted in $((SECONDS - started)) s"
[ "$status" -eq 0 ] || echo "cost-check: a budget is exceeded" >&2
exit "$status"
