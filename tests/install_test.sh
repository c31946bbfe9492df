#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout a desktop expects there:
# the program, its manual page, the menu entry, the icon as SVG and PNG at its nominal sizes, the AppStream
# metadata, and that AppStream finds the entry and the icon the metadata points at. The files
# themselves are validated by the desktop_entry_valid and metainfo_valid tests.
# usage: tests/install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix/usr" >/dev/null

[ -x "$prefix/usr/bin/kreslenie" ] || fail "no executable bin/kreslenie"
[ -f "$prefix/usr/share/man/man1/kreslenie.1.gz" ] || fail "no share/man/man1/kreslenie.1.gz"
desktop="$prefix/usr/share/applications/$app_id.desktop"
[ -f "$desktop" ] || fail "no share/applications/$app_id.desktop"
[ -f "$prefix/usr/share/metainfo/$app_id.metainfo.xml" ] || fail "no share/metainfo/$app_id.metainfo.xml"
[ -f "$prefix/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"

# A PNG's width and height are the two big-endian words at byte 16 of its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
for size in 48 128; do
    png="$prefix/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "${size}x${size} icon is $(png_size "$png")"
done

grep -qx "Exec=kreslenie" "$desktop" || fail "the menu entry does not start kreslenie"
grep -qx "Icon=$app_id" "$desktop" || fail "the menu entry does not name the icon $app_id"
"$(dirname "$0")/appstream_validate.sh" --tree "$prefix"
