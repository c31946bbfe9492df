#!/usr/bin/python3
"""Reads one frame of what a compositor shows (a PNG or PPM in its physical pixels) for
tests/desktop_test.sh. Subcommands, each printing one line:
  area FRAME               the blank drawing area "X Y W H": the pure white block, square within two pixels, of
                            200 to 460 pixels a side; nothing while none shows
  window FRAME X Y W H      from the area, the client area's size "W H" and the room between
                            each caption's ink and its button's edges "l/r/t/b" ... ("-" where
                            a button shows no ink)
  board FRAME X Y W H EXPECTED...  the colours in the area, how many of its 220 x 220 surface
                            pixels show on the screen other than in the 220 x 220 PNG EXPECTED
                            closest to it, and which that is (from 0)
"""
import re
import subprocess
import sys


def read(png):
    """The PNG or binary PPM as (width, height, RGB bytes), through ImageMagick."""
    with open(png, "rb") as file:
        data = file.read()
    if not data.startswith(b"P6"):
        data = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                              capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    return int(header[1]), int(header[2]), data[header.end():]


def pixel(image, x, y):
    width, _, rgb = image
    at = 3 * (y * width + x)
    return rgb[at:at + 3]


def find_area(image):
    width, height, rgb = image
    # Any whole or fractional factor from 0.9 to 2.1 for a side of 220 surface pixels.
    run = re.compile(rb"(?:\xff\xff\xff){198,462}")
    first, box = None, None
    for y in range(height + 1):
        row = rgb[3 * width * y:3 * width * (y + 1)]
        found = next((m for m in run.finditer(row) if m.start() % 3 == 0), None)
        span = found and (found.start() // 3, found.end() // 3)
        if box is not None and span != box:
            # A compositor's rounding may take a row off the square and add a column to it.
            if abs((y - first) - (box[1] - box[0])) <= 2:
                print(box[0], first, box[1] - box[0], y - first)
                return
            box = None
        if box is None and span:
            first, box = y, span


def measure_window(image, x, y, w, h):
    width, height, _ = image
    # The layout at the factor the area shows.
    scale = w / 220
    client_x, client_y = x - round(8 * scale), y - round(16 * scale)
    # The form's own colour, left of the area; the client ends where it stops, right of the
    # buttons and below the area.
    background = pixel(image, client_x + round(4 * scale), y + h // 2)
    right = x + w + 1
    while right < width and pixel(image, right, y + h - 3) == background:
        right += 1
    bottom = y + h + 1
    while bottom < height and pixel(image, x + 3, bottom) == background:
        bottom += 1
    # A title bar drawn by the client may frame it in the form's colour: as wide on every side
    # as it shows left of the client.
    left = x - 1
    while left > 0 and pixel(image, left - 1, y + h // 2) == background:
        left -= 1
    frame = max(0, client_x - left)
    right, bottom = right - frame, bottom - frame
    rooms = []
    for i in range(7):
        left, top = client_x + round(240 * scale), client_y + round((16 + 24 * i) * scale)
        bw, bh = round(75 * scale), round(25 * scale)
        inset = round(3 * scale)  # inside the button's border and its shading
        ink = [(px, py) for py in range(top + inset, top + bh - inset)
               for px in range(left + inset, left + bw - inset)
               if sum(pixel(image, px, py)) < 3 * 128]
        if not ink:
            rooms.append("-")
            continue
        xs, ys = [p[0] for p in ink], [p[1] for p in ink]
        rooms.append("%d/%d/%d/%d" % (min(xs) - left, left + bw - 1 - max(xs),
                                      min(ys) - top, top + bh - 1 - max(ys)))
    print(right - client_x, bottom - client_y, " ".join(rooms))


def board(image, x, y, w, h, *expected_pngs):
    colours = {pixel(image, px, py) for py in range(y, y + h) for px in range(x, x + w)}
    # Nearest-neighbour scaling: screen pixel p shows the surface pixel under its centre. A surface
    # pixel is off where any screen pixel of its block shows another colour.
    shown = [((2 * px + 1) * 220 // (2 * w), (2 * py + 1) * 220 // (2 * h), pixel(image, x + px, y + py))
             for py in range(h) for px in range(w)]
    counts = []
    for png in expected_pngs:
        _, _, rgb = read(png)
        counts.append(len({(i, j) for i, j, colour in shown
                           if colour != rgb[3 * (220 * j + i):3 * (220 * j + i) + 3]}))
    best = min(range(len(counts)), key=counts.__getitem__)
    print(len(colours), counts[best], best)


def main():
    command, frame = sys.argv[1], read(sys.argv[2])
    if command == "area":
        find_area(frame)
    elif command == "window":
        measure_window(frame, *map(int, sys.argv[3:7]))
    elif command == "board":
        board(frame, *map(int, sys.argv[3:7]), *sys.argv[7:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
