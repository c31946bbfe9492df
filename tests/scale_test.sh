#!/usr/bin/env bash
# Runs the program on the X server in $DISPLAY at the display scales users have (Xft.dpi 96 to
# 192, QT_SCALE_FACTOR 1.5 and 2, Plasma's QT_SCREEN_SCALE_FACTORS at 125 %) and measures on the
# screen that each is the 96-dpi window enlarged by the desktop's factor, whole or not: the client
# size, the room around every caption against the 96-dpi window's, the drawing area's pixels as
# blocks of whole screen pixels in the surface's own colours after the chessboard, a freehand
# stroke and "Pis", and the "Ahoj" text cell of 96 x 45 surface pixels. Prints what it measured,
# one line per scale.
# usage: tests/scale_test.sh PROGRAM REFERENCE_DIR OUT_DIR
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 PROGRAM REFERENCE_DIR OUT_DIR" >&2; exit 2; }
program=$1 reference=$2 out=$3

source "$(dirname "$0")/screen_checks.sh"

captions=(Pis Zmaz Nakresli pyramida Snehuliak Terc Sachovnica)

# The window's client area as a PNG.
grab_window() { import -window root -crop "$(scaled 341)x$(scaled 247)+$client_x+$client_y" +repage "$1"; }

# Whether x is within d of y, for decimals.
near() { awk -v x="$1" -v y="$2" -v d="$3" 'BEGIN { exit !(x - y <= d && y - x <= d) }'; }

# Room between each button's edge and its caption's ink, as "left/right/top/bottom" per button.
# The ink is what is darker than mid-grey inside the button's border.
caption_margins() {
    local window=$1 i inset box w h x y margins=() width height
    inset=$(scaled 3) width=$(scaled 75) height=$(scaled 25)
    for i in "${!captions[@]}"; do
        box=$(convert "$window" -crop "$((width - 2 * inset))x$((height - 2 * inset))+$(($(scaled 240) + inset))+$(($(scaled $((16 + 24 * i))) + inset))" \
            +repage -colorspace Gray -threshold 50% -format '%@' info:)
        IFS='x+' read -r w h x y <<<"$box"
        margins+=("$((inset + x))/$((width - inset - x - w))/$((inset + y))/$((height - inset - y - h))")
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

click_button() { xdotool mousemove $((client_x + $(scaled 277))) $((client_y + $(scaled $((28 + 24 * $1))))) click 1; }

# Every surface pixel shown as one colour: the area sampled down to the surface, one screen pixel
# of each block, and up again as the screen shows it gives the area back unchanged.
expect_whole_blocks() {
    grab_area "$work/shown.png"
    convert "$work/shown.png" -sample '220x220!' "$work/surface.png"
    enlarge "$work/surface.png" "$work/blocks.png"
    local diff
    diff=$(pixels_differing "$work/blocks.png" "$work/shown.png")
    [ "$diff" = 0 ] && return 0
    mkdir -p "$out"
    cp "$work/shown.png" "$out/shown.png"
    cp "$work/blocks.png" "$out/blocks.png"
    fail "$label: after $1, $diff screen pixels differ from their surface pixel's block; images in $out"
}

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

# One scale: Xft.dpi, the factor the window is expected to show, the program's environment.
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
    [ "$width x $height" = "$(scaled 341) x $(scaled 247)" ] ||
        fail "$label: client size $width x $height, expected $(scaled 341) x $(scaled 247)"
    area_x=$((client_x + $(scaled 8))) area_y=$((client_y + $(scaled 16)))

    # Captions, before any button is hovered or pressed, once the first frame is on the screen.
    convert -size "$(scaled 220)x$(scaled 220)" xc:white "$work/blank.png"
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
                # Hinting may move an edge of an enlarged caption's ink by up to two screen pixels,
                # and a fractional factor rounds the button's edges by one more.
                near "${g[j]}" "$(awk -v k="$k" -v w="${w[j]}" 'BEGIN { print k * w }')" \
                    "$(awk -v k="$k" 'BEGIN { print 2 * (k - 1) + (k != int(k)) }')" ||
                    fail "$label: \"${captions[i]}\" has margins ${got[i]}, at 96 dpi ${want[i]} (left/right/top/bottom)"
            done
        done
    fi

    # The chessboard from the keyboard: every screen pixel the surface pixel under its centre.
    xdotool windowfocus "$window"
    xdotool key Tab Tab Tab Tab Tab Tab space
    enlarge "$reference/fig_chessboard.png" "$work/expected.png"
    wait_for_area "$work/expected.png" "$label: chessboard"

    # A freehand stroke over the board, in steps that end between screen pixels of a block.
    local step
    xdotool mousemove $((area_x + 5)) $((area_y + 7)) mousedown 1
    for step in $(seq 1 40); do
        xdotool mousemove $((area_x + 5 + 6 * step)) $((area_y + 7 + (step % 2) * 9 + 5 * step))
    done
    xdotool mouseup 1
    grab_area "$work/board.png"
    settle grab_area "$work/stroke.png" "$work/expected.png"
    expect_whole_blocks "a stroke"

    # "Ahoj" on the brush of a random rectangle, until a cell falls wholly inside the area; the
    # cell is what "Pis" changed.
    local cell="" attempt side
    side=$(scaled 220)
    grab_area "$work/after.png"
    for attempt in $(seq 30); do
        click_button 2
        settle grab_area "$work/before.png" "$work/after.png"
        click_button 0
        settle grab_area "$work/after.png" "$work/before.png"
        cell=$(changed_box "$work/before.png" "$work/after.png")
        IFS='x+' read -r w h x y <<<"$cell"
        [ $((x + w)) -lt "$side" ] && [ $((y + h)) -lt "$side" ] && break
    done
    expect_whole_blocks "\"Pis\""
    # At a fractional factor 96 x 45 surface pixels take the whole screen pixels nearest that
    # size times the factor, depending on where the cell begins.
    IFS='x+' read -r w h x y <<<"$cell"
    near "$w" "$(awk -v k="$k" 'BEGIN { print 96 * k }')" 0.99 &&
        near "$h" "$(awk -v k="$k" 'BEGIN { print 45 * k }')" 0.99 ||
        fail "$label: the text cell is ${w}x$h screen pixels, expected 96 x 45 times $k"

    echo "scale_test: $label: factor $k, client ${width}x$height, cell ${w}x$h, caption margins (l/r/t/b) $margins"
    stop_program
}

margins_96=""
run_at 96 1
run_at 120 1.25
run_at 144 1.5
run_at 168 1.75
run_at 192 2
run_at 96 1.5 QT_SCALE_FACTOR=1.5
run_at 96 2 QT_SCALE_FACTOR=2
# Plasma's 125 % on X11: the factor for Qt programs, with Xft.dpi left at 96.
run_at 96 1.25 "QT_SCREEN_SCALE_FACTORS=screen=1.25;"
echo "scale_test: passed"
