#!/usr/bin/env bash
# Builds the .deb, checks its Depends and contents, unpacks it into a scratch root and starts the
# unpacked program under a private Xvfb until its window shows.
# usage: tests/package_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2
here=$(cd "$(dirname "$0")" && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins fonts-liberation; do
    # Each entry is "name" or "name (version)", separated by commas.
    tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qx "$needed" ||
        fail "Depends lacks $needed"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for path in usr/bin/kreslenie \
            "usr/share/applications/$app_id.desktop" \
            "usr/share/metainfo/$app_id.metainfo.xml" \
            "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
            "usr/share/icons/hicolor/128x128/apps/$app_id.png"; do
    [ -f "$root/$path" ] || fail "package lacks /$path"
done
[ -x "$root/usr/bin/kreslenie" ] || fail "/usr/bin/kreslenie is not executable"

"$here/../scripts/with-xvfb.sh" "$here/window_shows.sh" "$root/usr/bin/kreslenie" \
    "$root/usr/share/applications/$app_id.desktop"
