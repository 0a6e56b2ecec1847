#!/usr/bin/python3
"""Draws the demo's characters as stylised figures: Akari (everyday clothes
and raincoat), Genzo (the keeper's coat) and Kai (work clothes), each a
body picture without a face and a set of face pictures laid over it by the
sprite sets of scripts/_sprset.S, plus whole figures with the normal face
for single sprites and the viewers, and Minato seen from behind for the
battle. Writes PNG files into games/demo/pictures/.

Needs python3 with numpy. The small drawing kit here (supersampled shapes
with outlines, PNG rows filtered to pack small; the file itself is written
by make_symbol_pictures.py) is also used by make_scenery.py."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from make_symbol_pictures import write_png  # noqa: E402
OUT = os.path.join(HERE, "..", "pictures")


# ---------------------------------------------------------------- PNG file
def png(path, rgba):
    """Writes an H x W x 4 uint8 array as a PNG; each row takes the filter
    (none, sub or up) that leaves the smallest residue, so gradients and
    flat shapes pack small."""
    rgba = np.ascontiguousarray(rgba, dtype=np.uint8)
    h, w, _ = rgba.shape
    rows = rgba.reshape(h, w * 4).astype(np.int16)
    sub = rows.copy()
    sub[:, 4:] = rows[:, 4:] - rows[:, :-4]
    up = rows.copy()
    up[1:] = rows[1:] - rows[:-1]
    out = bytearray()
    for y in range(h):
        cands = ((0, rows[y]), (1, sub[y]), (2, up[y]))
        best = min(cands, key=lambda c: int(np.abs(((c[1] + 128) & 255) - 128).sum()))
        out.append(best[0])
        out += (best[1] & 255).astype(np.uint8).tobytes()
    write_png(path, w, h, bytes(out))


def rgb(hexcode):
    return tuple(int(hexcode[i:i + 2], 16) for i in (0, 2, 4))


# ---------------------------------------------------------------- canvas
class Canvas:
    """A transparent picture drawn at `ss` times its size and averaged down.
    Shapes take picture coordinates; `origin` shifts them (faces are drawn
    in their own coordinates, on the face picture or on a whole figure)."""

    def __init__(self, w, h, ss=3):
        self.w, self.h, self.ss = w, h, ss
        H, W = h * ss, w * ss
        self.pm = np.zeros((H, W, 3), np.float32)  # premultiplied colour
        self.a = np.zeros((H, W), np.float32)
        ys, xs = np.mgrid[0:H, 0:W].astype(np.float32)
        self.X = (xs + 0.5) / ss
        self.Y = (ys + 0.5) / ss
        self.ox = self.oy = 0.0

    @property
    def x(self):
        return self.X - self.ox

    @property
    def y(self):
        return self.Y - self.oy

    def paint(self, cover, colour, alpha=1.0):
        m = cover.astype(np.float32) * alpha
        c = np.array(colour[:3], np.float32) / 255.0
        self.pm = self.pm * (1 - m[..., None]) + c * m[..., None]
        self.a = self.a * (1 - m) + m

    # Shapes return coverage masks; `g` grows them (for outlines).
    def ellipse(self, cx, cy, rx, ry, g=0.0):
        return ((self.x - cx) / (rx + g)) ** 2 + ((self.y - cy) / (ry + g)) ** 2 <= 1.0

    def capsule(self, p0, p1, r, g=0.0):
        x, y = self.x, self.y
        ax, ay = p0
        bx, by = p1
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy or 1e-6
        t = np.clip(((x - ax) * dx + (y - ay) * dy) / ll, 0, 1)
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (r + g) ** 2

    def poly(self, pts, g=0.0):
        x, y = self.x, self.y
        inside = np.zeros(x.shape, bool)
        n = len(pts)
        for i in range(n):
            x0, y0 = pts[i]
            x1, y1 = pts[(i + 1) % n]
            if y0 == y1:
                continue
            cond = (y0 > y) != (y1 > y)
            xc = x0 + (y - y0) * (x1 - x0) / (y1 - y0)
            inside ^= cond & (x < xc)
        if g > 0:
            for i in range(n):
                inside |= self.capsule(pts[i], pts[(i + 1) % n], g)
        return inside

    def arc(self, cx, cy, r, width, a0, a1):
        """A ring segment; angles in degrees, 0 to the right, 90 downwards."""
        x, y = self.x - cx, self.y - cy
        d = np.sqrt(x * x + y * y)
        ang = np.degrees(np.arctan2(y, x)) % 360
        a0 %= 360
        a1 %= 360
        within = (ang >= a0) & (ang <= a1) if a0 <= a1 else (ang >= a0) | (ang <= a1)
        return (np.abs(d - r) <= width / 2) & within

    def fill(self, shape, colour, line=None, lw=2.0, alpha=1.0):
        """Paints shape(g) in colour, first grown by lw in the line colour."""
        if line is not None:
            self.paint(shape(lw), line, alpha)
        self.paint(shape(0.0), colour, alpha)

    def shade(self, light=0.12, top=0.0):
        """Darkens towards the right edge (light from the left) and, with
        `top`, towards the bottom."""
        f = 1.0 - light * (self.X / self.w) - top * (self.Y / self.h)
        self.pm *= f[..., None]

    def outline(self, colour, width=2.5):
        """An outline around everything drawn so far."""
        r = int(round(width * self.ss))
        solid = self.a > 0.5
        grown = solid.copy()
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= r * r:
                    grown |= np.roll(np.roll(solid, dy, 0), dx, 1)
        ring = grown & ~solid
        c = np.array(colour, np.float32) / 255.0
        self.pm[ring] = c * 1.0
        self.a[ring] = 1.0

    def image(self):
        s = self.ss
        H, W = self.h, self.w
        pm = self.pm.reshape(H, s, W, s, 3).mean(axis=(1, 3))
        a = self.a.reshape(H, s, W, s).mean(axis=(1, 3))
        colour = np.where(a[..., None] > 1e-4, pm / np.maximum(a[..., None], 1e-4), 0)
        out = np.dstack([np.clip(colour * 255 + 0.5, 0, 255), np.clip(a * 255 + 0.5, 0, 255)])
        return out.astype(np.uint8)

    def save(self, name):
        png(os.path.join(OUT, name + ".png"), self.image())


# ---------------------------------------------------------------- figures
W, H = 320, 580
INK = rgb("2a1e1a")
SKIN = rgb("f7dcc6")
SKIN_TAN = rgb("e6bd98")
SKIN_OLD = rgb("ecc9ad")


def legs(c, top, bottom, colour, shoe, sock=None, width=14, shoe_top=None, boots=False):
    for lx in (138, 182):
        c.fill(lambda g: c.capsule((lx, top), (lx, bottom), width, g), colour, INK)
        if sock:
            c.fill(lambda g: c.capsule((lx, bottom - 34), (lx, bottom), width, g), sock, INK)
        if boots:
            c.fill(lambda g: c.poly([(lx - width - 3, shoe_top), (lx + width + 3, shoe_top),
                                     (lx + width + 5, 566), (lx - width - 7, 566)], g), shoe, INK)
            c.fill(lambda g: c.ellipse(lx - 2, 566, width + 9, 8, g), shoe, INK)
        else:
            c.fill(lambda g: c.ellipse(lx - 3, bottom + 12, width + 6, 10, g), shoe, INK)


def arms(c, sleeve, skin, shoulder_y, hand_y, spread, r=16, cuff=None, forearm_skin=False):
    for side in (-1, 1):
        sx, hx = 160 + side * 62, 160 + side * spread
        elbow = (160 + side * (spread + 6), (shoulder_y + hand_y) / 2)
        c.fill(lambda g: c.capsule((sx, shoulder_y), elbow, r, g), sleeve, INK)
        fore = skin if forearm_skin else sleeve
        c.fill(lambda g: c.capsule(elbow, (hx, hand_y), r - 2, g), fore, INK)
        if cuff:
            c.fill(lambda g: c.capsule((elbow[0] * 0.3 + hx * 0.7, elbow[1] * 0.3 + hand_y * 0.7),
                                       (elbow[0] * 0.12 + hx * 0.88, elbow[1] * 0.12 + hand_y * 0.88),
                                       r - 1, g), cuff, INK)
        c.fill(lambda g: c.ellipse(hx, hand_y + 10, 12, 14, g), skin, INK)


def head(c, cx, cy, skin, rx=58, ry=64):
    for side in (-1, 1):
        c.fill(lambda g: c.ellipse(cx + side * (rx - 2), cy + 8, 9, 14, g), skin, INK)
    c.fill(lambda g: c.ellipse(cx, cy, rx, ry, g), skin, INK)


def finished(c):
    """Light from the left and an ink outline round the whole figure."""
    c.shade(0.16)
    c.outline(INK, 1.5)
    return c


def akari_body(raincoat):
    c = Canvas(W, H)
    hair = rgb("5a3526")
    hair_hi = rgb("7a4a34")
    if raincoat:
        coat, coat_dk = rgb("f2c53d"), rgb("c99a22")
        c.fill(lambda g: c.ellipse(160, 168, 96, 62, g), coat_dk, INK)  # the hood, down
    # hair behind the head
    c.fill(lambda g: c.poly([(86, 100), (234, 100), (246, 226), (214, 240), (106, 240), (74, 226)], g), hair, INK)
    c.fill(lambda g: c.ellipse(160, 104, 80, 84, g), hair, INK)
    if raincoat:
        legs(c, 440, 520, SKIN, rgb("c8452f"), boots=True, shoe_top=482, width=13)
        c.fill(lambda g: c.poly([(104, 196), (216, 196), (250, 470), (70, 470)], g), coat, INK)
        c.fill(lambda g: c.poly([(157, 206), (163, 206), (163, 468), (157, 468)], g), coat_dk)
        for by in (250, 300, 350, 400):
            c.fill(lambda g: c.ellipse(172, by, 6, 6, g), rgb("3a4a6a"), INK, 1.5)
        arms(c, coat, SKIN, 212, 372, 94, r=19)
    else:
        legs(c, 400, 526, SKIN, rgb("6a3b26"), sock=rgb("f4f1ea"), width=13)
        c.fill(lambda g: c.poly([(100, 318), (220, 318), (250, 424), (70, 424)], g), rgb("2f3f6e"), INK)
        for px in (112, 138, 160, 182, 208):
            c.paint(c.capsule((160 + (px - 160) * 0.7, 324), (px, 420), 1.0), rgb("22305a"))
        c.fill(lambda g: c.poly([(106, 200), (214, 200), (224, 330), (96, 330)], g), rgb("f4f1ea"), INK)
        arms(c, rgb("f4f1ea"), SKIN, 214, 360, 90, r=16, cuff=rgb("2f3f6e"))
    # neck and head
    c.fill(lambda g: c.poly([(146, 160), (174, 160), (174, 204), (146, 204)], g), SKIN, INK)
    if not raincoat:
        c.fill(lambda g: c.poly([(110, 198), (210, 198), (198, 246), (160, 272), (122, 246)], g), rgb("2f3f6e"), INK)
        c.paint(c.poly([(118, 206), (202, 206), (194, 240), (160, 262), (126, 240)]) &
                ~c.poly([(124, 204), (196, 204), (190, 236), (160, 256), (130, 236)]), rgb("f4f1ea"))
        c.paint(c.poly([(146, 200), (174, 200), (160, 236)]), SKIN)
        c.fill(lambda g: c.poly([(148, 256), (172, 256), (182, 300), (160, 290), (138, 300)], g), rgb("d0383a"), INK)
    else:
        c.fill(lambda g: c.poly([(120, 192), (200, 192), (186, 232), (160, 214), (134, 232)], g), coat_dk, INK)
    head(c, 160, 112, SKIN)
    # bangs, with a highlight and a red hair clip
    bangs = [(98, 118), (100, 72), (128, 44), (192, 44), (220, 72), (222, 118), (210, 88), (196, 104),
             (184, 80), (170, 100), (154, 78), (138, 102), (124, 82), (110, 108)]
    c.fill(lambda g: c.poly(bangs, g), hair, INK)
    c.paint(c.arc(160, 120, 64, 5, 228, 262), hair_hi)
    c.fill(lambda g: c.poly([(198, 66), (222, 58), (226, 70), (202, 78)], g), rgb("d0383a"), INK, 1.5)
    return finished(c)


def genzo_body():
    c = Canvas(W, H)
    coat, coat_dk = rgb("2b3a55"), rgb("1f2a40")
    legs(c, 440, 528, rgb("44444c"), rgb("1a1a1e"), width=16)
    c.fill(lambda g: c.poly([(86, 192), (234, 192), (252, 476), (68, 476)], g), coat, INK)
    c.fill(lambda g: c.poly([(156, 196), (164, 196), (164, 474), (156, 474)], g), coat_dk)
    for by in (240, 300, 360, 420):
        for bx in (136, 184):
            c.fill(lambda g: c.ellipse(bx, by, 6, 6, g), rgb("d8b24a"), INK, 1.5)
    arms(c, coat, SKIN_OLD, 206, 380, 100, r=22)
    c.fill(lambda g: c.poly([(144, 150), (176, 150), (178, 196), (142, 196)], g), SKIN_OLD, INK)
    c.fill(lambda g: c.poly([(120, 184), (200, 184), (192, 214), (128, 214)], g), rgb("8a8a90"), INK)  # scarf
    head(c, 160, 104, SKIN_OLD, rx=56, ry=62)
    grey = rgb("c8c8cc")
    for side in (-1, 1):
        c.fill(lambda g: c.ellipse(160 + side * 54, 100, 12, 26, g), grey, INK)
    # beard, below the mouth line
    c.fill(lambda g: c.poly([(108, 122), (124, 150), (196, 150), (212, 122), (214, 150), (196, 190),
                             (160, 204), (124, 190), (106, 150)], g), grey, INK)
    # the keeper's cap
    c.fill(lambda g: c.poly([(100, 70), (108, 36), (160, 24), (212, 36), (220, 70)], g), coat_dk, INK)
    c.fill(lambda g: c.poly([(100, 62), (220, 62), (220, 74), (100, 74)], g), rgb("e8e8e8"), INK, 1.5)
    c.fill(lambda g: c.ellipse(160, 78, 70, 9, g), rgb("111118"), INK, 1.5)
    c.fill(lambda g: c.ellipse(160, 44, 10, 8, g), rgb("d8b24a"), INK, 1.5)
    return finished(c)


def kai_body():
    c = Canvas(W, H)
    overall, overall_dk = rgb("e0702c"), rgb("b4541c")
    shirt = rgb("6b7f94")
    legs(c, 420, 520, overall, rgb("2f3a30"), boots=True, shoe_top=470, width=16)
    c.fill(lambda g: c.poly([(98, 196), (222, 196), (230, 320), (90, 320)], g), shirt, INK)
    c.fill(lambda g: c.poly([(116, 262), (204, 262), (226, 452), (94, 452)], g), overall, INK)
    c.fill(lambda g: c.poly([(130, 282), (190, 282), (186, 330), (134, 330)], g), overall_dk, INK, 1.5)
    for side in (-1, 1):
        c.fill(lambda g: c.capsule((160 + side * 34, 266), (160 + side * 44, 200), 6, g), overall_dk, INK, 1.5)
    arms(c, shirt, SKIN_TAN, 210, 366, 98, r=18, forearm_skin=True)
    c.fill(lambda g: c.poly([(146, 160), (174, 160), (174, 204), (146, 204)], g), SKIN_TAN, INK)
    hair = rgb("1e1a1c")
    c.fill(lambda g: c.ellipse(160, 96, 68, 66, g), hair, INK)
    head(c, 160, 112, SKIN_TAN)
    spikes = [(94, 108), (90, 62), (112, 70), (116, 30), (140, 52), (160, 18), (178, 50), (204, 28),
              (206, 66), (230, 60), (226, 108), (212, 80), (190, 90), (170, 76), (148, 90), (126, 78), (108, 96)]
    c.fill(lambda g: c.poly(spikes, g), hair, INK)
    # a towel tied round the head
    c.fill(lambda g: c.poly([(98, 64), (222, 64), (224, 82), (96, 82)], g), rgb("e8f0f4"), INK, 1.5)
    c.paint(c.poly([(98, 70), (222, 70), (222, 74), (98, 74)]), rgb("3d6fb0"))
    c.fill(lambda g: c.poly([(222, 66), (250, 56), (246, 78), (224, 80)], g), rgb("e8f0f4"), INK, 1.5)
    return finished(c)


def minato_back():
    """Minato from behind: a courier's jacket, a satchel on its strap."""
    c = Canvas(W, H)
    jacket = rgb("3d6b52")
    legs(c, 420, 526, rgb("3a3f52"), rgb("4a3024"), width=15)
    c.fill(lambda g: c.poly([(98, 196), (222, 196), (232, 440), (88, 440)], g), jacket, INK)
    c.fill(lambda g: c.poly([(96, 420), (224, 420), (224, 440), (96, 440)], g), rgb("2c5040"), INK, 1.5)
    arms(c, jacket, SKIN, 212, 380, 96, r=18)
    c.fill(lambda g: c.poly([(146, 160), (174, 160), (174, 204), (146, 204)], g), SKIN, INK)
    c.fill(lambda g: c.capsule((116, 198), (214, 380), 8, g), rgb("6a4a30"), INK, 1.5)
    c.fill(lambda g: c.poly([(190, 350), (262, 340), (268, 416), (196, 426)], g), rgb("8a6440"), INK)
    c.fill(lambda g: c.poly([(190, 350), (262, 340), (264, 370), (192, 380)], g), rgb("6a4a30"), INK, 1.5)
    hair = rgb("4a3426")
    for side in (-1, 1):
        c.fill(lambda g: c.ellipse(160 + side * 58, 118, 9, 14, g), SKIN, INK)
    c.fill(lambda g: c.ellipse(160, 108, 62, 68, g), hair, INK)
    c.fill(lambda g: c.poly([(104, 140), (118, 178), (140, 160), (160, 184), (180, 160), (202, 178), (216, 140)], g),
           hair, INK)
    c.paint(c.arc(160, 112, 50, 5, 200, 250), rgb("6a4a36"))
    return finished(c)


# ---------------------------------------------------------------- faces
FACE_W, FACE_H = 128, 80
# Where each character's face picture lies on its body (top-left).
FACE_AT = {"AKARI": (96, 84), "GENZO": (96, 70), "KAI": (96, 84)}


def eye_open(c, ex, ey, iris, big=False, lid=0.0, skin=SKIN):
    rx, ry = (11, 14) if big else (10, 13)
    c.fill(lambda g: c.ellipse(ex, ey, rx, ry, g), (255, 255, 255), INK, 1.5)
    ir = 5 if big else 8
    c.paint(c.ellipse(ex, ey + 1, ir, ir + 2) & c.ellipse(ex, ey, rx, ry), iris)
    c.paint(c.ellipse(ex, ey + 2, ir * 0.5, ir * 0.6), (20, 14, 14))
    c.paint(c.ellipse(ex - 3, ey - 3, 2.5, 3), (255, 255, 255))
    if lid > 0:  # a heavy upper lid
        c.paint(c.ellipse(ex, ey, rx + 2, ry + 2) & (c.y < ey - ry + lid * 2 * ry), skin)
        c.paint(c.capsule((ex - rx, ey - ry + lid * 2 * ry), (ex + rx, ey - ry + lid * 2 * ry), 1.6), INK)
    else:
        c.paint(c.arc(ex, ey + 2, ry + 1, 3.2, 200, 340), INK)


def brows(c, y, tilt, colour, thick=2.4, spread=24, length=11):
    """tilt > 0 lifts the inner ends (sad, worried), < 0 lowers them (angry)."""
    for side in (-1, 1):
        ex = 64 + side * spread
        inner, outer = ex - side * length, ex + side * length
        c.paint(c.capsule((inner, y - tilt), (outer, y + tilt * 0.4), thick), colour)


def mouth(c, kind, y=56):
    if kind == "line":
        c.paint(c.capsule((58, y), (70, y), 1.5), rgb("8a3a30"))
    elif kind == "smile":
        c.paint(c.arc(64, y - 8, 10, 2.6, 30, 150), rgb("8a3a30"))
    elif kind == "open":
        c.fill(lambda g: c.ellipse(64, y, 10, 7, g) & (c.y >= y - 2 - g), rgb("a8303a"), INK, 1.2)
        c.paint(c.ellipse(64, y + 4, 6, 3) & c.ellipse(64, y, 10, 7), rgb("e87a7a"))
    elif kind == "down":
        c.paint(c.arc(64, y + 9, 9, 2.6, 215, 325), rgb("8a3a30"))
    elif kind == "o":
        c.fill(lambda g: c.ellipse(64, y, 5, 6, g), rgb("a8303a"), INK, 1.2)
    elif kind == "grit":
        c.fill(lambda g: c.poly([(52, y - 4), (76, y - 4), (74, y + 4), (54, y + 4)], g), (250, 250, 250), INK, 1.5)
        c.paint(c.capsule((53, y), (75, y), 0.7), INK)
    elif kind == "wavy":
        pts = [(54, y), (58, y - 2), (62, y + 1), (66, y - 2), (70, y + 1), (74, y - 1)]
        for a, b in zip(pts, pts[1:]):
            c.paint(c.capsule(a, b, 1.4), rgb("8a3a30"))


def closed_eyes(c, ey):
    for side in (-1, 1):
        c.paint(c.arc(64 + side * 24, ey + 5, 10, 3.2, 200, 340), INK)


def blush(c, ey, alpha=0.35):
    for side in (-1, 1):
        c.paint(c.ellipse(64 + side * 30, ey + 20, 10, 5), rgb("f08a8a"), alpha)


def draw_face(c, who, kind):
    """Draws a face in face-picture coordinates (0..128 x 0..80)."""
    if who == "AKARI":
        ey, iris, bc = 34, rgb("7a4a2a"), rgb("5a3526")
        if kind == "NORMAL":
            brows(c, 14, 0.5, bc)
            for s in (-1, 1):
                eye_open(c, 64 + s * 24, ey, iris)
            mouth(c, "line")
        elif kind == "SMILE":
            brows(c, 12, 1, bc)
            closed_eyes(c, ey)
            blush(c, ey)
            mouth(c, "open")
        elif kind == "SAD":
            brows(c, 16, 4, bc)
            for s in (-1, 1):
                eye_open(c, 64 + s * 24, ey + 2, iris, lid=0.35)
            c.fill(lambda g: c.ellipse(34, ey + 20, 3, 5, g), rgb("9ad0f0"), rgb("4a80b0"), 1)
            mouth(c, "down")
        elif kind == "SURPRISED":
            brows(c, 8, 1.5, bc)
            for s in (-1, 1):
                eye_open(c, 64 + s * 24, ey, iris, big=True)
            blush(c, ey, 0.25)
            mouth(c, "o")
    elif who == "GENZO":
        ey, bc = 30, rgb("e8e8ec")
        if kind == "NORMAL":
            brows(c, 16, -0.5, bc, thick=4.2)
            for s in (-1, 1):
                c.paint(c.capsule((64 + s * 24 - 8, ey), (64 + s * 24 + 8, ey), 1.8), INK)
                c.paint(c.ellipse(64 + s * 24, ey + 3, 3.5, 3.5), INK)
            c.paint(c.capsule((54, 62), (74, 62), 2), rgb("6a4038"))
        elif kind == "SMILE":
            brows(c, 14, 1, bc, thick=4.2)
            closed_eyes(c, ey - 2)
            c.paint(c.arc(64, 52, 12, 3, 30, 150), rgb("6a4038"))
        elif kind == "ANGRY":
            brows(c, 18, -6, bc, thick=4.6)
            for s in (-1, 1):
                c.fill(lambda g: c.ellipse(64 + s * 24, ey + 4, 7, 5, g), (255, 255, 255), INK, 1.5)
                c.paint(c.ellipse(64 + s * 24, ey + 4, 2.5, 3), INK)
            mouth(c, "grit", 62)
    elif who == "KAI":
        ey, iris, bc = 34, rgb("3a2a22"), rgb("1e1a1c")
        if kind == "NORMAL":
            brows(c, 14, -1, bc, thick=3.2)
            for s in (-1, 1):
                eye_open(c, 64 + s * 24, ey, iris)
            mouth(c, "line")
        elif kind == "SMILE":
            brows(c, 12, 0, bc, thick=3.2)
            closed_eyes(c, ey)
            mouth(c, "open")
        elif kind == "WORRIED":
            brows(c, 14, 5, bc, thick=3.2)
            for s in (-1, 1):
                eye_open(c, 64 + s * 24, ey + 1, iris, lid=0.25, skin=SKIN_TAN)
            mouth(c, "wavy")


FACES = {"AKARI": ("NORMAL", "SMILE", "SAD", "SURPRISED"),
         "GENZO": ("NORMAL", "SMILE", "ANGRY"),
         "KAI": ("NORMAL", "SMILE", "WORRIED")}


def face_picture(who, kind):
    c = Canvas(FACE_W, FACE_H)
    draw_face(c, who, kind)
    return c


def whole(body, who):
    """The body with its normal face drawn on it."""
    body.ox, body.oy = FACE_AT[who]
    draw_face(body, who, "NORMAL")
    body.ox = body.oy = 0.0
    return body


def main():
    os.makedirs(OUT, exist_ok=True)
    bodies = {"AKARI_A": (lambda: akari_body(False), "AKARI"), "AKARI_B": (lambda: akari_body(True), "AKARI"),
              "GENZO_C": (genzo_body, "GENZO"), "KAI_W": (kai_body, "KAI")}
    for name, (make, who) in bodies.items():
        make().save(name)
        whole(make(), who).save("CH_" + ("GENZO" if who == "GENZO" else "KAI" if who == "KAI" else name))
    for who, kinds in FACES.items():
        for kind in kinds:
            face_picture(who, kind).save("%s_F_%s" % (who, kind))
    minato_back().save("CH_MINATO")


if __name__ == "__main__":
    sys.exit(main())
