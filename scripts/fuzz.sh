#!/usr/bin/env bash
# Builds the raster fuzzer with clang in build-fuzz/ and runs it for SECONDS (default 60),
# seeded with the reference scripts; prints how many inputs and operations it ran.
# KRESLENIE_WERROR=ON in the environment (CI sets it) makes every warning fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
case "$seconds" in
    # libFuzzer reads a time limit of 0 as none.
    '' | *[!0-9]* | 0*) echo "usage: scripts/fuzz.sh [SECONDS >= 1]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DKRESLENIE_WERROR="${KRESLENIE_WERROR:-OFF}" \
    "${launcher[@]}"
cmake --build build-fuzz -j 2

# Seeds are rebuilt from the scripts every run; the corpus the fuzzer grows is kept.
rm -rf build-fuzz/seeds
build-fuzz/seed_from_ops build-fuzz/seeds tests/data/reference/*.ops
shopt -s nullglob
regressions=(tests/data/fuzz-regressions/*.bin)
[ ${#regressions[@]} -eq 0 ] || cp "${regressions[@]}" build-fuzz/seeds/
mkdir -p build-fuzz/corpus build-fuzz/findings

log=build-fuzz/fuzz.log
status=0
build-fuzz/raster_fuzz -max_total_time="$seconds" -timeout=10 -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus build-fuzz/seeds >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 executions in \2 s/p' "$log")
totals=$(sed -n 's/^raster_fuzz: \([0-9]* drawing operations .*\) checked$/\1/p' "$log")
drawings=$(sed -n 's/^raster_fuzz: \([0-9]*\) drawing operations .* checked$/\1/p' "$log")
if [ "$status" -ne 0 ]; then
    grep -E '^raster_fuzz: |ERROR|SUMMARY|runtime error|Test unit written' "$log" >&2 || tail -40 "$log" >&2
    echo "fuzz: FINDING after ${totals:-an unknown number of operations}; full log in $log," \
        "failing input in build-fuzz/findings/" >&2
    exit 1
fi
# A run that cannot show it executed inputs and checked drawings has checked nothing.
if [ -z "$runs" ] || [ "${runs%% *}" -eq 0 ] || [ -z "$drawings" ] || [ "$drawings" -eq 0 ]; then
    tail -40 "$log" >&2
    echo "fuzz: no input or no drawing operation ran (${runs:-no count of executions}," \
        "${totals:-no count of operations}); full log in $log" >&2
    exit 1
fi
echo "fuzz: $runs, $totals checked, no finding"
