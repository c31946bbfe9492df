#!/usr/bin/env bash
# Runs the program on the X server in $DISPLAY with the interface font set as a desktop sets it,
# through qt6ct (DejaVu Sans at 8 to 14 points, Fusion style), at factor 1 and at factor 2, and
# measures on the screen the room between each button's edges and its caption's ink: 2 pixels
# at 96 dpi at least on every side. Fusion clips a caption 1 pixel inside the button's edge, so
# no letter with that room was cut through (that none was cut off whole, button_test checks).
# The seven captions show at one size. Then changes the font while the program runs, and checks
# that at Xft.dpi 120 the captions have the room they have at 96 dpi, enlarged by 1.25. Prints what it measured, one line per set-up.
# usage: tests/caption_fit_test.sh PROGRAM OUT_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PROGRAM OUT_DIR" >&2; exit 2; }
program=$1 out=$2

source "$(dirname "$0")/screen_checks.sh"

captions=(Pis Zmaz Nakresli pyramida Snehuliak Terc Sachovnica)
config=$work/config
mkdir -p "$config/qt6ct"

# The desktop's interface font, as qt6ct's settings dialog writes it; qt6ct watches the file.
set_font() {
    cat >"$config/qt6ct/qt6ct.conf.new" <<CONF
[Appearance]
style=Fusion

[Fonts]
general="DejaVu Sans,$1,-1,5,50,0,0,0,0,0"
fixed="DejaVu Sans Mono,$1,-1,5,50,0,0,0,0,0"
CONF
    mv "$config/qt6ct/qt6ct.conf.new" "$config/qt6ct/qt6ct.conf"
}

grab_window() { import -window root -crop "$(scaled 341)x$(scaled 247)+$client_x+$client_y" +repage "$1"; }

# Sets margins to the room between each button's edges and its caption's ink, "left/right/top/
# bottom" per button, and ink_width to the width of the first caption's ink. The faces of the seven buttons inside their
# 1-pixel frames are alike, so the lightest of the seven at each pixel is the face without ink;
# ink is what is darker than that by 5 % or more, the soft edges of the glyphs included.
caption_margins() {
    local window=$1 i box w h x y all=()
    for i in "${!captions[@]}"; do
        convert "$window" -crop "$(scaled 73)x$(scaled 23)+$(scaled 241)+$(scaled $((17 + 24 * i)))" \
            +repage -colorspace Gray "$work/button$i.png"
    done
    convert "$work"/button?.png -evaluate-sequence max "$work/face.png"
    for i in "${!captions[@]}"; do
        box=$(convert "$work/face.png" "$work/button$i.png" -compose difference -composite \
            -threshold 5% -format '%@' info:)
        IFS='x+' read -r w h x y <<<"$box"
        [ "$i" -gt 0 ] || ink_width=$w
        all+=("$(($(scaled 1) + x))/$(($(scaled 74) - x - w))/$(($(scaled 1) + y))/$(($(scaled 24) - y - h))")
    done
    margins="${all[*]}"
}

# Fails unless every caption has 2 pixels at 96 dpi on every side.
check_margins() {
    local label=$1 margins=$2 i side m
    read -ra m <<<"$margins"
    for i in "${!captions[@]}"; do
        IFS=/ read -ra side <<<"${m[i]}"
        for s in "${side[@]}"; do
            if [ "$s" -lt $((2 * k)) ]; then
                mkdir -p "$out"
                cp "$work/window.png" "$out/window.png"
                fail "$label: \"${captions[i]}\" has margins ${m[i]} (left/right/top/bottom), less than $((2 * k)) screen pixels; window in $out/window.png"
            fi
        done
    done
}

# Fails unless the captions show at one size. Those without descenders (all but "pyramida") then
# stand on one baseline, and those whose tallest letters are alike are as tall: "Zmaz" and "Terc"
# (capitals), "Nakresli", "Snehuliak" and "Sachovnica" (k, l and h).
check_one_size() {
    local label=$1 margins=$2 i side m bottoms=() heights=()
    read -ra m <<<"$margins"
    for i in "${!captions[@]}"; do
        IFS=/ read -ra side <<<"${m[i]}"
        bottoms[i]=${side[3]}
        heights[i]=$((24 * k - side[2] - side[3]))
    done
    local baseline="${bottoms[0]} ${bottoms[1]} ${bottoms[2]} ${bottoms[4]} ${bottoms[5]} ${bottoms[6]}"
    if [ "$(tr ' ' '\n' <<<"$baseline" | sort -u | wc -l)" -ne 1 ] ||
        [ "${heights[1]}" -ne "${heights[5]}" ] || [ "${heights[2]}" -ne "${heights[4]}" ] ||
        [ "${heights[2]}" -ne "${heights[6]}" ]; then
        mkdir -p "$out"
        cp "$work/window.png" "$out/window.png"
        fail "$label: the captions show at more than one size: margins (l/r/t/b) $margins; window in $out/window.png"
    fi
}

start_program() {
    label=$1
    XDG_CONFIG_HOME=$config QT_QPA_PLATFORMTHEME=qt6ct "$program" 2>"$work/app.log" &
    app_pid=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1) ||
        fail "$label: no visible window named Form1"
    read -r client_x client_y < <(xwininfo -id "$window" | awk '
        /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    sleep 0.3
}

# Each size at each factor. Up to 9 points every caption fits, and a larger font must reach the
# screen as larger ink in "Pis", or the desktop's setting did not reach the program; from 12
# points "Sachovnica" must shrink, and the others with it.
for k in 1 2; do
    echo "Xft.dpi: $((96 * k))" | xrdb -nocpp -merge
    previous_width=0
    for points in 8 9 11 12 14; do
        set_font "$points"
        start_program "$points pt at factor $k"
        grab_window "$work/window.png"
        caption_margins "$work/window.png"
        check_margins "$label" "$margins"
        check_one_size "$label" "$margins"
        if [ "$points" -le 9 ]; then
            [ "$ink_width" -gt "$previous_width" ] ||
                fail "$label: \"Pis\" is $ink_width pixels wide, no wider than at the size before; is qt6ct's font in use?"
        fi
        previous_width=$ink_width
        eval "margins_${points}_$k=\"\$margins\""
        cp "$work/window.png" "$work/window-${points}pt-$k.png"
        echo "caption_fit_test: $label: caption margins (l/r/t/b) $margins"
        stop_program
    done
done

# The desktop's font changed while the program runs: the captions fit the new size, and take
# back the room they had once it is changed back.
k=1
echo "Xft.dpi: 96" | xrdb -nocpp -merge
set_font 8
start_program "8 pt, then 14 pt and 8 pt while running"
grab_window "$work/before.png"
for points in 14 8; do
    set_font "$points"
    deadline=$((SECONDS + 20))
    while grab_window "$work/window.png" && cmp -s "$work/before.png" "$work/window.png"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$label: the window did not change for $points pt"
        sleep 0.2
    done
    sleep 0.5
    grab_window "$work/window.png"
    caption_margins "$work/window.png"
    check_margins "$label" "$margins"
    check_one_size "$label" "$margins"
    want=margins_${points}_1
    [ "$margins" = "${!want}" ] ||
        fail "$label: at $points pt the margins are $margins, at start-up ${!want}"
    cp "$work/window.png" "$work/before.png"
done
echo "caption_fit_test: $label: margins as at start-up"
stop_program

# A desktop at 125 % (Xft.dpi 120): the window at factor 1.25, where its fonts are sized as at
# 96 dpi, with the font the theme sets after start-up and with the one it sets when the user
# changes it: every caption's margins are those at 96 dpi times 1.25, within the two pixels that
# hinting and the rounding of the buttons' edges move them by. The deadline only keeps a broken
# run from hanging; a passing run meets it at once.
wait_for_margins() {
    local points=$1 what=$2 deadline=$((SECONDS + 20)) want i j got at_96 off
    want=margins_${points}_1
    read -ra at_96 <<<"${!want}"
    while [ "$SECONDS" -lt "$deadline" ]; do
        grab_window "$work/window.png"
        caption_margins "$work/window.png"
        read -ra got <<<"${margins//\// }"
        off=0
        for i in "${!got[@]}"; do
            j=$(tr / ' ' <<<"${at_96[*]}" | awk -v i=$((i + 1)) '{ print $i }')
            awk -v g="${got[i]}" -v w="$j" -v k="$k" 'BEGIN { exit !(g - k * w > 2 || k * w - g > 2) }' &&
                off=$((off + 1))
        done
        [ "$off" = 0 ] && return 0
        sleep 0.2
    done
    mkdir -p "$out"
    cp "$work/window.png" "$out/window.png"
    fail "$label: $what, margins (l/r/t/b) $margins, at 96 dpi ${!want}; window in $out/window.png"
}
k=1.25
echo "Xft.dpi: 120" | xrdb -nocpp -merge
set_font 8
start_program "8 pt, then 14 pt while running, at Xft.dpi 120"
wait_for_margins 8 "at start-up"
set_font 14
wait_for_margins 14 "once the font is changed"
echo "caption_fit_test: $label: caption margins (l/r/t/b) $margins, as at 96 dpi times 1.25"
stop_program
echo "caption_fit_test: passed"
