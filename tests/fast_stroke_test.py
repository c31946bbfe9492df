#!/usr/bin/env python3
"""A fast left drag along a tight zigzag, as the first stroke after start, on a quiet machine and
on one kept busy: every visited point must end up within a pixel of the ink.

Runs on the X server in $DISPLAY (scripts/with-xvfb.sh starts one). One xdotool process sends
the press, the moves and the release, then a short line below; the drawing area is grabbed from
the screen once that line shows. A raw Xlib client (xlib-scribble) takes the same drag in the
same case: what it misses is lost before any client, and the program may miss no more than it.

usage: tests/fast_stroke_test.py PROGRAM XLIB_SCRIBBLE OUT_DIR
"""
import os
import subprocess
import sys
import time

MOVES = 1500
AREA = 220
# Within the client area, where the program has its drawing area.
AREA_X, AREA_Y = 8, 16


def zigzag():
    """Surface points: rows 14 pixels apart, each a zigzag 10 pixels high in steps of 2 pixels,
    so that each move is a corner and a lost one shows as a chord 10 pixels from its point."""
    points, row, x, step, top = [], 0, 6, 2, True
    while len(points) < MOVES + 1:
        points.append((x, 6 + 14 * row + (0 if top else 10)))
        top = not top
        x += step
        if not 6 <= x <= 213:
            step, row = -step, row + 1
            x += 2 * step
    return points


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def window_origin(name):
    # Looks every 20 ms; the deadline only keeps a broken start from hanging the run.
    deadline = time.monotonic() + 30
    while not (ids := subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                     capture_output=True, text=True).stdout.split()):
        if time.monotonic() > deadline:
            fail("no visible window named " + name + " after 30 seconds")
        time.sleep(0.02)
    info = subprocess.run(["xwininfo", "-id", ids[0]], capture_output=True, text=True,
                          check=True).stdout
    def field(label):
        return int(next(l for l in info.splitlines() if label in l).split()[-1])
    return field("Absolute upper-left X"), field("Absolute upper-left Y")


def grab(x, y):
    """The area's pixels on the screen: 8-bit RGB, row by row."""
    ppm = subprocess.run(["import", "-window", "root", "-crop", f"{AREA}x{AREA}+{x}+{y}",
                          "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    # "P6 W H 255" and the pixels.
    header = ppm.split(maxsplit=4)
    if header[:4] != [b"P6", str(AREA).encode(), str(AREA).encode(), b"255"]:
        fail("unexpected grab header %r" % header[:4])
    return header[4]


# A short stroke below the zigzag, sent after it: the client handles events in order, so once
# this line shows, every move of the zigzag has been drawn and shown.
SENTINEL_Y, SENTINEL_X = 217, (20, 200)


def grab_when_drawn(x, y):
    """The area once the line sent after the zigzag shows, however far behind a busy machine
    (or a slow start) has put the client."""
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        pixels = grab(x, y)
        if all(is_ink(pixels, sx, SENTINEL_Y) for sx in range(*SENTINEL_X)):
            return pixels
        # Not more often: the grabs would take time from the client while it still draws.
        time.sleep(0.3)
    fail("the line sent after the zigzag did not show within two minutes")


def is_ink(pixels, x, y):
    if not (0 <= x < AREA and 0 <= y < AREA):
        return False
    i = 3 * (y * AREA + x)
    return pixels[i:i + 3] != b"\xff\xff\xff"


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5


def count(pixels, points):
    """Visited points with no ink within a pixel, and ink pixels more than a pixel and a half
    from the path (chords past lost corners, or lines to wrong places)."""
    missed = [p for p in points
              if not any(is_ink(pixels, p[0] + dx, p[1] + dy) for dx in (-1, 0, 1)
                         for dy in (-1, 0, 1))]
    # The path's segments near each row of pixels, so that the stray check stays cheap.
    near_row = [[] for _ in range(AREA)]
    for a, b in zip(points, points[1:]):
        for y in range(max(0, min(a[1], b[1]) - 2), min(AREA, max(a[1], b[1]) + 3)):
            near_row[y].append((a, b))
    stray = [(x, y) for y in range(SENTINEL_Y - 2) for x in range(AREA)
             if is_ink(pixels, x, y)
             and all(distance_to_segment(x, y, a, b) > 1.5 for a, b in near_row[y])]
    return missed, stray


def save_png(pixels, path):
    ppm = b"P6 %d %d 255\n" % (AREA, AREA) + pixels
    subprocess.run(["convert", "ppm:-", path], input=ppm, check=True)


def drag(command, name, points, busy, out):
    """Starts the client, drags once, and returns (missed, stray, moves a second)."""
    log = open(out[:-len(".png")] + ".log", "w")
    client = subprocess.Popen(command, stderr=log)
    loops = []
    try:
        wx, wy = window_origin(name)
        ax, ay = wx + AREA_X, wy + AREA_Y
        # The first frame is up once the area shows white.
        deadline = time.monotonic() + 30
        while grab(ax, ay) != b"\xff" * (3 * AREA * AREA):
            if time.monotonic() > deadline:
                fail(name + ": the drawing area never showed white")
            time.sleep(0.02)
        if busy:
            # Bounded, in case this script dies before it stops them.
            loops = [subprocess.Popen(["timeout", "120", "sh", "-c", "while :; do :; done"])
                     for _ in range(2)]
            time.sleep(0.5)
        args = []
        for i, (x, y) in enumerate(points):
            args += ["mousemove", str(ax + x), str(ay + y)]
            if i == 0:
                args += ["mousedown", "1"]
        args += ["mouseup", "1"]
        for i, sx in enumerate(SENTINEL_X):
            args += ["mousemove", str(ax + sx), str(ay + SENTINEL_Y), "mousedown" if i == 0
                     else "mouseup", "1"]
        start = time.monotonic()
        subprocess.run(["xdotool"] + args, check=True, timeout=300)
        rate = (len(points) - 1) / (time.monotonic() - start)
        for loop in loops:
            loop.terminate()
        pixels = grab_when_drawn(ax, ay)
        save_png(pixels, out)
        missed, stray = count(pixels, points)
        return missed, stray, rate
    finally:
        for loop in loops:
            loop.terminate()
            loop.wait()
        client.terminate()
        client.wait()
        log.close()


def main():
    if len(sys.argv) != 4:
        print("usage: fast_stroke_test.py PROGRAM XLIB_SCRIBBLE OUT_DIR", file=sys.stderr)
        return 2
    program, scribble, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    points = zigzag()
    failures = []
    for case, busy in (("quiet", False), ("busy", True)):
        results = {}
        for who, command, name in (("xlib", [scribble], "^Xlib scribble$"),
                                   ("program", [program], "^Form1$")):
            png = os.path.join(out, f"{case}-{who}.png")
            missed, stray, rate = drag(command, name, points, busy, png)
            results[who] = (missed, stray)
            print(f"{case}, {who}: {len(missed)} of {len(points)} visited points missed, "
                  f"{len(stray)} ink pixels off the path, {rate:.0f} moves a second ({png})")
        (xlib_missed, xlib_stray), (missed, stray) = results["xlib"], results["program"]
        # A bound from a client that drew next to nothing would let anything pass.
        if len(xlib_missed) > len(points) // 2:
            failures.append(f"{case}: the Xlib client missed {len(xlib_missed)} points, so the "
                            "drag or the grab went wrong")
        if len(missed) > len(xlib_missed):
            failures.append(f"{case}: {len(missed)} visited points without ink within a pixel, "
                            f"the Xlib client {len(xlib_missed)}; first: {missed[:10]}")
        if len(stray) > len(xlib_stray):
            failures.append(f"{case}: {len(stray)} ink pixels off the path, the Xlib client "
                            f"{len(xlib_stray)}; first: {stray[:10]}")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
