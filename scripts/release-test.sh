#!/usr/bin/env bash
# Runs the README's test command on a Debian release as a newcomer would: in a pristine minbase
# chroot made from Debian's archive (deb.debian.org) with mmdebstrap, on a clone of the committed
# HEAD, with scripts/install-deps.sh installing everything; then prints the result.
#   scripts/release-test.sh 12|13|unstable [--reuse] [--package [--host-arch ARCH]] [--] [TEST_ARG...]
# (bookworm, trixie and sid name them too.) TEST_ARGs go to scripts/test.sh, e.g. --sanitize.
# --package instead builds the Debian package there as its builders do: the build dependencies
# installed by scripts/package.sh, the build and its checks (lintian, blhc) as an unprivileged
# user without network, a second build in another path, umask, locale and time zone compared
# byte for byte, then autopkgtest and piuparts on the packages built. With --host-arch ARCH it
# cross-builds the package for ARCH (dpkg-buildpackage -a ARCH -Pcross,nocheck) in a chroot of its
# own, build-release-NAME-ARCH, and checks it (lintian, blhc, its Depends and symbols).
# The chroot is build-release-NAME/root, made anew each run; --reuse keeps the one an earlier run
# left, with what it installed, and replaces only the clone. The log is build-release-NAME/test.log.
# Compiles are cached by ccache in $HOME/.cache/kreslenie-release-NAME-ccache (or
# $KRESLENIE_RELEASE_CCACHE_DIR), outside the chroot and the clone, so that repeated runs and
# fresh clones of the project (CI) reuse them.
# It needs root (it runs itself through sudo otherwise) and installs mmdebstrap if missing.
# Mounts: everything the chroot needs is mounted in a mount and PID namespace of this run's own,
# where no mount reaches the machine's and every process left inside ends with the run; they are
# unmounted in reverse order on any exit, and a tree is deleted only with nothing mounted below it.
set -euo pipefail
# Read whole before it runs, so that editing the file meanwhile cannot change a running test.
{
say() { echo "release-test ${name:-}: $*"; }
die() { say "$*" >&2; exit 1; }

# Lists the mount points at PATH or below it, as this mount namespace sees them.
mounts_below() {
    findmnt -rn -o TARGET | awk -v p="$1" '$0 == p || index($0, p "/") == 1'
}

# Deletes a tree, but only with nothing mounted at or below it: never through a live mount.
remove_tree() {
    [ -e "$1" ] || return 0
    if [ -n "$(mounts_below "$1")" ]; then
        mounts_below "$1" >&2
        die "not deleting $1: the above are mounted at or below it"
    fi
    rm -rf --one-file-system "$1"
}

# Inside the namespaces (the script runs itself there as their first process): mounts what the
# tests need into ROOT, runs the test command in the chroot, and unmounts all of it on any exit.
if [ "${1:-}" = --in-namespace ]; then
    name=$2 root=$3 cache=$4 mode=$5 suite=$6 host_arch=$7
    shift 7
    mounted=()
    cleanup() {
        local status=$? i
        # This process is the namespace's init: -1 reaches everything else started inside.
        kill -TERM -1 2>/dev/null || true
        sleep 1
        kill -KILL -1 2>/dev/null || true
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
            ! mountpoint -q "${mounted[i]}" || umount "${mounted[i]}" ||
                { say "cannot unmount ${mounted[i]}" >&2; status=1; }
        done
        if [ -n "$(mounts_below "$root")" ]; then
            mounts_below "$root" >&2
            say "still mounted after the run" >&2
            status=1
        fi
        exit "$status"
    }
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    mount_at() {  # mount_at TARGET MOUNT-ARGUMENTS...
        local target=$1
        shift
        mkdir -p "$target"
        mount "$@" "$target"
        mounted+=("$target")
    }
    mount_at "$root/proc" -t proc proc
    mount_at "$root/sys" --bind /sys
    mount -o remount,bind,ro "$root/sys"
    mount_at "$root/dev" --bind /dev
    mount_at "$root/dev/pts" --bind /dev/pts
    mount_at "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev shm
    mount_at "$root/tmp" -t tmpfs -o mode=1777,nosuid,nodev tmp
    mount_at "$root/root/.cache/ccache" --bind "$cache"

    # The environment of a fresh root login, plus the variables the test scripts read.
    env=(HOME=/root USER=root LOGNAME=root LANG=C.UTF-8 TERM="${TERM:-dumb}"
         PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
         CCACHE_DIR=/root/.cache/ccache)
    [ -z "${KRESLENIE_WERROR:-}" ] || env+=(KRESLENIE_WERROR="$KRESLENIE_WERROR")
    in_chroot() { chroot "$root" /usr/bin/env -i "${env[@]}" "$@"; }

    # The source package built as Debian's builders do: an unprivileged user, no network (a
    # network namespace of its own holds only a loopback that is down), then built again in
    # another path, umask, locale and time zone, which must give the same bytes; lintian and blhc
    # through tests/package_test.sh; autopkgtest and piuparts on the built packages.
    package_in_chroot() {
        local start=$SECONDS status=0 deb logs cross=()
        logs=$(dirname "$root")
        if [ -n "$host_arch" ]; then
            # A cross build as Debian's cross builders make it, with the target's build
            # dependencies installed beside the release's own.
            cross=(-a "$host_arch" -Pcross,nocheck)
            in_chroot dpkg --add-architecture "$host_arch"
            in_chroot apt-get update -qq
        fi
        in_chroot sh -c 'cd /src/kreslenie && exec scripts/package.sh --deps-only "$@"' package.sh \
            "${cross[@]}" &&
            in_chroot sh -c 'DEBIAN_FRONTEND=noninteractive exec apt-get install -y -qq \
                --no-install-recommends passwd autopkgtest piuparts' >/dev/null &&
            { in_chroot id builder >/dev/null 2>&1 ||
                in_chroot useradd --create-home --shell /bin/bash builder; } &&
            in_chroot chown -R builder:builder /src/kreslenie || status=$?
        say "set-up: $((SECONDS - start)) s, status $status"
        [ "$status" -eq 0 ] || exit "$status"
        in_chroot sh -c 'echo "Qt $(dpkg-query -W -f "\${Version}\n" qt6-base-dev | head -1), $(gcc --version |
            head -1), $(cmake --version | head -1), lintian $(dpkg-query -W -f "\${Version}" lintian)"' |
            sed "s/^/release-test $name: /"
        as_builder() {
            unshare --net chroot "$root" setpriv --reuid=builder --regid=builder --init-groups \
                /usr/bin/env -i HOME=/home/builder USER=builder LOGNAME=builder LANG=C.UTF-8 \
                PATH=/usr/local/bin:/usr/bin:/bin "$@"
        }
        start=$SECONDS
        as_builder sh -c 'cd /src/kreslenie && exec scripts/package.sh --no-deps "$@"' package.sh \
            "${cross[@]}" || status=$?
        say "package: build${host_arch:+ for $host_arch} and checks: $((SECONDS - start)) s, status $status"
        [ "$status" -eq 0 ] || exit "$status"
        # The packages for another architecture are neither installed nor run here.
        [ -z "$host_arch" ] || exit 0

        start=$SECONDS
        as_builder sh -c 'umask 002 && rm -rf ~/elsewhere && mkdir ~/elsewhere && cd ~/elsewhere &&
            dpkg-source -x /src/kreslenie/build-package/kreslenie_*.dsc other-path >/dev/null &&
            cd other-path && LC_ALL=C TZ=UTC-14 dpkg-buildpackage -us -uc -b' \
            >"$logs/second-build.log" 2>&1 || { tail -n 40 "$logs/second-build.log"; status=1; }
        if [ "$status" -eq 0 ]; then
            for deb in "$root"/src/kreslenie/build-package/*.deb; do
                cmp "$deb" "$root/home/builder/elsewhere/$(basename "$deb")" ||
                    { say "package: $(basename "$deb") differs in the second build"; status=1; }
            done
        fi
        local verdict=byte-identical
        [ "$status" -eq 0 ] || verdict=DIFFERENT
        say "package: reproducible: second build (other path, umask 002, LC_ALL=C, TZ=UTC-14) $verdict, $((SECONDS - start)) s"

        start=$SECONDS
        local autopkgtest=PASS
        in_chroot sh -c 'cd /src/kreslenie/build-package &&
            exec autopkgtest kreslenie_*.changes -- null' >"$logs/autopkgtest.log" 2>&1 ||
            { cat "$logs/autopkgtest.log"; autopkgtest=FAIL; status=1; }
        sed -n '/@@@@ summary$/,/^autopkgtest \[/p' "$logs/autopkgtest.log" | grep -v '^autopkgtest \[' || true
        say "package: autopkgtest $autopkgtest, $((SECONDS - start)) s"

        start=$SECONDS
        # Its own chroot goes in /var/tmp: the chroot's /tmp is mounted nodev, where no /dev/null
        # of an unpacked tree opens.
        local piuparts=PASS mirror="http://deb.debian.org/debian main"
        in_chroot sh -c "cd /src/kreslenie/build-package && exec piuparts --tmpdir=/var/tmp --basetgz=/var/tmp/piuparts-base.tar.gz \
            --distribution=$suite --mirror='$mirror' kreslenie_*.deb" >"$logs/piuparts.log" 2>&1 ||
            { tail -n 60 "$logs/piuparts.log"; piuparts=FAIL; status=1; }
        grep -E 'INFO: PASS' "$logs/piuparts.log" || true
        say "package: piuparts $piuparts, $((SECONDS - start)) s"
        exit "$status"
    }

    if [ "$mode" = package ]; then
        package_in_chroot
        exit
    fi
    start=$SECONDS
    status=0
    in_chroot sh -c 'cd /src/kreslenie && exec scripts/install-deps.sh' || status=$?
    say "set-up: $((SECONDS - start)) s, status $status"
    [ "$status" -eq 0 ] || exit "$status"
    in_chroot sh -c 'echo "Qt $(dpkg-query -W -f "\${Version}" qt6-base-dev), $(gcc --version |
        head -1), $(cmake --version | head -1)"' | sed "s/^/release-test $name: /"
    start=$SECONDS
    status=0
    in_chroot sh -c 'cd /src/kreslenie && exec scripts/test.sh "$@"' test.sh "$@" || status=$?
    say "build and tests: $((SECONDS - start)) s, status $status"
    exit "$status"
fi

usage() {
    echo "usage: scripts/release-test.sh 12|13|unstable [--reuse] [--package [--host-arch ARCH]] [--] [TEST_ARG...]" >&2
    exit 2
}
case "${1:-}" in
    12 | bookworm) name=12 suite=bookworm ;;
    13 | trixie) name=13 suite=trixie ;;
    unstable | sid) name=unstable suite=sid ;;
    *) usage ;;
esac
shift
reuse=0
mode=test
host_arch=""
test_args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --reuse) reuse=1 ;;
        --package) mode=package ;;
        --host-arch) host_arch=${2:-}; [ -n "$host_arch" ] || usage; shift ;;
        --) shift; test_args+=("$@"); break ;;
        *) test_args+=("$1") ;;
    esac
    shift
done

[ -z "$host_arch" ] || [ "$mode" = package ] || usage
self=$(realpath "$0")
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=KRESLENIE_WERROR,KRESLENIE_RELEASE_CCACHE_DIR,TERM "$self" "$@"
fi

cd "$(dirname "$self")/.."
top=$PWD
case "$top" in
    *[!A-Za-z0-9/._+-]*) die "the project's path $top has characters the mount checks cannot read" ;;
esac
dir=$top/build-release-$name${host_arch:+-$host_arch}
root=$dir/root
log=$dir/test.log
cache=${KRESLENIE_RELEASE_CCACHE_DIR:-$HOME/.cache/kreslenie-release-$name-ccache}
# The project's own repository, whoever owns it: this run is its owner's request.
git() { command git -c safe.directory='*' "$@"; }
commit=$(git rev-parse HEAD)
begin=$SECONDS

if ! command -v mmdebstrap >/dev/null; then
    say "installing mmdebstrap"
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends mmdebstrap
fi

mkdir -p "$dir" "$cache"
# Debian's archive through deb.debian.org; a stable release with its updates and security suites,
# as an installation has them.
mirrors=("deb http://deb.debian.org/debian $suite main")
[ "$suite" = sid ] || mirrors+=("deb http://deb.debian.org/debian $suite-updates main"
                                "deb http://deb.debian.org/debian-security $suite-security main")
if [ "$reuse" -eq 0 ] || [ ! -x "$root/usr/bin/apt-get" ]; then
    remove_tree "$root"
    options=(--variant=minbase)
    if [ "$suite" = sid ]; then
        # This machine's mirror serves unstable's Release file past its Valid-Until date, which
        # apt would refuse as expired; unstable only, as the stable releases' files are current.
        cat >"$dir/valid-until.conf" <<'EOF'
// This machine's mirror serves unstable's Release file past its Valid-Until date.
Acquire::Check-Valid-Until "false";
EOF
        options+=(--aptopt="$dir/valid-until.conf")
    fi
    # No services start in the chroot: what a package would start there would outlive the run.
    options+=(--customize-hook='printf "#!/bin/sh\nexit 101\n" >"$1/usr/sbin/policy-rc.d"'
              --customize-hook='chmod 755 "$1/usr/sbin/policy-rc.d"')
    # The chroot is made for a run or a few: dpkg need not wait for each file to reach the disk.
    options+=(--customize-hook='echo force-unsafe-io >"$1/etc/dpkg/dpkg.cfg.d/unsafe-io"')
    start=$SECONDS
    say "making a minbase chroot of $suite in $root"
    mmdebstrap "${options[@]}" "$suite" "$root" "${mirrors[@]}"
    chroot_time=$((SECONDS - start))
else
    say "reusing the chroot in $root"
    chroot_time=0
fi

# piuparts installs and purges the package in a minbase of its own, made here from the archive.
if [ "$mode" = package ] && [ -z "$host_arch" ] && [ ! -f "$root/var/tmp/piuparts-base.tar.gz" ]; then
    start=$SECONDS
    base_options=(--variant=minbase)
    [ "$suite" != sid ] || base_options+=(--aptopt="$dir/valid-until.conf")
    mmdebstrap --quiet "${base_options[@]}" "$suite" "$root/var/tmp/piuparts-base.tar.gz" "${mirrors[@]}"
    say "piuparts' base made in $((SECONDS - start)) s"
fi
remove_tree "$root/src/kreslenie"
git clone --quiet --no-checkout --no-hardlinks "$top" "$root/src/kreslenie"
git -C "$root/src/kreslenie" checkout --quiet --detach "$commit"
say "testing commit $(git log -1 --format='%h %s' "$commit")"
[ -z "$(git status --porcelain)" ] || say "note: changes not committed are not tested"

# The namespaces run this run's copy of the script, whatever happens to the file meanwhile. An
# interrupt ends the run inside them, which unmounts all; the log and the checks here go on.
cp "$self" "$dir/release-test.sh"
status=0
interrupted=0
trap 'interrupted=1' INT
unshare --mount --propagation private --pid --fork -- \
    bash "$dir/release-test.sh" --in-namespace "$name" "$root" "$cache" "$mode" "$suite" "$host_arch" "${test_args[@]}" 2>&1 |
    (trap '' INT; exec tee "$log") || status=$?
trap - INT
[ -z "$(mounts_below "$root")" ] || { mounts_below "$root" >&2; die "mounts were left behind"; }

# The result, from ctest's summaries in the log (one per build that test.sh ran).
total=$((SECONDS - begin))
summaries=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log")
counts=""
while read -r failed all; do
    [ -n "$all" ] || continue
    counts+="${counts:+; }$((all - failed)) of $all passed"
done <<<"$summaries"
verdict=PASS
[ "$status" -eq 0 ] || verdict=FAIL
[ "$interrupted" -eq 0 ] || verdict=INTERRUPTED
echo
say "$verdict on Debian $name ($suite), commit $(git rev-parse --short "$commit")"
grep -E '^release-test [^:]*: (Qt |set-up|build and tests|package: )|^lintian.s tags' "$log" || true
[ "$mode" = package ] || say "tests: ${counts:-no ctest summary (the build or the set-up failed)}"
sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" |
    grep -v '^Errors while' || true
say "chroot ${chroot_time} s, total $((total / 60)) min $((total % 60)) s; log: $log"
[ "$interrupted" -eq 0 ] || exit 130
exit "$status"
}
