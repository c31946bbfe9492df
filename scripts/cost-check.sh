#!/usr/bin/env bash
# Fails when the program costs more than its budgets, counted in instructions under callgrind
# (no timing, so the machine's load does not matter), and prints the figures either way:
#   - instructions from the process's start to the first frame, against the project's own
#     empty window with the same controls counted in the same run (bench/startup): <= 1.02x;
#   - instructions per pointer move of a freehand drag, each repaint included (bench/drag):
#     <= 45 000.
# Builds the probes in build-bench/ (Release), as the benchmarks do, and runs them on a private
# Xvfb. CI runs it; run it by hand after a change to start-up or to the pointer's path.
# usage: scripts/cost-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

# The budgets: the first frame against the empty window in thousandths, and the move.
first_frame_budget=1020
move_budget=45000
# Enough moves that one move's share of the drag's own start is lost in the rounding.
moves=1000

build=build-bench
source bench/instructions.sh

if [ "${1:-}" != --on-display ]; then
    [ $# -eq 0 ] || { echo "usage: scripts/cost-check.sh" >&2; exit 2; }
    scripts/install-deps.sh
    build_probes kreslenie-startup-probe kreslenie-startup-baseline kreslenie-drag-probe
    exec scripts/with-xvfb.sh "$0" --on-display
fi

started=$SECONDS
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

program=$(first_frame_instructions probe 3)
empty=$(first_frame_instructions baseline 3)
per_move=$(drag_instructions_per_move "$moves" 2>/dev/null)

status=0
verdict=ok
[ $((program * 1000)) -le $((empty * first_frame_budget)) ] || { verdict=OVER; status=1; }
awk -v p="$program" -v e="$empty" -v b="$first_frame_budget" -v v="$verdict" 'BEGIN {
    printf "cost-check: instructions to the first frame: %d, empty window %d: %.4fx (budget %.3fx) %s\n",
        p, e, p / e, b / 1000, v
}'
verdict=ok
[ "$per_move" -le "$move_budget" ] || { verdict=OVER; status=1; }
echo "cost-check: instructions per pointer move: $per_move (budget $move_budget) $verdict"
echo "cost-check: counted in $((SECONDS - started)) s"
[ "$status" -eq 0 ] || echo "cost-check: a budget is exceeded" >&2
exit "$status"
