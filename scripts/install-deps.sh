#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build, the program and the tests need, on
# Debian 12, 13 and unstable alike: versioned tools come through the release's default metapackage.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config   # compiler and build
    ccache                                         # the scripts' builds: compiler cache
    qt6-base-dev libgl-dev libxcb1-dev             # Qt 6 Widgets; X11's events
    libdbus-1-dev                                  # asking the buses before Qt connects
    libgtest-dev libbenchmark-dev                  # unit tests and benchmarks
    valgrind time                                  # bench/startup: instructions and peak memory
    clang libclang-rt-dev                          # the raster fuzzer (libFuzzer, sanitizers)
    clang-format                                   # the format check
    fonts-liberation fontconfig                    # the "Courier New" substitute
    xvfb xauth xdotool x11-utils imagemagick       # real-window tests and screenshots
    libx11-dev                                     # fast-stroke test: a raw Xlib client to compare
    libxtst-dev libxdamage-dev                     # bench/latency: moves sent, changes seen
    x11-xserver-utils openbox wmctrl               # Xft.dpi, a window manager, closing through it
    qt6ct fonts-dejavu-core                        # a desktop's interface font: settings, face
    at-spi2-core python3-pyatspi dbus-daemon       # accessibility test: AT-SPI on a session bus
    weston qt6-wayland                             # the Wayland test: compositor and Qt's client
    desktop-file-utils appstream librsvg2-bin      # menu entry and metadata checks, icon rendering
    dpkg-dev                                       # dpkg-architecture for the cross builds
    man-db groff-base                              # rendering the manual page
    python3 bc procps                              # test helpers: Python, sums of times, ps
    mutter                                         # desktop tests: GNOME's compositor
    pipewire wireplumber gstreamer1.0-pipewire     # ... mutter's ScreenCast, its physical frames
    gstreamer1.0-tools gstreamer1.0-plugins-base   # ... read by gst-launch as RGB,
    python3-gi                                     # ... the cast started over D-Bus
    kwin-wayland kwin-x11 kwin-style-breeze        # ... KDE's compositor, its title bar
)
# What KDE's tests need beside KWin differs by release: the scale setter, and Qt 6's KDE theme
# and Breeze style where Plasma is built on Qt 6 (Debian 12's Plasma 5 has neither for Qt 6).
if grep -q '^VERSION_ID="12"' /etc/os-release; then
    packages+=(libkf5screen-bin qtwayland5)        # kscreen-doctor and its Qt 5 client
else
    packages+=(libkscreen-bin plasma-integration kde-style-breeze)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Another install running at the same time holds dpkg's lock; wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
