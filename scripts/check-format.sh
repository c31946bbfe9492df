#!/usr/bin/env bash
# Fails, showing where, when a C++ source differs from what clang-format makes of it with the
# repository's .clang-format. Its options and the code lay out alike with clang-format 14, 19 and
# 21 (Debian 12, 13 and unstable), so any of them gives the same verdict: the release's default
# clang-format, else the newest clang-format-N there is.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format ||
    compgen -c clang-format- | grep -xE 'clang-format-[0-9]+' | sort -t- -k3 -n | tail -n 1 || true)
if [ -z "$formatter" ]; then
    echo "check-format: no clang-format installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
version=$("$formatter" --version | grep -oE '[0-9]+\.[0-9.]+' | head -n 1)

mapfile -t files < <(find src tests tools fuzz bench \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ sources found" >&2
    exit 1
fi
if ! "$formatter" --style=file --dry-run --Werror "${files[@]}"; then
    echo "check-format: the files above differ from clang-format $version; run $(basename "$formatter") -i on them" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files match clang-format $version"
