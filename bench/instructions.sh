# Sourced by bench/startup, bench/drag and scripts/cost-check.sh: instruction counts under
# callgrind, which do not follow the machine's load, on the display in $DISPLAY. The caller sets
# $build (the folder the probes are built in) and $dir (a scratch folder).

# The instructions valgrind counted in one run of ARGS (callgrind's options, then the program).
callgrind_count() {
    if ! timeout 600 valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.out" "$@" \
        >"$dir/probe.log" 2>"$dir/callgrind.log"; then
        echo "callgrind failed on: $*" >&2
        cat "$dir/callgrind.log" >&2
        return 1
    fi
    sed -n 's/^summary: //p' "$dir/callgrind.out"
}

# Builds the targets named, with the Release options the figures are for.
build_probes() {
    local launcher=()
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKRESLENIE_BENCH=ON \
        -DKRESLENIE_WERROR="${KRESLENIE_WERROR:-OFF}" "${launcher[@]}" >/dev/null
    cmake --build "$build" -j 2 --target "$@"
}

# Instructions from the process's start to its first frame, the median of RUNS runs, of the
# program ("probe") or of the empty window with the same controls ("baseline"). Runs differ by
# a few tenths of a per cent, in fontconfig's start.
first_frame_instructions() {
    local which=$1 runs=$2 program i
    program=$build/bench/kreslenie-startup-$which
    # A warm font cache and warm files, so that no run pays for a cold start; each run must end
    # by itself after its first frame, and one that does not is a failure.
    fc-cache >/dev/null 2>&1 || true
    fc-match "Courier New" >/dev/null
    timeout 60 "$program" >/dev/null 2>&1 || { echo "$program did not end by itself" >&2; return 1; }
    for ((i = 0; i < runs; i++)); do callgrind_count "$program" || return 1; done |
        sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Instructions per pointer move over moves FROM + 1 to FROM + COUNT of a drag of MOVES moves
# along PATH (circle or spiral) at device pixel ratio SCALE, each repaint included, in PROBE: the
# program ("drag") or the least Qt scribble ("scribble"). The probe has callgrind count that
# stretch only; what it printed goes to standard error.
drag_instructions_per_move() {
    local probe=$1 path=$2 moves=$3 from=$4 count=$5 scale=$6 total
    total=$(QT_SCALE_FACTOR=$scale callgrind_count --collect-atstart=no \
        "$build/bench/kreslenie-$probe-probe" "$path" "$moves" "$from" "$count") || return 1
    echo "scale $scale: $(cat "$dir/probe.log")" >&2
    echo $((total / count))
}
