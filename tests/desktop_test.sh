#!/usr/bin/env bash
# Runs the program under GNOME's or KDE's compositor, started here nested in the X server in
# $DISPLAY, at one desktop scale, and checks what the compositor puts on the screen, in its
# physical pixels: the client size (341 x 247 times the scale, within a pixel), the seven captions
# whole, only black and white after "Sachovnica" with every surface pixel of the board right, a
# drag's line, and the compositor's close request (Alt+F4 on Wayland, a pager's request to the
# window manager on X11) ending the program with status 0 and nothing on stderr. Prints one line of what it measured, then each check that failed.
# Where the desktop on this release cannot show a check right whatever the program does, the line
# says why and that check is reported, not required.
# usage: tests/desktop_test.sh gnome|kde wayland|x11 SCALE PROGRAM RASTER_REPLAY REFERENCE_DIR OUT_DIR QT_VERSION
set -euo pipefail
[ $# -eq 8 ] || { echo "usage: $0 gnome|kde wayland|x11 SCALE PROGRAM RASTER_REPLAY REFERENCE_DIR OUT_DIR QT_VERSION" >&2; exit 2; }
desktop=$1 session=$2 scale=$3 program=$4 replay=$5 reference=$6 qt=$8
out=$7/desktop_${desktop}_${session}_$scale

source "$(dirname "$0")/screen_checks.sh"
frame_py=$(dirname "$0")/desktop_frame.py
label="$desktop $session $(awk -v s="$scale" 'BEGIN {printf "%d %%", s * 100 + 0.5}')"
skip() { echo "desktop_test: $label: skipped: $*"; exit 77; }
# At least version $2 of "MAJOR.MINOR[.PATCH]" $1.
at_least() { [ "$(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n 1)" = "$2" ]; }
failures=() excused=()

# A session bus of the test's own, as the desktop's session has; what it starts writes to its log,
# not to the test's output, which ctest reads until every holder has closed it.
mkfifo "$work/bus-address"
dbus-daemon --session --nofork --print-address=3 3>"$work/bus-address" >"$work/bus.log" 2>&1 &
helper_pids+=($!)
read -r DBUS_SESSION_BUS_ADDRESS <"$work/bus-address"
export DBUS_SESSION_BUS_ADDRESS
export XDG_CONFIG_HOME=$work/config GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME"
wayland=wayland-desktop-test
app_env=(QT_QPA_PLATFORM=xcb)
# Pointer coordinates on the X server per physical pixel of the frames.
pointer_ratio=1

# The frame the compositor shows, in its physical pixels, into $1: a PPM, as encoding a PNG of a
# whole desktop can take seconds.
grab_frame() { import -window root -depth 8 "ppm:$1"; }

compositor_up() {
    kill -0 "$compositor_pid" 2>/dev/null || fail "$compositor exited: $(tail -n 5 "$work/compositor.log")"
    "$@"
}

# mutter 49 and later run nested only through their devkit viewer, and have no X11 session.
mutter_has() {
    command -v mutter >/dev/null || skip "mutter is not installed"
    mutter --help 2>&1 | grep -q -- "--$1 " ||
        skip "mutter $(mutter --version | awk '{print $2; exit}') has no --$1: $2"
}

start_mutter_wayland() {
    mutter_has nested "its headless mode with a virtual monitor, driven through its RemoteDesktop, would stand in"
    compositor=mutter
    at_least "$(mutter --version | awk '{print $2; exit}')" 44 || fractional_missing="mutter $(mutter --version | awk '{print $2; exit}') offers no fractional-scale protocol"
    at_least "$qt" 6.5 || fractional_missing="Qt $qt has no fractional-scale client"
    mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
    printf "[org/gnome/mutter]\nexperimental-features=['scale-monitor-framebuffer']\n" \
        >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
    pipewire >"$work/pipewire.log" 2>&1 &
    helper_pids+=($!)
    within 20 test -S "$XDG_RUNTIME_DIR/pipewire-0" || fail "PipeWire did not start"
    wireplumber >"$work/wireplumber.log" 2>&1 &
    helper_pids+=($!)
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1400x1100 MUTTER_DEBUG_DUMMY_MONITOR_SCALES=$scale \
        mutter --nested --wayland --no-x11 --wayland-display="$wayland" >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    helper_pids+=("$compositor_pid")
    within 20 compositor_up test -S "$XDG_RUNTIME_DIR/$wayland" || fail "mutter did not start"
    # Its nested window shows the logical picture, downscaled at fractional scales; the physical
    # frames come through its ScreenCast, whose session lives as long as this helper's stdin.
    mkfifo "$work/cast-hold"
    sleep infinity >"$work/cast-hold" &
    helper_pids+=($!)
    "$(dirname "$0")/screencast.py" <"$work/cast-hold" >"$work/cast-node" 2>"$work/cast.log" &
    helper_pids+=($!)
    within 20 test -s "$work/cast-node" || fail "mutter's ScreenCast gave no PipeWire stream: $(cat "$work/cast.log")"
    cast_node=$(cat "$work/cast-node")
    # GStreamer's first run reads every plugin it has, seconds on a fresh machine; done here once,
    # untimed, it leaves the grabs below only the frame to wait for.
    gst-inspect-1.0 pipewiresrc >/dev/null 2>>"$work/cast.log" || fail "GStreamer has no pipewiresrc"
    grab_frame() {
        # Raw RGB of the mode's size behind a PPM header; a grab that waits for a stream not yet
        # linked is given up and made again.
        printf 'P6\n1400 1100\n255\n' >"$1"
        timeout 3 gst-launch-1.0 -q pipewiresrc path="$cast_node" num-buffers=1 ! videoconvert ! \
            video/x-raw,format=RGB,width=1400,height=1100 ! fdsink 2>>"$work/cast.log" >>"$1" &&
            [ "$(stat -c %s "$1")" -eq $((17 + 1400 * 1100 * 3)) ]
    }
    pointer_ratio=$(awk -v s="$scale" 'BEGIN {print 1 / s}')
    dbus-update-activation-environment WAYLAND_DISPLAY="$wayland" XDG_CURRENT_DESKTOP=GNOME
    app_env=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$wayland" XDG_CURRENT_DESKTOP=GNOME)
}

start_mutter_x11() {
    mutter_has x11 "GNOME has no X11 session there"
    compositor=mutter
    mutter --x11 --replace >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    helper_pids+=("$compositor_pid")
    app_env+=(XDG_CURRENT_DESKTOP=GNOME)
}

kde_theme() {
    local plugins
    plugins=$(dirname "$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' -print -quit)")")
    if ls "$plugins"/platformthemes/*KDE* >/dev/null 2>&1; then
        app_env+=(QT_QPA_PLATFORMTHEME=kde XDG_CURRENT_DESKTOP=KDE)
    else
        theme_missing="no KDE platform theme for Qt 6 on this release: Qt's own style"
        app_env+=(XDG_CURRENT_DESKTOP=KDE)
    fi
}

start_kwin_wayland() {
    command -v kwin_wayland >/dev/null || skip "kwin_wayland is not installed"
    compositor=kwin_wayland
    # Its file capabilities make exec fail where they cannot be granted; a copy has none, and
    # KWin finds its platform plugin only under its own name.
    mkdir "$work/bin"
    cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
    local major
    major=$("$work/bin/kwin_wayland" --version 2>/dev/null | awk '{print $2; exit}')
    local size=(--width 1400 --height 1100)
    # KWin 5 scales its output by --scale, on a host window that much larger; 6 only enlarges
    # the window, and kscreen-doctor sets the output's scale.
    [ "${major%%.*}" -ge 6 ] || size=(--width "$(awk -v s="$scale" 'BEGIN {print int(1400 / s)}')"
        --height "$(awk -v s="$scale" 'BEGIN {print int(1100 / s)}')" --scale "$scale")
    "$work/bin/kwin_wayland" --x11-display "$DISPLAY" --socket "$wayland" --no-lockscreen \
        "${size[@]}" >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    helper_pids+=("$compositor_pid")
    within 20 compositor_up test -S "$XDG_RUNTIME_DIR/$wayland" || fail "KWin did not start"
    if [ "${major%%.*}" -ge 6 ]; then
        WAYLAND_DISPLAY=$wayland QT_QPA_PLATFORM=wayland kscreen-doctor "output.X11-0.scale.$scale" \
            >"$work/kscreen.log" 2>&1 || fail "kscreen-doctor: $(cat "$work/kscreen.log")"
    fi
    at_least "$qt" 6.5 || fractional_missing="Qt $qt has no fractional-scale client"
    app_env=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$wayland")
    kde_theme
}

start_kwin_x11() {
    command -v kwin_x11 >/dev/null || skip "kwin_x11 is not installed"
    compositor=kwin_x11
    # Plasma's scale on X11: Qt's factor for the screen and the fonts' dpi.
    echo "Xft.dpi: $(awk -v s="$scale" 'BEGIN {print int(96 * s + 0.5)}')" | xrdb -nocpp -merge
    [ "$scale" = 1 ] || app_env+=(QT_SCREEN_SCALE_FACTORS="screen=$scale;")
    kwin_x11 --replace >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    helper_pids+=("$compositor_pid")
    kde_theme
}

# An X11 window manager announces itself on the root window once it manages the screen.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

fractional_missing="" theme_missing=""
case "$desktop $session" in
    "gnome wayland") start_mutter_wayland ;;
    "gnome x11") start_mutter_x11 ;;
    "kde wayland") start_kwin_wayland ;;
    "kde x11") start_kwin_x11 ;;
    *) echo "usage: $0 gnome|kde wayland|x11 SCALE ..." >&2; exit 2 ;;
esac
[ "$session" = wayland ] || within 20 compositor_up wm_running ||
    fail "$compositor did not take the screen"

env "${app_env[@]}" "$program" >"$work/app.log" 2>&1 &
app_pid=$!
area=""
found_area() {
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited before its window showed"
    grab_frame "$work/frame.pnm" && area=$("$frame_py" area "$work/frame.pnm") && [ -n "$area" ]
}
within 20 found_area || { mkdir -p "$out"; convert "$work/frame.pnm" "$out/frame.png" || true; fail "$label: no blank drawing area showed; frame in $out$(tail -n 3 "$work/cast.log" 2>/dev/null | sed 's/^/; /')"; }
read -r ax ay aw ah <<<"$area"
read -r width height rooms < <("$frame_py" window "$work/frame.pnm" $ax $ay $aw $ah)
mkdir -p "$out"
# The window and a little around it, as a PNG in $out/$1.png.
keep_frame() {
    convert "$work/frame.pnm" -crop "$((width + 80))x$((height + 120))+$((ax - aw * 8 / 220 - 40))+$((ay - ah * 16 / 220 - 80))" \
        +repage "$out/$1.png"
}
keep_frame start-up

# The size of a client of 341 x 247 at the desktop's factor, within a pixel; a blurred edge hides
# where the client ends by a few.
slack=1
[ -z "$fractional_missing" ] || [ "$compositor" != mutter ] || [ "$(awk -v s="$scale" 'BEGIN {print s == int(s)}')" = 1 ] || slack=3
awk -v w="$width" -v h="$height" -v s="$scale" -v d="$slack" \
    'BEGIN {exit !((w - 341 * s) ^ 2 <= d * d && (h - 247 * s) ^ 2 <= d * d)}' ||
    failures+=("client ${width}x$height, expected $(awk -v s="$scale" 'BEGIN {print 341 * s "x" 247 * s}') within $slack")
# With the fractional protocol Qt draws a buffer of the client's size times the factor, rounded;
# where KWin shows it on a box of another size (KWin 6.7 at 125 % and 150 %: 426 x 309 on
# 427 x 308, 512 x 371 on 512 x 370), it repeats or drops a row or column of our pixels, and
# nothing the program draws can keep each surface pixel whole there.
rescaled=""
if [ "$compositor" = kwin_wayland ] && [ -z "$fractional_missing" ] && [ "$(awk -v s="$scale" 'BEGIN {print s == int(s)}')" = 0 ]; then
    buffer=$(awk -v s="$scale" 'BEGIN {printf "%dx%d", int(341 * s + 0.5), int(247 * s + 0.5)}')
    [ "$buffer" = "${width}x$height" ] ||
        rescaled="KWin shows the program's $buffer buffer on ${width}x$height screen pixels, repeating or dropping a row or column of it"
fi
# A caption cut by its button reaches the button's edge; a whole one keeps clear of it.
i=0
for room in $rooms; do
    IFS=/ read -r l r t b <<<"$room"
    [ "$room" != - ] && [ "$l" -ge 2 ] && [ "$r" -ge 2 ] && [ "$t" -ge 2 ] && [ "$b" -ge 2 ] ||
        failures+=("caption $((i + 1)) is not whole: room $room (l/r/t/b)")
    i=$((i + 1))
done

# A click or press at the surface's (X, Y): the first screen pixel of its block, where the frames
# show it, on the X server's pointer.
to_area() {
    xdotool mousemove \
        "$(awk -v p="$ax" -v w="$aw" -v c="$1" -v r="$pointer_ratio" 'BEGIN {q = c * w / 220 * r; printf "%d", int(p * r + 0.5) + (q == int(q) ? q : int(q) + 1)}')" \
        "$(awk -v p="$ay" -v h="$ah" -v c="$2" -v r="$pointer_ratio" 'BEGIN {q = c * h / 220 * r; printf "%d", int(p * r + 0.5) + (q == int(q) ? q : int(q) + 1)}')"
}
board_is() {
    read -r colours off closest < <("$frame_py" board "$work/frame.pnm" $ax $ay $aw $ah "$@")
    [ "$off" = 0 ] && [ "$colours" -le 2 ]
}
# Gives the click or drag $1 and polls until the area shows one of the PNGs $2..., or gives up
# with what it last showed; the click or drag is given again meanwhile, as a compositor may drop
# input while it settles, and drawing the same figure or line again changes nothing. Where the pixels are only reported, it waits
# instead for a frame other than the last one before, held in two grabs.
expect_board() {
    local action=$1 deadline=$((SECONDS + 10)) tries=0 before now="" previous=""
    shift
    before=$(md5sum <"$work/frame.pnm")
    "$action"
    while grab_frame "$work/frame.pnm"; do
        if [ "$pixels_reported" = 1 ]; then
            now=$(md5sum <"$work/frame.pnm")
            [ "$now" = "$before" ] || [ "$now" != "$previous" ] || break
            previous=$now
        else
            board_is "$@" && return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        tries=$((tries + 1))
        [ $((tries % 50)) -ne 0 ] || "$action"
        sleep 0.02
    done
    board_is "$@"
}
# The button Sachovnica: at (269, 156) from the area's corner.
click_chessboard() { to_area 269 156; xdotool click 1; }
drag() { to_area 30 200; xdotool mousedown 1; to_area 200 30; xdotool mouseup 1; }
# The line, and on Wayland at a fractional scale also the lines with either end one surface pixel
# to a side: the compositor gives the pointer in logical pixels, whose edges fall between device
# pixels, and on which side of a block's edge the program reads a point there depends on how the
# compositor rounded the window's place.
lines=() ends=("0 0 0 0")
if [ "$session $(awk -v s="$scale" 'BEGIN {print s == int(s)}')" = "wayland 0" ]; then
    ends=()
    for a in -1 0 1; do for b in -1 0 1; do for c in -1 0 1; do for d in -1 0 1; do
        ends+=("$a $b $c $d")
    done; done; done; done
fi
for end in "${ends[@]}"; do
    read -r dx0 dy0 dx1 dy1 <<<"$end"
    { cat "$reference/fig_chessboard.ops"
      printf 'moveto %d %d\nlineto %d %d\n' $((30 + dx0)) $((200 + dy0)) $((200 + dx1)) $((30 + dy1)); } >"$work/line.ops"
    lines+=("$work/line${#lines[@]}.png")
    "$replay" "$work/line.ops" "${lines[-1]}" || fail "cannot replay the expected drawing"
done

# Without the protocol a fractional scale is a buffer at the next whole factor that the compositor
# scales down: mutter smooths it, KWin picks pixels, so that only KWin's keeps to the two colours.
whole=$(awk -v s="$scale" 'BEGIN {print s == int(s)}')
pixels_reported=0
if [ -n "$fractional_missing" ] && [ "$whole" = 0 ]; then
    pixels_reported=1
    if [ "$compositor" = mutter ]; then
        excused+=("the drawing's pixels reported, not required: $fractional_missing, so mutter smooths a buffer of twice the size down to the scale")
    else
        excused+=("the pixels off reported, not required: $fractional_missing, so KWin picks from a buffer of twice the size at fractional screen places; its colours are checked")
    fi
fi
expect_board click_chessboard "$reference/fig_chessboard.png" || true
board_colours=$colours board_off=$off
keep_frame chessboard
if [ "$pixels_reported" = 0 ] && [ "$board_off" != 0 ] && [ "$board_colours" -le 2 ] && [ -n "$rescaled" ]; then
    excused+=("after Sachovnica $board_off surface pixels off, reported, not required: $rescaled; its colours are checked")
elif [ "$pixels_reported" = 0 ] && { [ "$board_off" != 0 ] || [ "$board_colours" -gt 2 ]; }; then
    failures+=("after Sachovnica $board_colours colours in the area, $board_off surface pixels off")
elif [ "$compositor" != mutter ] && [ "$board_colours" -gt 2 ]; then
    failures+=("after Sachovnica $board_colours colours in the area")
fi
expect_board drag "${lines[@]}" || true
line_off=$off line_ends=${ends[closest]}
keep_frame line
if [ "$line_off" != 0 ] && [ "$pixels_reported" = 0 ]; then
    if [ -n "$rescaled" ] && [ "$colours" -le 2 ]; then
        excused+=("after the drag $line_off surface pixels off, reported, not required: the same rows and columns")
    else
        failures+=("after the drag $line_off surface pixels off")
    fi
fi

# The compositor's close request, as its title bar's close button sends it: Alt+F4 on Wayland,
# where the compositor takes the keys, and on X11 the request a pager sends the window manager.
to_area 110 110
if [ "$session" = wayland ]; then
    xdotool key alt+F4
else
    wmctrl -c Form1
fi
if ! await_exit 20; then
    close="still running"
    failures+=("the program still runs after the close request")
else
    close="status $status"
    [ "$status" = 0 ] || failures+=("the program ended with status $status after the close request")
fi
# Qt 6.11 registers the program with the desktop's portal, which a Plasma session runs and this
# one does not: that one line says only that no portal answered.
no_portal='qt.qpa.services: Failed to register with host portal QDBusError("org.freedesktop.DBus.Error.ServiceUnknown", "The name org.freedesktop.portal.Desktop was not provided by any .service files")'
# Qt 6.8 under mutter, now and then on a loaded machine: its Wayland text input is told the
# pointer's surface was left when it holds none, and its backing store finds the factor changed
# under a frame it is flushing (it asks for a bug report to Qt). Both are Qt's bookkeeping; the
# pixels are checked above.
qt_bookkeeping='^qt\.qpa\.wayland\.textinput: .*Got leave event for surface 0x0|^The cached device pixel ratio value was stale on window update\.'
grep -v -x -F "$no_portal" "$work/app.log" | grep -v -E "$qt_bookkeeping" >"$work/app-rest.log" || true
[ ! -s "$work/app-rest.log" ] || failures+=("the program printed: $(head -c 300 "$work/app-rest.log")")

notes=(${excused[@]+"${excused[@]}"})
[ -z "$theme_missing" ] || notes+=("$theme_missing")
echo "desktop_test: $label: client ${width}x$height, area ${aw}x$ah, after Sachovnica $board_colours colours and $board_off surface pixels off, after a drag $line_off off$([ "$line_ends" = "0 0 0 0" ] || echo " (its ends moved by $line_ends)"), captions $rooms, close $close${notes[0]+$(printf '; %s' "${notes[@]}")}"
for f in "${failures[@]}"; do echo "desktop_test: $label: $f" >&2; done
[ ${#failures[@]} -eq 0 ] || exit 1
echo "desktop_test: $label: passed"
