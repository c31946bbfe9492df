#!/usr/bin/env bash
# Runs the program on the X server in $DISPLAY at the display scales users have (Xft.dpi 96 to
# 192, QT_SCALE_FACTOR 1.5 and 2) and measures on the screen that each is the 96-dpi window
# enlarged by a whole factor: the client size, the room around every caption against the 96-dpi
# window's, the drawing area's pixels as uniform blocks of the surface's own colours, and the
# "Ahoj" text cell of 96 x 45 surface pixels. Prints what it measured, one line per scale.
# usage: tests/scale_test.sh PROGRAM REFERENCE_DIR OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PROGRAM REFERENCE_DIR OUT_DIR" >&2; exit 2; }
program=$1 reference=$2 out=$3

source "$(dirname "$0")/screen_checks.sh"

captions=(Pis Zmaz Nakresli pyramida Snehuliak Terc Sachovnica)

# The window's client area as a PNG.
grab_window() { import -window root -crop "$((341 * k))x$((247 * k))+$client_x+$client_y" +repage "$1"; }

# Room between each button's edge and its caption's ink, as "left/right/top/bottom" per button.
# The ink is what is darker than mid-grey inside the button's border.
caption_margins() {
    local window=$1 i inset=$((3 * k)) box w h x y margins=()
    for i in "${!captions[@]}"; do
        box=$(convert "$window" -crop "$((75 * k - 2 * inset))x$((25 * k - 2 * inset))+$((240 * k + inset))+$(((16 + 24 * i) * k + inset))" \
            +repage -colorspace Gray -threshold 50% -format '%@' info:)
        IFS='x+' read -r w h x y <<<"$box"
        margins+=("$((inset + x))/$((75 * k - inset - x - w))/$((inset + y))/$((25 * k - inset - y - h))")
    done
    echo "${margins[*]}"
}

# The bounding box "WxH+X+Y" of the area's pixels that differ between two grabs.
changed_box() {
    local w h x y
    compare "$1" "$2" -compose src -highlight-color black -lowlight-color white "$work/changed.png" 2>/dev/null || true
    # A white border keeps a change in a corner from being taken for the background.
    IFS='x+' read -r w h x y < <(convert "$work/changed.png" -bordercolor white -border 1 -format '%@' info:)
    echo "${w}x$h+$((x - 1))+$((y - 1))"
}

click_button() { xdotool mousemove $((client_x + k * 277)) $((client_y + k * (28 + 24 * $1))) click 1; }

# Grabs with $1 into $2 until two grabs 0.1 s apart are the same, since the program draws
# asynchronously; with $3, a grab equal to that file does not count, as the click or key before
# it has not shown yet. The deadline only keeps a broken run from hanging.
settle() {
    local grab=$1 file=$2 old="" previous="" now deadline=$((SECONDS + 10))
    [ -z "${3:-}" ] || old=$(md5sum <"$3")
    while [ "$SECONDS" -lt "$deadline" ]; do
        "$grab" "$file"
        now=$(md5sum <"$file")
        if [ "$now" != "$old" ]; then
            [ "$now" = "$previous" ] && return 0
            previous=$now
        fi
        sleep 0.1
    done
    fail "$label: the window does not ${3:+change and then }hold still"
}

# One scale: Xft.dpi, the whole factor the window is expected to show, the program's environment.
run_at() {
    local dpi=$1
    k=$2
    shift 2
    label="Xft.dpi $dpi${1:+ $*}"
    echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
    env "$@" "$program" 2>"$work/app.log" &
    app_pid=$!
    find_window "$label: "
    local width height
    read -r client_x client_y width height < <(window_geometry)
    [ "$width x $height" = "$((341 * k)) x $((247 * k))" ] ||
        fail "$label: client size $width x $height, expected $((341 * k)) x $((247 * k))"
    area_x=$((client_x + 8 * k)) area_y=$((client_y + 16 * k))

    # Captions, before any button is hovered or pressed, once the first frame is on the screen.
    convert -size "$((220 * k))x$((220 * k))" xc:white "$work/blank.png"
    wait_for_area "$work/blank.png" "$label: start-up"
    settle grab_window "$work/window.png"
    local margins
    margins=$(caption_margins "$work/window.png")
    if [ -z "${margins_96:-}" ]; then
        margins_96=$margins
    else
        local got want i g w
        read -ra got <<<"$margins"
        read -ra want <<<"$margins_96"
        for i in "${!captions[@]}"; do
            IFS=/ read -ra g <<<"${got[i]}"
            IFS=/ read -ra w <<<"${want[i]}"
            for j in 0 1 2 3; do
                # Hinting may move an edge of an enlarged caption's ink by up to two screen pixels.
                local d=$((g[j] - k * w[j]))
                [ "${d#-}" -le $((2 * (k - 1))) ] || fail "$label: \"${captions[i]}\" has margins ${got[i]}, at 96 dpi ${want[i]} (left/right/top/bottom)"
            done
        done
    fi

    # The chessboard from the keyboard: every surface pixel a k x k block of its own colour.
    xdotool windowfocus "$window"
    xdotool key Tab Tab Tab Tab Tab Tab space
    enlarge "$reference/fig_chessboard.png" "$work/expected.png"
    wait_for_area "$work/expected.png" "$label: chessboard"

    # "Ahoj" on the brush of a random rectangle, until a cell falls wholly inside the area; the
    # cell is what "Pis" changed.
    local cell="" attempt
    grab_area "$work/after.png"
    for attempt in $(seq 30); do
        click_button 2
        settle grab_area "$work/before.png" "$work/after.png"
        click_button 0
        settle grab_area "$work/after.png" "$work/before.png"
        cell=$(changed_box "$work/before.png" "$work/after.png")
        IFS='x+' read -r w h x y <<<"$cell"
        [ $((x + w)) -lt $((220 * k)) ] && [ $((y + h)) -lt $((220 * k)) ] && break
    done
    [ "${cell%%+*}" = "$((96 * k))x$((45 * k))" ] ||
        fail "$label: the text cell is ${cell%%+*} screen pixels, expected $((96 * k))x$((45 * k))"

    echo "scale_test: $label: factor $k, client ${width}x$height, cell ${cell%%+*}, caption margins (l/r/t/b) $margins"
    stop_program
}

margins_96=""
run_at 96 1
run_at 120 1
run_at 144 2
run_at 168 2
run_at 192 2
run_at 96 2 QT_SCALE_FACTOR=1.5
run_at 96 2 QT_SCALE_FACTOR=2
echo "scale_test: passed"
