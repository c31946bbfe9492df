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
werror=-DKRESLENIE_WERROR=${KRESLENIE_WERROR:-OFF}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror"
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "$sanitize" -eq 1 ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKRESLENIE_SANITIZE=ON "$werror"
    cmake --build build-asan -j "$jobs"
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE no-sanitize
fi
