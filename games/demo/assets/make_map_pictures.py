#!/usr/bin/python3
"""Draws the pictures of the demo's click map in the keeper's room (the
":ROOM" map of _MAP, played by clickmap.S): the room MAP_ROOM, its
highlighted copy MAP_ROOM_LIT (the things to look at glow and are outlined),
and the pieces that the map's OBJ: lines draw into the room once something
is found: the opened drawer, the opened chest with the lens shard, and the
key and the shard in the courier's tray.

Writes into games/demo/pictures/. Needs python3-numpy."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from shape_pictures import Picture  # noqa: E402

OUT = os.path.join(HERE, "..", "pictures")
W, H = 1024, 768

# The areas of the map (x1, y1, x2, y2); _MAP lists the same rectangles.
WINDOW = (632, 122, 888, 378)
CHART = (106, 136, 360, 334)
SHELF = (36, 330, 304, 416)
DRAWER = (418, 392, 590, 446)
CHEST = (640, 440, 860, 552)
DOOR = (904, 92, 1016, 556)
TRAY = (24, 20, 224, 84)


WALL, WALL_DARK = (0.55, 0.37, 0.24, 1), (0.36, 0.23, 0.15, 1)
WOOD, WOOD_DARK, BRASS = (0.42, 0.26, 0.16), (0.27, 0.16, 0.10), (0.78, 0.62, 0.36)


def room():
    p = Picture(W, H)
    p.gradient(WALL, WALL_DARK)
    # A warm pool of light from the hanging lamp.
    glow = np.exp(-(((p.x - 512) / 420) ** 2 + ((p.y - 160) / 330) ** 2))
    p.paint(glow, (0.80, 0.55, 0.32), 0.45)
    for x in range(64, W, 64):
        p.paint(p.lines([(x, 0), (x, 560)], 2), WOOD_DARK, 0.6)
    # Floor boards.
    p.paint(p.rect(0, 556, W, H), (0.22, 0.14, 0.09))
    for y in (580, 606, 636, 676, 730):
        p.paint(p.lines([(0, y), (W, y)], 2), (0.12, 0.08, 0.05), 0.8)
    # The lamp on its cord.
    p.paint(p.lines([(512, 0), (512, 96)], 3), (0.25, 0.18, 0.12))
    p.paint(p.rect(482, 92, 542, 104, 3), (0.20, 0.13, 0.09))
    p.paint(p.disc(512, 130, 27) * p.rect(484, 100, 540, 162), (0.98, 0.90, 0.62))
    p.paint(p.rect(488, 158, 536, 170, 3), (0.20, 0.13, 0.09))
    # The chart on the wall with the cape and the lighthouse ringed.
    x1, y1, x2, y2 = CHART
    p.paint(p.rect(x1 + 4, y1 + 4, x2 - 4, y2 - 4, 2), (0.90, 0.84, 0.68))
    p.paint(p.lines([(140, 200), (222, 232)], 4) + p.lines([(222, 232), (252, 300)], 4), (0.45, 0.32, 0.20))
    p.paint(np.clip(p.disc(290, 220, 19) - p.disc(290, 220, 16), 0, 1), (0.75, 0.20, 0.18))
    # The shelf with logbooks.
    x1, y1, x2, y2 = SHELF
    p.paint(p.rect(x1 + 4, y2 - 16, x2 - 4, y2 - 4), (0.22, 0.14, 0.09))
    for k, colour in enumerate(((0.16, 0.28, 0.48), (0.52, 0.20, 0.18), (0.18, 0.40, 0.28), (0.70, 0.56, 0.34),
                                (0.32, 0.22, 0.44), (0.20, 0.34, 0.46), (0.50, 0.36, 0.20))):
        bx, tall = x1 + 14 + k * 30, 58 - (k * 7) % 18
        p.paint(p.rect(bx, y2 - 16 - tall, bx + 24, y2 - 16), colour)
        p.paint(p.rect(bx + 3, y2 - 8 - tall, bx + 21, y2 - 4 - tall), BRASS, 0.7)
    # The round window: dusk over the sea, fog rising.
    x1, y1, x2, y2 = WINDOW
    cx, cy, r = (x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2 - 4
    inner = p.disc(cx, cy, r - 14)
    t = np.clip((p.y - (cy - r)) / (2 * r), 0, 1)[..., None]
    dusk = np.where(t < 0.55, (1 - t / 0.55) * np.array([0.28, 0.26, 0.45]) + t / 0.55 * np.array([0.85, 0.52, 0.42]),
                    np.array([0.16, 0.22, 0.36]))
    p.px[..., :3] = p.px[..., :3] * (1 - inner[..., None]) + dusk * inner[..., None]
    p.paint(inner * np.exp(-((p.y - (cy + 20)) / 26) ** 2), (0.82, 0.84, 0.88), 0.7)
    p.paint(p.disc(cx + 40, cy - 50, 13), (0.95, 0.92, 0.80))
    p.paint(np.clip(p.disc(cx, cy, r) - inner, 0, 1), BRASS)
    p.paint((p.lines([(cx, cy - r), (cx, cy + r)], 8) + p.lines([(cx - r, cy), (cx + r, cy)], 8)) * inner, BRASS)
    # The cabinet with two drawers.
    p.paint(p.rect(408, 360, 600, 556, 4), WOOD)
    p.paint(p.rect(404, 352, 604, 366, 3), WOOD_DARK)
    for y in (DRAWER[1], 462):
        p.paint(p.frame(DRAWER[0], y, DRAWER[2], y + 54, 3, 3), WOOD_DARK)
        p.paint(p.disc(504, y + 27, 6), BRASS)
    # The old sea chest with its lock.
    x1, y1, x2, y2 = CHEST
    p.paint(p.rect(x1 + 6, y1 + 30, x2 - 6, y2 - 2, 4), (0.36, 0.22, 0.13))
    p.paint(p.rect(x1 + 2, y1 + 8, x2 - 2, y1 + 40, 10), (0.42, 0.26, 0.15))
    for bx in (x1 + 40, x2 - 46):
        p.paint(p.rect(bx, y1 + 8, bx + 8, y2 - 2), (0.20, 0.20, 0.22))
    p.paint(p.rect((x1 + x2) / 2 - 12, y1 + 34, (x1 + x2) / 2 + 12, y1 + 62, 3), BRASS)
    p.paint(p.disc((x1 + x2) / 2, y1 + 46, 4), (0.15, 0.10, 0.06))
    # The door with its handle.
    x1, y1, x2, y2 = DOOR
    p.paint(p.rect(x1 + 4, y1 + 4, x2 - 4, y2, 6), (0.30, 0.19, 0.12))
    for yy in (y1 + 30, (y1 + y2) / 2 + 20):
        p.paint(p.frame(x1 + 18, yy, x2 - 18, yy + 170, 4, 4), (0.22, 0.13, 0.08))
    p.paint(p.disc(x1 + 22, (y1 + y2) / 2, 7), BRASS)
    # The courier's tray where found things are kept.
    x1, y1, x2, y2 = TRAY
    p.paint(p.rect(x1, y1, x2, y2, 10), (0.10, 0.07, 0.05), 0.55)
    p.paint(p.frame(x1, y1, x2, y2, 2, 10), BRASS, 0.8)
    # The table in front, mostly under the message window.
    p.paint(p.rect(200, 600, 840, 616), (0.28, 0.17, 0.11))
    p.paint(p.rect(232, 616, 250, 768) + p.rect(790, 616, 808, 768), (0.22, 0.13, 0.08))
    return p.quantise(64)


def lit(base):
    """The room with every thing to look at brighter and outlined."""
    p = Picture(W, H)
    p.px[:] = base.px
    for x1, y1, x2, y2 in (WINDOW, CHART, SHELF, DRAWER, CHEST, DOOR):
        inside = p.rect(x1, y1, x2, y2, 8)
        p.px[..., :3] = np.minimum(1, p.px[..., :3] * (1 + 0.22 * inside[..., None]) + 0.05 * inside[..., None])
        p.paint(p.frame(x1, y1, x2, y2, 3, 8), (1.0, 0.88, 0.45))
    return p


def drawer_open():
    x1, y1, x2, y2 = DRAWER
    p = Picture(x2 - x1 + 20, y2 - y1 + 30)
    p.paint(p.rect(0, 0, p.width, p.height), (0.16, 0.10, 0.06))
    p.paint(p.rect(4, 18, p.width - 4, p.height, 3), WOOD)
    p.paint(p.frame(4, 18, p.width - 4, p.height, 3, 3), WOOD_DARK)
    p.paint(p.disc(p.width / 2, 18 + (p.height - 18) / 2, 6), BRASS)
    return p


def chest_open():
    x1, y1, x2, y2 = CHEST
    p = Picture(x2 - x1, y2 - y1)
    w, h = p.width, p.height
    p.paint(p.rect(6, 30, w - 6, h - 2, 4), (0.36, 0.22, 0.13))
    p.paint(p.rect(14, 30, w - 14, 52), (0.12, 0.08, 0.05))
    p.paint(p.rect(2, 0, w - 2, 20, 6), (0.30, 0.18, 0.10))
    glow = np.exp(-(((p.x - w / 2) / 60) ** 2 + ((p.y - 38) / 26) ** 2))
    p.paint(glow, (0.85, 0.95, 1.0), 0.8)
    p.paint(p.disc(w / 2, 40, 10), (0.95, 0.98, 1.0))
    return p


def key_icon():
    p = Picture(60, 40)
    p.paint(np.clip(p.disc(14, 20, 11) - p.disc(14, 20, 5), 0, 1), BRASS)
    bit = p.lines([(24, 20), (54, 20)], 5) + p.lines([(46, 20), (46, 30)], 5) + p.lines([(53, 20), (53, 28)], 4)
    p.paint(bit, BRASS)
    return p


def shard_icon():
    p = Picture(60, 40)
    p.paint(np.exp(-(((p.x - 30) / 22) ** 2 + ((p.y - 20) / 16) ** 2)), (0.80, 0.92, 1.0), 0.7)
    p.paint(p.disc(30, 20, 9), (0.95, 0.98, 1.0))
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    base = room()
    for name, pic in (("MAP_ROOM", base), ("MAP_ROOM_LIT", lit(base)), ("MAP_DRAWER_OPEN", drawer_open()),
                      ("MAP_CHEST_OPEN", chest_open()), ("MAP_KEY", key_icon()), ("MAP_SHARD", shard_icon())):
        pic.save(OUT, name)


if __name__ == "__main__":
    main()
