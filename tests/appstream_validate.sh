#!/usr/bin/env bash
# Validates AppStream metadata strictly: a metainfo file, or with --tree the tree under a prefix.
# appstream before 1.0 (Debian 12) knows no <developer>, which 1.0 asks for in place of the
# <developer_name> it deprecates; there a copy without that element is validated.
# usage: tests/appstream_validate.sh FILE | tests/appstream_validate.sh --tree PREFIX
set -euo pipefail
command=validate
if [ "${1:-}" = --tree ]; then
    command=validate-tree
    shift
fi
[ $# -eq 1 ] || { echo "usage: tests/appstream_validate.sh FILE | --tree PREFIX" >&2; exit 2; }
target=$1

version=$(appstreamcli --version | sed -n 's/^AppStream version: *//p')
if dpkg --compare-versions "${version:-0}" lt 1.0; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    cp -a "$target" "$scratch/"
    target=$scratch/$(basename "$target")
    if [ "$command" = validate ]; then
        files=("$target")
    else
        files=("$target"/share/metainfo/*.xml "$target"/usr/share/metainfo/*.xml)
    fi
    for file in "${files[@]}"; do
        if [ -f "$file" ]; then sed -i '/<developer[ >]/,/<\/developer>/d' "$file"; fi
    done
    echo "appstream $version knows no <developer>: validating without it"
fi
appstreamcli "$command" --no-net --pedantic --strict "$target"
