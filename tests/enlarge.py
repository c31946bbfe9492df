#!/usr/bin/env python3
"""Enlarges a binary PPM image (P6, 8 bits) from standard input to SIZE x SIZE pixels on standard
output as the program shows its surface on the screen: each output pixel takes the input pixel
under its centre, and where a centre falls on the edge between two, the one after the edge.
Image tools break those ties each their own way, through floating point, so tests use this.
usage: convert IN.png ppm:- | tests/enlarge.py SIZE | convert ppm:- OUT.png"""
import sys


def read_ppm(data):
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("enlarge.py: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + 3 * width * height]


def sampled(d, source, size):
    # The source pixel under the centre of pixel d: floor((d + 1/2) * source / size), exactly.
    return (2 * d + 1) * source // (2 * size)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tests/enlarge.py SIZE <IN.ppm >OUT.ppm")
    size = int(sys.argv[1])
    width, height, pixels = read_ppm(sys.stdin.buffer.read())
    columns = [sampled(x, width, size) for x in range(size)]
    out = bytearray()
    for y in range(size):
        row = pixels[3 * width * sampled(y, height, size):3 * width * (sampled(y, height, size) + 1)]
        for x in columns:
            out += row[3 * x:3 * x + 3]
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (size, size) + bytes(out))


main()
