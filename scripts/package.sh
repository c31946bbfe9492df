#!/usr/bin/env bash
# Builds the Debian source package and its binary packages from the committed HEAD, as Debian's
# builders do: the build dependencies installed with `apt-get build-dep`, the upstream tarball made
# by `git archive` (which leaves debian/ out), and dpkg-buildpackage run in a clean copy of the
# tree unpacked beside it. Then tests/package_test.sh checks what it made.
#   scripts/package.sh [--deps-only | --no-deps] [--no-check] [DPKG_BUILDPACKAGE_ARG...]
# e.g. -a arm64 -Pcross,nocheck for another architecture. The results (.dsc, .debian.tar.xz,
# .orig.tar.xz, .deb, -dbgsym .deb, .buildinfo, .changes, and build.log) are in build-package/;
# the tree's changes not committed are left out. --deps-only installs what the build and the
# checks need and stops; --no-deps installs nothing (a build as a user without network, say);
# --no-check skips tests/package_test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
deps=1 build=1 check=1
while [ $# -gt 0 ]; do
    case "$1" in
        --deps-only) build=0 ;;
        --no-deps) deps=0 ;;
        --no-check) check=0 ;;
        *) break ;;
    esac
    shift
done
args=("$@")
say() { echo "package: $*"; }

# The build profiles and the host architecture asked for, as apt-get build-dep takes them.
profiles="" host_arch=""
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
        -P?*) profiles=${args[i]#-P} ;;
        --build-profiles=*) profiles=${args[i]#*=} ;;
        -a?*) host_arch=${args[i]#-a} ;;
        --host-arch=*) host_arch=${args[i]#*=} ;;
        -a | --host-arch) host_arch=${args[i + 1]:-} ;;
    esac
done

out=$PWD/build-package
rm -rf "$out"
# apt-get build-dep reads the committed debian/control from a copy, as the build will.
copy_control() {
    mkdir -p "$out/control/debian"
    git show HEAD:debian/control >"$out/control/debian/control"
    git show HEAD:debian/changelog >"$out/control/debian/changelog"
}
if [ "$deps" -eq 1 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    lock=(-o DPkg::Lock::Timeout=900)
    # What the build-dep and the checks need (lintian, blhc, hardening-check in devscripts, a
    # private X server for the unpacked program), then the build dependencies themselves.
    tools=(dpkg-dev devscripts git xz-utils lintian blhc xvfb xauth xdotool x11-utils)
    # A cross build's compiler, as Debian's cross builders install it beside build-essential.
    [ -z "$host_arch" ] || tools+=("crossbuild-essential-$host_arch")
    missing=()
    for p in "${tools[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        $sudo apt-get "${lock[@]}" update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq \
            --no-install-recommends "${missing[@]}"
    fi
    copy_control
    build_dep=(build-dep -y -qq --no-install-recommends)
    [ -z "$profiles" ] || build_dep+=(-P "$profiles")
    [ -z "$host_arch" ] || build_dep+=(--host-architecture "$host_arch")
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" "${build_dep[@]}" "$out/control"
fi
if [ "$build" -eq 0 ]; then
    rm -rf "$out"
    exit 0
fi
[ -d "$out/control" ] || copy_control

version=$(dpkg-parsechangelog -l "$out/control/debian/changelog" -S Version)
upstream=${version%-*}
tree=$out/kreslenie-$upstream
# The upstream tarball as `git archive` gives it; its files carry the commit's time.
git archive --format=tar --prefix="kreslenie-$upstream/" HEAD | xz -9 >"$out/kreslenie_$upstream.orig.tar.xz"
tar -xf "$out/kreslenie_$upstream.orig.tar.xz" -C "$out"
# debian/ from the commit's own tree, where the root's export-ignore does not reach.
git archive --format=tar --prefix=debian/ HEAD:debian | tar -x -C "$tree"
rm -rf "$out/control"

say "building kreslenie $version${args[*]:+ with ${args[*]}} in $tree"
start=$SECONDS
status=0
(cd "$tree" && dpkg-buildpackage -us -uc "${args[@]}") >"$out/build.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$out/build.log" >&2
    say "dpkg-buildpackage failed (status $status); the whole log is $out/build.log"
    exit "$status"
fi
say "built in $((SECONDS - start)) s:"
(cd "$out" && ls -1 ./*.dsc ./*.deb ./*.changes) | sed 's|^\./|    |'
[ "$check" -eq 0 ] || tests/package_test.sh "$out"
