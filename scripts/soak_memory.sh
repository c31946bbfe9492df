#!/usr/bin/env bash
# Builds kreslenie-soak without sanitizers in build-soak/ and runs the soak test's random events
# on the main window, offscreen; prints the process's peak memory (VmHWM) and resident memory
# after a warm-up and at the end, and how much the peak grew in between (the target: under 1 MB).
# A second run fixes the C library's mmap threshold, so that freed window-sized buffers go back to
# the system instead of staying in the heap: what grows then is the program's, not the allocator's.
# usage: scripts/soak_memory.sh [EVENTS [WARM_UP_EVENTS]]   (defaults 100000 and 10000)
set -euo pipefail
cd "$(dirname "$0")/.."

for arg in "$@"; do
    case "$arg" in
        '' | *[!0-9]*) echo "usage: scripts/soak_memory.sh [EVENTS [WARM_UP_EVENTS]]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh
cmake -S . -B build-soak -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRESLENIE_SANITIZE=OFF
cmake --build build-soak -j 2 --target kreslenie-soak
echo "== as the program runs"
build-soak/tests/kreslenie-soak "$@"
echo "== with the allocator's mmap threshold fixed at 128 kB"
GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072 build-soak/tests/kreslenie-soak "$@"
