#!/usr/bin/env python3
"""Draws the demo's message window "sys_tw" (600 x 150): a deep night-blue
panel with a pale frame one pixel wide and a brighter line inside it. The
engine draws it with the window opacity of the settings. Writes them into games/demo/pictures/.
Needs only the standard library."""
import os

from make_symbol_pictures import png

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")


def panel(width, height):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            if edge == 0:
                row += [200, 210, 230, 255]
            elif edge == 2:
                row += [120, 140, 190, 255]
            else:
                # A slight fall of light from the top.
                shade = 40 - 20 * y // height
                row += [shade // 2, shade // 2 + 4, shade + 30, 255]
        rows.append(row)
    return rows


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "sys_tw.png"), 600, 150, panel(600, 150))
