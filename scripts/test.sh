#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; with --sanitize also under ASan and UBSan.
# KRESLENIE_WERROR=ON in the environment (CI sets it) makes every warning fail the build.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
for arg in "$@"; do
    case "$arg" in
        --sanitize) sanitize=1 ;;
        *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh
jobs=$(nproc)
# The tests asked for by name, so that a dependency missing fails the configure rather than leave
# ctest nothing to run. The benchmarks are left out: scripts/cost-check.sh builds what it needs.
options=(-G Ninja -DKRESLENIE_WERROR="${KRESLENIE_WERROR:-OFF}" -DKRESLENIE_TESTS=ON
         -DKRESLENIE_BENCH=OFF)
# Recompiles come from ccache's cache (~/.cache/ccache unless CCACHE_DIR names another).
if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "$sanitize" -eq 1 ]; then
    # -O1 with debug information and frame pointers: the sanitizers' reports still name every
    # line and frame, and the tests run several times faster than at -O0.
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
        -DKRESLENIE_SANITIZE=ON "${options[@]}"
    cmake --build build-asan -j "$jobs"
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitize
fi
