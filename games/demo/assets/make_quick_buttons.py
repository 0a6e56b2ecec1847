#!/usr/bin/env python3
"""Draws the demo's quick buttons around the message window: SYS_QB01A ..
SYS_QB08A (skip, hide the window, the backlog, auto, quick save, quick load,
save, load), 26 x 26 round tiles in the lighthouse's colours with a small
white mark, and a "C" picture (lit) for skip and auto. Writes them into
games/demo/pictures/ with the PNG writer of make_symbol_pictures.py."""
import os

from make_symbol_pictures import png

SIZE = 26
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")
COLOURS = [(40, 90, 160), (60, 60, 70), (30, 120, 110), (150, 110, 30),
           (120, 50, 50), (50, 110, 50), (90, 60, 130), (60, 100, 140)]


def tile(colour, number, lit):
    c = (SIZE - 1) / 2
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            a = max(0.0, min(1.0, (SIZE / 2 - d)))
            r, g, b = [min(255, v + 80) for v in colour] if lit else colour
            # The mark: number + 1 dots in a row across the middle.
            dots = number + 1
            for k in range(dots):
                dx = c - (dots - 1) * 2 + 4 * k
                if abs(x - dx) <= 1 and abs(y - c) <= 1:
                    r = g = b = 255
            row += [r, g, b, int(a * 255)]
        rows.append(row)
    return rows


for i, colour in enumerate(COLOURS):
    png(os.path.join(OUT, "SYS_QB%02dA.png" % (i + 1)), SIZE, SIZE, tile(colour, i, False))
    if i in (0, 3):
        png(os.path.join(OUT, "SYS_QB%02dC.png" % (i + 1)), SIZE, SIZE, tile(colour, i, True))
