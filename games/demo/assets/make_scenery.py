#!/usr/bin/python3
"""Draws the demo's scenery at 1024 x 768: the harbour at dusk with its
boats and lamps as parts of a background set, the keeper's room with the
logbook and the lens box as parts, the lighthouse stair (a tall picture
for the scrolling climb), the lamp room and the frames of its turning lamp
(a background animation: qn_jpg/LAMP1.JPG and qn_anim/LAMP1..16.JPG, PNG
data under the frame names the engine probes), the storm sea, the fog sea,
the dawn cliff, the rain overlay, two objects (the lens, a gull) and the
grey rule pictures of the dissolves. Writes into games/demo/pictures/,
games/demo/qn_jpg/ and games/demo/qn_anim/.

Needs python3 with numpy; uses the drawing kit of make_characters.py."""
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from make_characters import Canvas, png, rgb  # noqa: E402

OUT = os.path.join(HERE, "..", "pictures")
JPG = os.path.join(HERE, "..", "qn_jpg")
ANIM = os.path.join(HERE, "..", "qn_anim")
W, H = 1024, 768
LAMP_FRAMES = 16


def gradient(coord, stops):
    """Colours (N x 3, 0-255) along coord from a list of (position, hex)."""
    pos = np.array([p for p, _ in stops], np.float32)
    cols = np.array([rgb(h) for _, h in stops], np.float32)
    return np.stack([np.interp(coord, pos, cols[:, k]) for k in range(3)], axis=-1)


def paint_field(c, cover, colours, alpha=1.0):
    m = cover.astype(np.float32) * alpha
    c.pm = c.pm * (1 - m[..., None]) + (colours / 255.0) * m[..., None]
    c.a = c.a * (1 - m) + m


def everywhere(c):
    return np.ones(c.X.shape, bool)


def glow(c, cx, cy, radius, colour, strength=0.5):
    d = np.sqrt((c.X - cx) ** 2 + (c.Y - cy) ** 2) / radius
    c.paint(np.clip(1 - d, 0, 1) ** 2, colour, strength)


def lighthouse(c, x, base, height, width, lit, scale=1.0):
    """A white tower with red bands on a base line; the lamp house on top."""
    top = base - height
    tw = width * 0.7
    body = [(x - width / 2, base), (x + width / 2, base), (x + tw / 2, top), (x - tw / 2, top)]
    c.paint(c.poly(body), rgb("ece6dc"))
    for k in (0.25, 0.6):
        y0, y1 = base - height * k, base - height * (k + 0.14)
        w0 = width / 2 - (width - tw) / 2 * k
        w1 = width / 2 - (width - tw) / 2 * (k + 0.14)
        c.paint(c.poly([(x - w0, y0), (x + w0, y0), (x + w1, y1), (x - w1, y1)]), rgb("b8343a"))
    c.paint(c.poly([(x - tw / 2 - 6 * scale, top), (x + tw / 2 + 6 * scale, top),
                    (x + tw / 2 + 6 * scale, top - 5 * scale), (x - tw / 2 - 6 * scale, top - 5 * scale)]),
            rgb("2a2a30"))
    lamp = [(x - tw / 2 + 3 * scale, top - 5 * scale), (x + tw / 2 - 3 * scale, top - 5 * scale),
            (x + tw / 2 - 3 * scale, top - 24 * scale), (x - tw / 2 + 3 * scale, top - 24 * scale)]
    c.paint(c.poly(lamp), rgb("ffe9a0") if lit else rgb("3a4450"))
    c.paint(c.poly([(x - tw / 2, top - 24 * scale), (x + tw / 2, top - 24 * scale), (x, top - 40 * scale)]),
            rgb("2a2a30"))
    if lit:
        glow(c, x, top - 15 * scale, 90 * scale, rgb("fff0b0"), 0.7)


def waves(c, y0, y1, colour, amp, length, phase, alpha=1.0, crest=None):
    """A band of sea whose top edge is a sine wave."""
    edge = y0 + amp * np.sin(c.X / length * 2 * math.pi + phase)
    band = (c.Y >= edge) & (c.Y < y1)
    c.paint(band, rgb(colour), alpha)
    if crest:
        c.paint((c.Y >= edge) & (c.Y < edge + 3), rgb(crest), 0.7)


# ---------------------------------------------------------------- harbour
def harbour(night=False):
    """The harbour at dusk, or on the storm night (dark sky, no sun)."""
    c = Canvas(W, H, 2)
    if night:
        paint_field(c, everywhere(c), gradient(c.Y, [(0, "0e1220"), (300, "222a40"), (430, "364058")]))
        for cx, cy, rx, ry in ((180, 120, 320, 60), (700, 90, 380, 70), (460, 250, 300, 40)):
            c.paint(c.ellipse(cx, cy, rx, ry), rgb("0a0e18"), 0.8)
        paint_field(c, c.Y >= 430, gradient(c.Y, [(430, "2a3448"), (768, "0c1220")]))
        streak = "4a5878"
    else:
        paint_field(c, everywhere(c), gradient(c.Y, [(0, "2e2450"), (200, "8a4a6a"), (360, "e87a5a"), (430, "f8c47a")]))
        glow(c, 300, 420, 260, rgb("ffd890"), 0.55)
        c.paint(c.ellipse(300, 420, 44, 44), rgb("ffe6a8"))
        for cx, cy, rx, ry in ((180, 150, 200, 16), (620, 110, 260, 14), (800, 220, 180, 12), (420, 260, 240, 10)):
            c.paint(c.ellipse(cx, cy, rx, ry), rgb("c8607a"), 0.6)
            c.paint(c.ellipse(cx + 20, cy - 6, rx * 0.7, ry * 0.6), rgb("f09a88"), 0.5)
        paint_field(c, c.Y >= 430, gradient(c.Y, [(430, "d88a6a"), (520, "8a5068"), (768, "2a2648")]))
        for k in range(14):
            y = 440 + k * 14 + k * k * 0.6
            w = 60 - k * 3
            c.paint(c.ellipse(300 + (k % 3 - 1) * 8, y, w, 2 + k * 0.2), rgb("ffd890"), 0.6)
        streak = "f0b090"
    for k in range(10):
        y = 470 + k * 28
        c.paint(c.ellipse(120 + (k * 173) % 900, y, 80, 1.6), rgb(streak), 0.35)
    # the cliff and the lighthouse on the right
    c.paint(c.poly([(690, 430), (740, 350), (800, 330), (1024, 318), (1024, 430)]), rgb("1a1c28" if night else "3a2840"))
    lighthouse(c, 880, 332, 150, 44, lit=False)
    # the town on the left
    for x0, w0, h0 in ((0, 70, 90), (64, 80, 120), (140, 60, 80), (196, 90, 105), (280, 60, 70)):
        c.paint(c.poly([(x0, 440), (x0 + w0, 440), (x0 + w0, 440 - h0), (x0 + w0 / 2, 440 - h0 - 30),
                        (x0, 440 - h0)]), rgb("1e2030" if night else "40283a"))
        for wy in range(int(440 - h0 + 14), 430, 28):
            c.paint(c.poly([(x0 + 14, wy), (x0 + 26, wy), (x0 + 26, wy + 12), (x0 + 14, wy + 12)]), rgb("ffcf70"), 0.85)
    # the pier, planks towards the viewer, and the stone quay
    c.paint(c.poly([(0, 598), (660, 556), (676, 578), (0, 668)]), rgb("6a4634"))
    for k in range(1, 22):
        x = k * 32
        c.paint(c.capsule((x, 598 - x * 0.064), (x + 6, 668 - x * 0.139), 0.9), rgb("4a3024"))
    for x in (40, 200, 360, 520, 650):
        c.paint(c.poly([(x - 6, 640 - x * 0.12), (x + 6, 640 - x * 0.12), (x + 6, 720), (x - 6, 720)]), rgb("3a2620"))
    paint_field(c, c.Y >= 700, gradient(c.Y, [(700, "5a4a58"), (768, "3a3040")]))
    c.paint(c.capsule((0, 702), (1024, 702), 1.5), rgb("7a6a78"))
    if night:
        c.pm *= 0.55
    return c


def boats():
    c = Canvas(460, 200, 2)
    for bx, by, s, hull in ((110, 170, 1.0, "e8e0d0"), (330, 150, 0.8, "4a6a8a")):
        c.paint(c.capsule((bx, by - 150 * s), (bx, by - 20 * s), 2.5 * s), rgb("3a2a24"))
        c.paint(c.poly([(bx, by - 140 * s), (bx + 70 * s, by - 40 * s), (bx, by - 40 * s)]), rgb("f4ece0"), 0.9)
        c.paint(c.poly([(bx - 90 * s, by - 30 * s), (bx + 100 * s, by - 30 * s), (bx + 70 * s, by), (bx - 70 * s, by)]),
                rgb(hull))
        c.paint(c.poly([(bx - 86 * s, by - 30 * s), (bx + 96 * s, by - 30 * s), (bx + 94 * s, by - 22 * s),
                        (bx - 84 * s, by - 22 * s)]), rgb("b8343a"))
        c.paint(c.ellipse(bx, by + 4, 90 * s, 5 * s), rgb("2a2648"), 0.4)
    c.shade(0.2)
    return c


def lamps(lit):
    c = Canvas(700, 390, 2)
    for x, top, s in ((60, 80, 1.0), (300, 120, 0.8), (520, 150, 0.65)):
        c.paint(c.capsule((x, top + 30 * s), (x, 390 - (x - 60) * 0.1), 4 * s), rgb("2a2228"))
        if lit:
            glow(c, x, top + 14 * s, 80 * s, rgb("ffe0a0"), 0.7)
        c.paint(c.poly([(x - 14 * s, top), (x + 14 * s, top), (x + 10 * s, top + 30 * s), (x - 10 * s, top + 30 * s)]),
                rgb("fff0b8") if lit else rgb("5a5060"))
        c.paint(c.poly([(x - 18 * s, top), (x + 18 * s, top), (x, top - 14 * s)]), rgb("2a2228"))
    return c


# ---------------------------------------------------------------- rooms
def room():
    c = Canvas(W, H, 2)
    paint_field(c, everywhere(c), gradient(c.X, [(0, "6a4430"), (512, "8a5a3a"), (1024, "5a3828")]))
    for x in range(0, W, 64):
        c.paint(c.capsule((x, 0), (x, 560), 1.2), rgb("4a2e20"))
    paint_field(c, c.Y >= 560, gradient(c.Y, [(560, "5a3a28"), (768, "3a2418")]))
    for k in range(6):
        c.paint(c.capsule((0, 580 + k * k * 6), (1024, 580 + k * k * 6), 1.0), rgb("2e1c12"))
    # the round window: the evening sea outside
    cx, cy, r = 760, 250, 110
    win = c.ellipse(cx, cy, r, r)
    paint_field(c, win, gradient(c.Y, [(140, "26305a"), (270, "6a5a8a"), (300, "e09070"), (301, "3a4a78"), (360, "1e2a4a")]))
    c.paint(c.ellipse(cx + 40, cy - 50, 14, 14) & win, rgb("f8f0d0"))
    c.paint(c.ellipse(cx, cy, r + 14, r + 14) & ~win, rgb("c8a060"))
    c.paint(c.capsule((cx - r, cy), (cx + r, cy), 4) | c.capsule((cx, cy - r), (cx, cy + r), 4), rgb("c8a060"))
    # the sea chart on the wall
    c.paint(c.poly([(110, 150), (350, 140), (356, 320), (116, 330)]), rgb("e8d8b0"))
    c.paint(c.capsule((140, 200), (220, 230), 2) | c.capsule((220, 230), (250, 300), 2), rgb("7a6040"))
    c.paint(c.ellipse(290, 220, 20, 20) & ~c.ellipse(290, 220, 17, 17), rgb("b8343a"))
    # the shelf with jars and books
    c.paint(c.poly([(40, 400), (300, 400), (300, 412), (40, 412)]), rgb("3a2418"))
    for k, colour in enumerate(("2f4f7a", "8a3a30", "3a6a4a", "c8a060", "5a3a6a")):
        x = 54 + k * 26
        c.paint(c.poly([(x, 400), (x + 22, 400), (x + 22, 340 + k * 6), (x, 340 + k * 6)]), rgb(colour))
    c.paint(c.ellipse(230, 376, 22, 26), rgb("7ab0c0"), 0.8)
    c.paint(c.ellipse(274, 382, 16, 20), rgb("c0d0a0"), 0.8)
    # the table
    c.paint(c.poly([(240, 520), (800, 520), (840, 552), (200, 552)]), rgb("7a4a2a"))
    c.paint(c.poly([(200, 552), (840, 552), (840, 566), (200, 566)]), rgb("4a2a18"))
    for x in (230, 800):
        c.paint(c.poly([(x, 566), (x + 18, 566), (x + 18, 720), (x, 720)]), rgb("4a2a18"))
    # the hanging oil lamp and its warm light
    c.paint(c.capsule((512, 0), (512, 90), 1.5), rgb("2a1a10"))
    glow(c, 512, 130, 520, rgb("ffc870"), 0.35)
    c.paint(c.ellipse(512, 130, 26, 36), rgb("ffe8a8"))
    c.paint(c.poly([(480, 92), (544, 92), (530, 104), (494, 104)]) | c.poly([(486, 160), (538, 160), (528, 172), (496, 172)]),
            rgb("3a2a18"))
    c.shade(0.0, 0.25)
    return c


def logbook():
    c = Canvas(200, 80, 2)
    c.paint(c.poly([(10, 40), (180, 26), (196, 54), (24, 72)]), rgb("5a2a1a"))
    c.paint(c.poly([(18, 36), (176, 22), (190, 46), (30, 62)]), rgb("f0e4c8"))
    c.paint(c.capsule((100, 28), (110, 56), 1.2), rgb("8a7050"))
    for k in range(4):
        c.paint(c.capsule((34 + k * 4, 46 + k * 3), (92, 40 + k * 3), 0.6), rgb("6a5a4a"))
        c.paint(c.capsule((118, 36 + k * 3), (174, 30 + k * 3), 0.6), rgb("6a5a4a"))
    c.paint(c.capsule((160, 22), (166, 70), 2.5), rgb("b8343a"))
    return c


def lensbox():
    c = Canvas(180, 110, 2)
    c.paint(c.poly([(10, 40), (150, 30), (172, 52), (30, 64)]), rgb("9a6a3a"))
    c.paint(c.poly([(30, 64), (172, 52), (172, 96), (30, 106)]), rgb("7a4a26"))
    c.paint(c.poly([(10, 40), (30, 64), (30, 106), (10, 84)]), rgb("5a3418"))
    c.paint(c.poly([(90, 60), (104, 58), (104, 74), (90, 76)]), rgb("d8b24a"))
    for x in (40, 160):
        c.paint(c.capsule((x, 62 - (x - 30) * 0.08), (x, 102 - (x - 30) * 0.08), 2), rgb("d8b24a"))
    return c


def stair():
    """The inside of the tower, 1024 x 2048: steps zigzag up to the hatch
    of the lamp room, lit from above; narrow windows show the storm."""
    h = 2048
    c = Canvas(W, h, 2)
    paint_field(c, everywhere(c), gradient(c.Y, [(0, "c8a070"), (260, "5a5058"), (1200, "3a3a4a"), (2048, "22222e")]))
    # the curve of the wall
    paint_field(c, everywhere(c), gradient(c.X, [(0, "000000"), (300, "303040"), (724, "303040"), (1024, "000000")]),
                0.5)
    for y in range(0, h, 48):
        off = 0 if (y // 48) % 2 else 40
        c.paint(c.capsule((0, y), (W, y), 0.8), rgb("26262e"), 0.8)
        for x in range(off, W, 80):
            c.paint(c.capsule((x, y), (x, y + 48), 0.8), rgb("26262e"), 0.6)
    # windows with the storm outside
    for wx, wy in ((200, 1560), (820, 1100), (200, 640)):
        c.paint(c.ellipse(wx, wy, 26, 26) | c.poly([(wx - 26, wy), (wx + 26, wy), (wx + 26, wy + 120), (wx - 26, wy + 120)]),
                rgb("1a2640"))
        c.paint(c.capsule((wx - 10, wy + 10), (wx + 6, wy + 100), 1.2), rgb("8aa0c8"), 0.5)
    # the steps: flights from side to side
    flights = [(1980, 140, 884), (1500, 884, 140), (1020, 140, 884), (540, 884, 140)]
    for y0, xa, xb in flights:
        steps = 12
        for k in range(steps):
            t0, t1 = k / steps, (k + 1) / steps
            x0, x1 = xa + (xb - xa) * t0, xa + (xb - xa) * t1
            y = y0 - 480 * t0
            c.paint(c.poly([(x0, y), (x1, y), (x1, y + 26), (x0, y + 26)]), rgb("8a7a6a"))
            c.paint(c.poly([(x0, y + 26), (x1, y + 26), (x1, y + 60), (x0, y + 60)]), rgb("4a4038"))
        c.paint(c.capsule((xa, y0 - 70), (xb, y0 - 550), 3), rgb("a08060"))
    # the hatch and the light of the lamp room above
    c.paint(c.poly([(380, 0), (644, 0), (644, 60), (380, 60)]), rgb("ffe8b0"))
    glow(c, 512, 30, 500, rgb("ffd890"), 0.6)
    return c


def lamproom_base():
    c = Canvas(W, H, 2)
    paint_field(c, everywhere(c), gradient(c.Y, [(0, "141a28"), (400, "28324a"), (560, "1a2030")]))
    for cx, cy, rx, ry in ((200, 120, 300, 50), (760, 80, 320, 60), (520, 220, 260, 40)):
        c.paint(c.ellipse(cx, cy, rx, ry), rgb("0c1018"), 0.7)
    # panes of the lantern and their frames
    for x in (0, 170, 340, 684, 854, 1024):
        c.paint(c.capsule((x, 0), (x, 560), 7), rgb("2a2a30"))
    c.paint(c.capsule((0, 40), (W, 40), 8) | c.capsule((0, 540), (W, 540), 10), rgb("2a2a30"))
    # floor and railing
    paint_field(c, c.Y >= 560, gradient(c.Y, [(560, "3a3a42"), (768, "1a1a20")]))
    c.paint(c.capsule((0, 620), (W, 620), 4), rgb("6a6a72"))
    for x in range(40, W, 90):
        c.paint(c.capsule((x, 620), (x, 768), 3), rgb("4a4a52"))
    # the pedestal and the great lens
    c.paint(c.poly([(430, 560), (594, 560), (620, 700), (404, 700)]), rgb("4a4038"))
    return c


def lens(c, lit, brightness=1.0):
    cx, cy = 512, 330
    c.paint(c.ellipse(cx, cy, 150, 230), rgb("8ab8c8") if not lit else rgb("fff4c8"), 0.85)
    for k in range(1, 8):
        c.paint(c.ellipse(cx, cy, 150 - k * 18, 230 - k * 28) & ~c.ellipse(cx, cy, 146 - k * 18, 225 - k * 28),
                rgb("e8f4f8"), 0.7)
    c.paint(c.capsule((cx - 150, cy), (cx + 150, cy), 3), rgb("8a7a50"))
    if lit:
        glow(c, cx, cy, 360, rgb("fff0b0"), 0.8 * brightness)
        c.paint(c.ellipse(cx, cy, 40, 60), rgb("ffffff"), 0.9)


def lamproom():
    c = lamproom_base()
    lens(c, lit=False)
    return c


def lamp_frames():
    """The lamp turning: two beams sweep round; when a beam faces the
    viewer the lens flares."""
    base = lamproom_base()
    frames = []
    for k in range(LAMP_FRAMES):
        c = Canvas(W, H, 2)
        c.pm, c.a = base.pm.copy(), base.a.copy()
        ang = 2 * math.pi * k / LAMP_FRAMES
        facing = abs(math.sin(ang))
        lens(c, lit=True, brightness=0.5 + 0.5 * facing)
        for d in (math.cos(ang), -math.cos(ang)):
            end = 512 + 1400 * d
            spread = 40 + 140 * (1 - abs(d))
            c.paint(c.poly([(512, 330), (end, 330 - spread), (end, 330 + spread)]), rgb("fff6c8"), 0.35)
        c.paint(everywhere(c), rgb("fff6c8"), 0.18 * facing)
        frames.append(c)
    return frames


# ---------------------------------------------------------------- the sea
def storm():
    c = Canvas(W, H, 2)
    paint_field(c, everywhere(c), gradient(c.Y, [(0, "0c1018"), (300, "263040"), (420, "3a4452")]))
    for cx, cy, rx, ry, col in ((160, 90, 280, 70, "1a2028"), (620, 60, 360, 80, "141a22"), (900, 200, 260, 60, "1e2630"),
                                (380, 230, 300, 50, "222a34")):
        c.paint(c.ellipse(cx, cy, rx, ry), rgb(col), 0.9)
    c.paint(c.poly([(740, 420), (800, 300), (860, 286), (1024, 280), (1024, 460)]), rgb("141418"))
    lighthouse(c, 900, 292, 170, 48, lit=False)
    for k, (col, amp, length) in enumerate((("2a3a44", 18, 260), ("223038", 26, 330), ("1a262e", 34, 400),
                                            ("14202a", 40, 480), ("0e1820", 48, 560))):
        waves(c, 400 + k * 72, 768, col, amp, length, k * 1.7, crest="c8d8e0")
    return c


def fog():
    c = Canvas(W, H, 2)
    paint_field(c, everywhere(c), gradient(c.Y, [(0, "8a9498"), (380, "b8c0c0"), (420, "9aa4a4"), (768, "4a5658")]))
    c.paint(c.poly([(700, 420), (760, 330), (820, 320), (1024, 314), (1024, 440)]), rgb("7a8488"), 0.6)
    lighthouse(c, 890, 326, 150, 44, lit=False)
    for k in range(4):
        waves(c, 440 + k * 80, 768, ("6a7a7c", "5a6a6c", "4a5a5c", "3a4a4c")[k], 8 + k * 4, 300 + k * 80, k)
    for k in range(7):
        y = 160 + k * 90
        c.paint(c.ellipse(((k * 331) % 1200) - 80, y, 520, 40 + k * 4), rgb("e0e6e6"), 0.35)
    return c


def dawn():
    c = Canvas(W, H, 2)
    paint_field(c, everywhere(c), gradient(c.Y, [(0, "3a4a8a"), (180, "9a7aa8"), (330, "f0a098"), (440, "ffe0a0")]))
    glow(c, 640, 440, 420, rgb("fff0c0"), 0.6)
    c.paint(c.ellipse(640, 440, 70, 70) & (c.Y < 440), rgb("fff4d0"))
    for cx, cy, rx in ((260, 200, 220), (760, 150, 240), (520, 300, 180)):
        c.paint(c.ellipse(cx, cy, rx, 10), rgb("f8c0a8"), 0.7)
    paint_field(c, c.Y >= 440, gradient(c.Y, [(440, "f0c090"), (560, "6a7aa0"), (768, "2a3a6a")]))
    for k in range(16):
        y = 448 + k * 16 + k * k * 0.5
        c.paint(c.ellipse(640 + ((k * 37) % 30 - 15), y, 80 - k * 3, 2 + k * 0.15), rgb("fff0c0"), 0.7)
    # the cliff in front, grass on top, and the lighthouse lit
    c.paint(c.poly([(0, 330), (120, 320), (300, 360), (420, 430), (470, 520), (440, 768), (0, 768)]), rgb("3a3038"))
    c.paint(c.poly([(0, 330), (120, 320), (300, 360), (420, 430), (414, 444), (300, 378), (120, 338), (0, 348)]),
            rgb("5a8a4a"))
    lighthouse(c, 170, 334, 250, 70, lit=True, scale=1.5)
    for bx, by in ((780, 220), (830, 250), (870, 210)):
        c.paint(c.arc(bx - 8, by, 9, 2.4, 200, 330) | c.arc(bx + 8, by, 9, 2.4, 210, 340), rgb("3a3048"))
    return c


def fog_lamp():
    """The lamp of the fog picture's lighthouse lit, with its beams: a part
    laid at (740, 11) over BG_FOG."""
    c = Canvas(300, 300, 2)
    cx, cy = 150, 150
    for d in (-1, 1):
        c.paint(c.poly([(cx, cy), (cx + d * 150, cy - 40), (cx + d * 150, cy + 30)]), rgb("fff6d0"), 0.35)
    glow(c, cx, cy, 140, rgb("fff0b0"), 0.8)
    c.paint(c.poly([(cx - 12.4, cy + 10), (cx + 12.4, cy + 10), (cx + 12.4, cy - 9), (cx - 12.4, cy - 9)]),
            rgb("fffbe8"))
    return c


# ---------------------------------------------------------------- extras
def rain():
    c = Canvas(W, H, 1)
    rnd = np.random.RandomState(7)
    for _ in range(220):
        x, y = rnd.uniform(-100, W), rnd.uniform(-60, H)
        ln = rnd.uniform(30, 70)
        c.paint(c.capsule((x, y), (x + ln * 0.3, y + ln), 0.8), rgb("c8d8f0"), 0.45)
    return c


def lens_object():
    c = Canvas(180, 180, 2)
    c.paint(c.ellipse(90, 90, 84, 84), rgb("d8b24a"))
    c.paint(c.ellipse(90, 90, 74, 74), rgb("a8d8e8"), 0.9)
    for k in range(1, 6):
        c.paint(c.ellipse(90, 90, 74 - k * 12, 74 - k * 12) & ~c.ellipse(90, 90, 71 - k * 12, 71 - k * 12),
                rgb("f0fcff"), 0.8)
    c.paint(c.ellipse(64, 60, 14, 8), rgb("ffffff"), 0.8)
    return c


def gull():
    c = Canvas(100, 50, 2)
    c.paint(c.arc(30, 40, 26, 5, 200, 320) | c.arc(70, 40, 26, 5, 220, 340), rgb("f4f4f0"))
    c.paint(c.ellipse(50, 30, 7, 5), rgb("f4f4f0"))
    c.paint(c.poly([(56, 29), (64, 31), (56, 33)]), rgb("e8a030"))
    return c


def grey(values):
    v = np.clip(values, 0, 255).astype(np.uint8)
    return np.dstack([v, v, v, np.full(v.shape, 255, np.uint8)])


def rules():
    ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
    png(os.path.join(OUT, "RULE_WIPE.png"), grey(xs * 255 / (W - 1)))
    d = np.sqrt((xs - W / 2) ** 2 + (ys - H / 2) ** 2)
    png(os.path.join(OUT, "RULE_CIRCLE.png"), grey(d * 255 / d.max()))
    wave = xs + 60 * np.sin(ys / 48.0)
    png(os.path.join(OUT, "RULE_WAVE.png"), grey((wave + 60) * 255 / (W + 120)))


def main():
    for d in (OUT, JPG, ANIM):
        os.makedirs(d, exist_ok=True)
    pictures = {"BG_HARBOUR": harbour, "BG_HARBOUR_NIGHT": lambda: harbour(True), "HB_BOATS": boats, "HB_LAMPS_OFF": lambda: lamps(False),
                "HB_LAMPS_ON": lambda: lamps(True), "BG_ROOM": room, "RM_LOGBOOK": logbook, "RM_LENSBOX": lensbox,
                "BG_STAIR": stair, "BG_LAMPROOM": lamproom, "BG_STORM": storm, "BG_FOG": fog, "FG_LAMP_ON": fog_lamp, "BG_DAWN": dawn,
                "OVR_RAIN": rain, "OBJ_LENS": lens_object, "OBJ_GULL": gull}
    only = set(sys.argv[1:])
    for name, make in pictures.items():
        if not only or name in only:
            make().save(name)
    if not only or "LAMP" in only:
        for k, frame in enumerate(lamp_frames(), start=1):
            image = frame.image()
            png(os.path.join(ANIM, "LAMP%d.JPG" % k), image)
            if k == 1:
                png(os.path.join(JPG, "LAMP1.JPG"), image)
    if not only or "RULES" in only:
        rules()


if __name__ == "__main__":
    sys.exit(main())
