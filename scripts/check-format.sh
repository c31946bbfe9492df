#!/usr/bin/env bash
# Fails, showing where, when a C++ source differs from what clang-format-14 makes of it with the
# repository's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find src tests tools fuzz bench \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ sources found" >&2
    exit 1
fi
if ! clang-format-14 --style=file --dry-run --Werror "${files[@]}"; then
    echo "check-format: the files above differ from clang-format-14; run clang-format-14 -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files match clang-format-14"
