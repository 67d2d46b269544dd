#!/usr/bin/env python3
"""Draws the HUD's picture sprites as small PNGs under assets/sprites/ (standard library
only, so any machine with python3 can remake them):

    tools/make_sprites.py

steering_wheel.png: a dark rim with three spokes and a hub, antialiased, on transparency.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "sprites")


def write_png(path, size, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def coverage(inside, x, y, n=4):
    """Share of the pixel at (x, y) inside the shape, from n x n samples."""
    hits = 0
    for i in range(n):
        for j in range(n):
            if inside(x + (i + 0.5) / n, y + (j + 0.5) / n):
                hits += 1
    return hits / (n * n)


def steering_wheel(size=128):
    c = size / 2
    rim_out, rim_in = size * 0.48, size * 0.38
    hub = size * 0.12
    spoke_half = size * 0.045

    def rim(x, y):
        d = math.hypot(x - c, y - c)
        return rim_in <= d <= rim_out

    def spokes_and_hub(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if d <= hub:
            return True
        if d > rim_in + 1:
            return False
        # Spokes to the left, to the right and down, as on a bus's wheel.
        for ax, ay in ((1, 0), (-1, 0), (0, 1)):
            along = dx * ax + dy * ay
            across = abs(-dx * ay + dy * ax)
            if along > 0 and across <= spoke_half:
                return True
        return False

    px = []
    for y in range(size):
        for x in range(size):
            a_rim = coverage(rim, x, y)
            a_in = coverage(spokes_and_hub, x, y)
            a = max(a_rim, a_in)
            # The rim darker than the spokes, with a lighter band on its top half.
            shade = 0.18 if a_rim >= a_in else 0.32
            if a_rim > 0 and y < c and math.hypot(x - c, y - c) > (rim_in + rim_out) / 2:
                shade += 0.12
            v = int(round(255 * shade))
            px += [v, v, int(round(v * 1.05)), int(round(255 * a))]
    return px


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "steering_wheel.png"), 128, steering_wheel(128))


if __name__ == "__main__":
    main()
