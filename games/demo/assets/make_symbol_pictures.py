#!/usr/bin/env python3
"""Draws the frames of the demo's manga symbols: the sparkle SPARK1..SPARK3
(32 x 32, a four-pointed star that grows, in pale yellow with alpha), the
sweat drop SYM_SWEAT1..3, the anger mark SYM_ANGER1..2 and the shock lines
SYM_SHOCK1..2. Writes them into games/demo/pictures/. Needs only the
standard library."""
import math
import os
import struct
import zlib

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")


def write_png(path, width, height, scanlines):
    """Writes an RGBA PNG from its scanlines, each already led by its
    filter byte."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(scanlines, 9)))
        f.write(chunk(b"IEND", b""))


def png(path, width, height, rgba_rows):
    write_png(path, width, height, b"".join(b"\0" + bytes(row) for row in rgba_rows))


def star(radius):
    """A four-pointed star: |x|^0.5 + |y|^0.5 <= radius^0.5 about the centre."""
    rows = []
    c = (SIZE - 1) / 2
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = abs(x - c) ** 0.5 + abs(y - c) ** 0.5
            a = max(0.0, min(1.0, (radius ** 0.5 - d) * 2.0))
            row += [255, 240, 140, int(a * 255)]
        rows.append(row)
    return rows


def shape(width, height, inside, colour, edge=(40, 40, 60)):
    """A picture from a coverage function inside(x, y) -> 0..1, sampled 3 x 3
    per pixel, with a dark rim where the coverage of a grown shape exceeds
    that of the shape."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            inner = outer = 0.0
            for sy in (0.17, 0.5, 0.83):
                for sx in (0.17, 0.5, 0.83):
                    inner += inside(x + sx, y + sy, 0.0)
                    outer += inside(x + sx, y + sy, 1.6)
            inner /= 9
            outer /= 9
            a = max(inner, outer)
            t = inner / a if a else 0
            row += [int(edge[i] + (colour[i] - edge[i]) * t) for i in range(3)] + [int(a * 255)]
        rows.append(row)
    return rows


def drop(scale):
    def inside(x, y, g):
        cx, cy, r = 12, 24, 9 * scale + g
        if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
            return 1.0
        top = 24 - 22 * scale - g * 1.5
        if top <= y <= cy and abs(x - cx) <= r * (y - top) / (cy - top):
            return 1.0
        return 0.0
    return shape(24, 36, inside, (150, 210, 250))


def anger(scale):
    """Four bulging arcs round a centre: the vein mark."""
    def inside(x, y, g):
        dx, dy = x - 24, y - 24
        for qx, qy in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
            px, py = dx * qx, dy * qy
            if px > 2 - g and py > 2 - g:
                d = math.hypot(px - 16 * scale, py - 16 * scale)
                if abs(d - 11 * scale) <= 3 + g and px <= 16 * scale and py <= 16 * scale:
                    return 1.0
        return 0.0
    return shape(48, 48, inside, (230, 50, 50))


def shock(spread):
    """Three strokes fanning out upwards above a head."""
    def inside(x, y, g):
        for ang in (-0.5 * spread, 0.0, 0.5 * spread):
            ax, ay = 45 + math.sin(ang) * 14, 56 - math.cos(ang) * 14
            bx, by = 45 + math.sin(ang) * 50, 56 - math.cos(ang) * 50
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            w = 4.5 * (1 - t) + 1.5 + g
            if math.hypot(x - ax - t * vx, y - ay - t * vy) <= w:
                return 1.0
        return 0.0
    return shape(90, 60, inside, (255, 250, 230))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for k, radius in enumerate((6, 10, 15), start=1):
        png(os.path.join(OUT, "SPARK%d.png" % k), SIZE, SIZE, star(radius))
    for k, scale in enumerate((0.6, 0.8, 1.0), start=1):
        png(os.path.join(OUT, "SYM_SWEAT%d.png" % k), 24, 36, drop(scale))
    for k, scale in enumerate((0.8, 1.0), start=1):
        png(os.path.join(OUT, "SYM_ANGER%d.png" % k), 48, 48, anger(scale))
    for k, spread in enumerate((0.9, 1.3), start=1):
        png(os.path.join(OUT, "SYM_SHOCK%d.png" % k), 90, 60, shock(spread))
