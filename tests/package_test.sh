#!/usr/bin/env bash
# Checks what dpkg-buildpackage made (scripts/package.sh runs it on build-package/): lintian on
# the .changes at --pedantic with info tags, blhc on the build log, the compile lines carrying the
# builder's flags alone, the binary package's Depends, Recommends and contents, the -dbgsym
# package holding the symbols of the binary's build id, hardening-check on the program, and the
# unpacked program under a private Xvfb until its window shows.
# usage: tests/package_test.sh PACKAGE_DIR (with the .changes, the .debs and build.log)
set -euo pipefail
dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
app_id=io.github.kreslenie.kreslenie

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
one() {  # one PATTERN: the single file in $dir that matches
    local files=("$dir"/$1)
    [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "expected one $1 in $dir, got: ${files[*]}"
    echo "${files[0]}"
}
changes=$(one 'kreslenie_*.changes')
deb=$(one 'kreslenie_*.deb')
dbgsym=$(one 'kreslenie-dbgsym_*.deb')
arch=$(dpkg-deb -f "$deb" Architecture)

# Every tag fails but the one a first upload meets until it has a bug to close; a lintian older
# than the Standards-Version (Debian 12's) also says so.
allowed=(initial-upload-closes-no-bugs)
standards=$(sed -n 's/^Standards-Version: *//p' "$dir"/kreslenie_*.dsc)
grep -q "\"$standards\"" /usr/share/lintian/data/debian-policy/releases.json ||
    allowed+=(newer-standards-version)
# Unstable's lintian asks for what Debian 12's and 13's tools do not take yet (watch version 5,
# debhelper compat 14, a later Standards-Version) or do not yet default (Priority, and
# Rules-Requires-Root); the package follows the stable releases there. Unstable alone has no
# VERSION_ID.
if ! grep -q '^VERSION_ID=' /etc/os-release; then
    allowed+=(older-debian-watch-file-standard out-of-date-standards-version
              package-uses-old-debhelper-compat-version redundant-priority-optional-field
              redundant-rules-requires-root-no-field)
fi
lintian --pedantic --display-info --info "$changes" >"$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian failed"; }
tags=$(sed -n 's/^[EWIP]: [^:]*: \([^ ]*\).*/\1/p' "$scratch/lintian.log" | sort -u)
echo "lintian's tags: $(echo ${tags:-none})"
unexpected=$(grep -vxF -f <(printf '%s\n' "${allowed[@]}") <<<"$tags" || true)
[ -z "$unexpected" ] || { cat "$scratch/lintian.log" >&2; fail "lintian tags $unexpected"; }

# blhc reads the build log for compiles and links that miss a flag the builder asked for.
blhc "$dir/build.log" || fail "blhc finds flags missing in the build log"
# The builder's flags alone on the program's compile and link lines: none given twice, as they
# were when the project's own stood beside them.
lines=$(grep -E -- '^\[[0-9]+/[0-9]+\] .*(-o kreslenie |-o src/[^ ]*\.o -c )' "$dir/build.log" || true)
[ -n "$lines" ] || fail "no compile of the program in the build log"
while read -r line; do
    twice=$(tr ' ' '\n' <<<"$line" | grep -E '^-(f|Wl,|D_FORTIFY|U_FORTIFY|m)' | sort | uniq -d)
    [ -z "$twice" ] || fail "given twice ($(echo $twice)) in: $line"
done <<<"$lines"
echo "$(wc -l <<<"$lines") compiles and links of the program with each flag once"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Exactly what dpkg-shlibdeps finds for the libraries the program links (names renamed for 64-bit
# time_t carry "t64").
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//; s/t64$//' | sort | tr '\n' ' ')
[ "$names" = "libc6 libdbus-1-3 libgcc-s1 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 " ] ||
    fail "Depends names $names"
recommends=$(dpkg-deb -f "$deb" Recommends)
[ "$recommends" = "fonts-liberation, qt6-wayland" ] ||
    fail "Recommends is '$recommends', expected fonts-liberation, qt6-wayland"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
for path in usr/bin/kreslenie \
            usr/share/man/man1/kreslenie.1.gz \
            usr/share/doc/kreslenie/copyright \
            usr/share/doc/kreslenie/changelog.gz \
            usr/share/doc/kreslenie/changelog.Debian.gz \
            "usr/share/applications/$app_id.desktop" \
            "usr/share/metainfo/$app_id.metainfo.xml" \
            "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
            "usr/share/icons/hicolor/128x128/apps/$app_id.png"; do
    [ -f "$root/$path" ] || fail "package lacks /$path"
done
[ -x "$root/usr/bin/kreslenie" ] || fail "/usr/bin/kreslenie is not executable"
# Upstream's changelog is upstream's own (CHANGELOG.md), Debian's is Debian's.
gzip -dc "$root/usr/share/doc/kreslenie/changelog.gz" | head -n 1 | grep -qx '# Changelog' ||
    fail "changelog.gz is not upstream's CHANGELOG.md"
version=$(dpkg-deb -f "$deb" Version)
[ "$(gzip -dc "$root/usr/share/doc/kreslenie/changelog.Debian.gz" |
     dpkg-parsechangelog -l - -S Version)" = "$version" ] ||
    fail "changelog.Debian.gz's latest entry is not $version"

# The symbols of exactly this binary: its build id names the file in the -dbgsym package.
build_id=$(readelf -n "$root/usr/bin/kreslenie" 2>/dev/null | sed -n 's/^ *Build ID: *//p')
[ -n "$build_id" ] || fail "/usr/bin/kreslenie has no build id"
debug_root=$scratch/debug
dpkg-deb -x "$dbgsym" "$debug_root"
debug=$debug_root/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[ -f "$debug" ] || fail "$(basename "$dbgsym") has no symbols for build id $build_id"
[ "$(readelf -n "$debug" 2>/dev/null | sed -n 's/^ *Build ID: *//p')" = "$build_id" ] ||
    fail "$debug is of another build"
readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "$debug holds no debug information"
echo "kreslenie-dbgsym holds the debug information of build id $build_id"
# The build path appears nowhere: each build gives the same bytes wherever it ran.
! grep -q -a -F "$dir" "$root/usr/bin/kreslenie" "$debug" || fail "the build path $dir is in the binary"

# Debian 12's C start-up files (Scrt1.o, crti.o, crtn.o) carry no IBT/SHSTK note, so the linker
# leaves it off every program linked there (/usr/bin/ls too) and hardening-check cannot see
# -fcf-protection; hardening-check from Debian 13 on also asks for arm64's branch protection, on
# every architecture.
skip=(--nocfprotection)
if [ "$arch" != arm64 ] &&
    grep -q -- --nobranchprotection <<<"$(hardening-check --help 2>&1 || true)"; then
    skip+=(--nobranchprotection)
fi
hardening-check "${skip[@]}" "$root/usr/bin/kreslenie" || fail "hardening-check misses a protection"

[ "$arch" = "$(dpkg --print-architecture)" ] || exit 0
"$here/../scripts/with-xvfb.sh" "$here/window_shows.sh" "$root/usr/bin/kreslenie" \
    "$root/usr/share/applications/$app_id.desktop"
