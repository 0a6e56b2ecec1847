#!/usr/bin/env python3
"""Draws the frames of the demo's sparkle symbol: SPARK1..SPARK3, 32 x 32
pictures of a four-pointed star that grows, in pale yellow with alpha.
Writes them into games/demo/pictures/. Needs only the standard library."""
import os
import struct
import zlib

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")


def png(path, width, height, rgba_rows):
    raw = b"".join(b"\0" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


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


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for k, radius in enumerate((6, 10, 15), start=1):
        png(os.path.join(OUT, "SPARK%d.png" % k), SIZE, SIZE, star(radius))
