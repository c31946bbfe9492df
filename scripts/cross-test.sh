#!/usr/bin/env bash
# Builds Kreslenie for another Debian architecture in build-ARCH/ with Debian's cross compiler,
# runs the tests that can run there (under qemu-user; i386 natively), and cross-builds and checks
# its Debian package in a chroot (scripts/release-test.sh --package --host-arch ARCH).
#   scripts/cross-test.sh arm64|armhf|i386 [TEST...]   (s390x too, for byte order: big-endian)
# With TEST names, only those tests are built and run (through the emulator), and no package is
# made.
# It changes the machine: ARCH is added to dpkg's architectures and the cross compiler, qemu and
# the target's libraries are installed. Where installing those libraries would remove or upgrade
# a package the machine has (their versions must match the machine's own), they are unpacked into
# build-ARCH/root instead and nothing of the machine's is touched.
set -euo pipefail
# Read whole before it runs, so that editing the file meanwhile cannot change a running build.
{
cd "$(dirname "$0")/.."

arch=${1:-}
case "$arch" in
    arm64 | armhf | i386 | s390x) ;;
    *) echo "usage: scripts/cross-test.sh arm64|armhf|i386|s390x [TEST...]" >&2; exit 2 ;;
esac
shift
only=("$@")
build=build-$arch
jobs=$(nproc)
werror=-DKRESLENIE_WERROR=${KRESLENIE_WERROR:-OFF}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
lock=(-o DPkg::Lock::Timeout=900)
say() { echo "cross-test $arch: $*"; }

# Tests left out, by label, each with the reason it cannot run for the target.
declare -A left_out=(
    [xvfb]="their scripts start the built program directly on a private X server; only ctest's own commands go through the emulator"
    [wayland]="as xvfb, on a Wayland compositor"
)

# Build machine's tools: compiler, cmake, Qt's moc and rcc, lintian; then the cross compiler.
scripts/install-deps.sh
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    say "adding $arch to dpkg's architectures"
    $sudo dpkg --add-architecture "$arch"
    $sudo apt-get "${lock[@]}" update -qq
fi
# qemu also for i386, for machines whose kernel runs no 32-bit x86 programs.
tools=("crossbuild-essential-$arch" qemu-user-static)
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends \
    "${tools[@]}"

# The target's libraries: installed when that adds packages only, else unpacked.
libs=("qt6-base-dev:$arch" "libgtest-dev:$arch" "libgl-dev:$arch" "libxcb1-dev:$arch"
      "libx11-dev:$arch" "libdbus-1-dev:$arch")
plan=$(apt-get -s "${lock[@]}" install --no-install-recommends "${libs[@]}")
# "Inst name [old version] ..." upgrades a package; "Remv" removes one.
if grep -qE '^Remv |^Inst [^ ]+ \[' <<<"$plan"; then
    root=$PWD/$build/root
    say "installing the $arch libraries would change the machine's packages:"
    grep -E '^Remv |^Inst [^ ]+ \[' <<<"$plan" | sed -n '1,20s/^/    /p'
    say "unpacking them into $root instead"
    # Everything for ARCH the install would bring, and the architecture-independent packages
    # (headers such as x11proto-dev) they depend on.
    mapfile -t wanted < <(awk -v a=":$arch" '$1 == "Inst" && index($2, a) {print $2}' <<<"$plan")
    mapfile -t indep < <(apt-cache depends --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "${wanted[@]}" |
        awk '/^    [^ <]/ && $1 !~ /:/ {print $1}' | sort -u |
        xargs apt-cache show --no-all-versions | awk '/^Package:/ {p = $2}
            /^Architecture: all/ {print p}' | sort -u)
    stamp="$root/.unpacked"
    list=$(printf '%s\n' "${wanted[@]}" "${indep[@]}" | sort)
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$list" ]; then
        # The cache holds library paths found in the old root.
        rm -rf "$root" "$build/debs" "$build/CMakeCache.txt"
        mkdir -p "$root" "$build/debs"
        (cd "$build/debs" && apt-get download -qq "${wanted[@]}" "${indep[@]}")
        for deb in "$build"/debs/*.deb; do
            dpkg-deb -x "$deb" "$root"
        done
        # An absolute link (libdbus-1.so -> /lib/...) would name the machine's file, or none, and
        # the linker would take the static library instead: point each into the root.
        find "$root" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
            ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$root$(readlink "$link")")" \
                "$link"
        done
        echo "$list" >"$stamp"
    fi
else
    root=/
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq \
        --no-install-recommends "${libs[@]}"
fi

start=$(date +%s)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$arch.cmake" -DKRESLENIE_CROSS_ROOT="$root" \
    -DKRESLENIE_CROSS_EMULATOR=ON -DKRESLENIE_TESTS=ON -DKRESLENIE_BENCH=OFF "${launcher[@]}"
cmake --build "$build" -j "$jobs" ${only[@]:+--target "${only[@]}"}
say "built in $(($(date +%s) - start)) s"

# qemu-user 7.2 refuses clone(CLONE_PIDFD), with which Qt's QProcess starts programs; the probe,
# the least program that does so, tells whether the emulator (if any) does.
left_out[emulator-probe]="run first, on its own, to decide whether starts-processes can run"
if [ ${#only[@]} -eq 0 ] &&
    ! ctest --test-dir "$build" -R '^clone_pidfd_probe$' --output-on-failure >/dev/null; then
    left_out[starts-processes]="they start programs with QProcess, which uses clone(CLONE_PIDFD), and this emulator refuses it (clone_pidfd_probe, tests/qemu/clone_pidfd.cpp)"
fi
if [ "$root" != / ]; then
    # Qt finds its plugins by a path the emulator does not redirect to the unpacked root.
    export QT_PLUGIN_PATH="$root/usr/lib/$(dpkg-architecture -a "$arch" -qDEB_HOST_MULTIARCH \
        2>/dev/null)/qt6/plugins"
fi
exclude=""
for label in "${!left_out[@]}"; do
    say "left out, label $label: ${left_out[$label]}"
    ctest --test-dir "$build" -N -L "^$label\$" | sed -n 's/^ *Test *#[0-9]*: /    /p'
    exclude+="${exclude:+|}^$label\$"
done
start=$(date +%s)
if [ ${#only[@]} -gt 0 ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE "$exclude" \
        -R "^($(IFS='|'; echo "${only[*]}"))\$"
    say "tests ran in $(($(date +%s) - start)) s"
    exit 0
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE "$exclude"
say "tests ran in $(($(date +%s) - start)) s"

# The package, as Debian's cross builders make it: dpkg-buildpackage -a ARCH -Pcross,nocheck with
# the target's build dependencies installed, in a pristine chroot of this machine's release (here
# they would replace the machine's own packages where versions differ), then checked.
case "$(. /etc/os-release && echo "${VERSION_CODENAME:-}")" in
    bookworm) release=12 ;;
    trixie) release=13 ;;
    *) release=unstable ;;
esac
scripts/release-test.sh "$release" --package --host-arch "$arch"
exit
}
