#!/usr/bin/env bash
# Builds the .deb, checks its Depends, Recommends and contents, has lintian accept it and
# hardening-check find the protections in its program, unpacks it into a scratch root and starts
# the unpacked program under a private Xvfb until its window shows.
# usage: tests/package_test.sh BUILD_DIR APP_ID PROGRAM (the unstripped program of the build)
set -euo pipefail
build=$1
app_id=$2
program=$3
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
    # Each entry is "name" or "name (version)", separated by commas. A library renamed for 64-bit
    # time_t (Debian 13 on) carries "t64" after its name.
    tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -qxE "$needed(t64)?" ||
        fail "Depends lacks $needed"
done

recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = qt6-wayland ] || fail "Recommends is '$recommends', expected qt6-wayland"

# Errors and warnings fail; pedantic and informational tags are shown for a reader.
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian rejects the package"; }
grep -v '^running with root privileges' "$scratch/lintian.log" || true

root="$scratch/root"
dpkg-deb -x "$deb" "$root"

for path in usr/bin/kreslenie \
            usr/share/man/man1/kreslenie.1.gz \
            usr/share/doc/kreslenie/copyright \
            usr/share/doc/kreslenie/changelog.gz \
            "usr/share/applications/$app_id.desktop" \
            "usr/share/metainfo/$app_id.metainfo.xml" \
            "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
            "usr/share/icons/hicolor/128x128/apps/$app_id.png"; do
    [ -f "$root/$path" ] || fail "package lacks /$path"
done
[ -x "$root/usr/bin/kreslenie" ] || fail "/usr/bin/kreslenie is not executable"

# Debian 12's C start-up files (Scrt1.o, crti.o, crtn.o) carry no IBT/SHSTK note, so the linker
# leaves it off every program linked there (/usr/bin/ls too) and hardening-check cannot see
# -fcf-protection; nor can it see -fstack-clash-protection in a program with no frame large enough
# to need probing. Both are checked below in the switches each compile unit was built with.
# hardening-check from Debian 13 on also asks for arm64's branch protection, on every architecture.
skip=(--nocfprotection)
if [ "$(dpkg-deb -f "$deb" Architecture)" != arm64 ] &&
    grep -q -- --nobranchprotection <<<"$(hardening-check --help 2>&1 || true)"; then
    skip+=(--nobranchprotection)
fi
hardening-check "${skip[@]}" "$root/usr/bin/kreslenie" ||
    fail "hardening-check misses a protection"
producers=$(readelf --debug-dump=info "$program" | grep 'DW_AT_producer.*GNU C' || true)
if [ -z "$producers" ]; then
    echo "package_test: $program has no debug information; compile switches not checked"
else
    for flag in -fstack-protector-strong -fstack-clash-protection -fcf-protection=full; do
        missing=$(grep -vcE -- " $flag( |$)" <<<"$producers" || true)
        [ "$missing" -eq 0 ] || fail "$missing compile units of the program were built without $flag"
    done
    echo "$(wc -l <<<"$producers") compile units built with every protection"
fi

gzip -dc "$root/usr/share/doc/kreslenie/changelog.gz" >"$scratch/changelog"
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's latest entry is $changelog_version, the package is $version"

"$here/../scripts/with-xvfb.sh" "$here/window_shows.sh" "$root/usr/bin/kreslenie" \
    "$root/usr/share/applications/$app_id.desktop"
