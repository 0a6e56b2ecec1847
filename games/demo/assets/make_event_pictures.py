#!/usr/bin/python3
"""Draws the demo's event pictures (the gallery's CGs), 1024 x 768 each:

  EV01   dusk at the harbour, Akari waving on the pier (chapter 1)
  EV02A  the storm night, the great lamp dark in the lamp room (chapter 3)
  EV02B  the same, Akari in her raincoat holding up a hand lantern
  EV02C  the same, Genzo turning the lamp's crank, the lens waking
  EV03   the fog shade rising from the sea (chapter 4)
  EV04   dawn on the cliff: Genzo, Akari and Kai, the new lens lit (chapter 5)

Everything is drawn by code from flat shapes and gradients (no noise, so
the PNG files stay small). Needs python3 with numpy. Writes the pictures
into games/demo/pictures/. The drawing helpers here are also used by
make_viewer_pictures.py."""
import math
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

import numpy as np

W, H = 1024, 768
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")


# ---- PNG output ----

def png(path, pixels):
    """Writes an H x W x 3 (RGB) or H x W x 4 (RGBA) uint8 array as PNG; each
    row is stored with the "up" filter, which suits vertical gradients."""
    h, w, channels = pixels.shape
    data = pixels.astype(np.uint8)
    up = data.copy()
    up[1:] = (data[1:].astype(np.int16) - data[:-1].astype(np.int16)) % 256
    raw = np.concatenate([np.full((h, 1), 2, np.uint8), up.reshape(h, w * channels)], axis=1).tobytes()

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    colour_type = 6 if channels == 4 else 2
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


# ---- Canvas: float RGBA, shapes as coverage masks ----

class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0), alpha=1.0):
        self.w, self.h = w, h
        self.rgb = np.zeros((h, w, 3), np.float32)
        self.rgb[:] = np.array(colour, np.float32) / 255.0
        self.a = np.full((h, w), alpha, np.float32)
        self.ys, self.xs = np.mgrid[0:h, 0:w].astype(np.float32)
        self.xs += 0.5
        self.ys += 0.5

    def paint(self, mask, colour, opacity=1.0):
        """Lays colour over the canvas where mask (0..1) covers it."""
        m = np.clip(mask, 0.0, 1.0) * opacity
        if isinstance(colour, np.ndarray) and colour.ndim == 3:
            c = colour
        else:
            c = np.array(colour, np.float32) / 255.0
        self.rgb = self.rgb * (1.0 - m[..., None]) + c * m[..., None]
        self.a = m + self.a * (1.0 - m)

    def erase(self, mask):
        self.a = self.a * (1.0 - np.clip(mask, 0.0, 1.0))

    def pixels(self, with_alpha=False):
        rgb = np.round(np.clip(self.rgb, 0, 1) * 255).astype(np.uint8)
        if not with_alpha:
            return rgb
        a = np.round(np.clip(self.a, 0, 1) * 255).astype(np.uint8)
        return np.concatenate([rgb, a[..., None]], axis=2)

    # Masks.
    def ellipse(self, cx, cy, rx, ry):
        d = np.sqrt(((self.xs - cx) / max(rx, 0.01)) ** 2 + ((self.ys - cy) / max(ry, 0.01)) ** 2)
        return np.clip((1.0 - d) * min(rx, ry) + 0.5, 0.0, 1.0)

    def rect(self, x1, y1, x2, y2):
        fx = np.clip(np.minimum(self.xs - x1 + 0.5, x2 - self.xs + 0.5), 0, 1)
        fy = np.clip(np.minimum(self.ys - y1 + 0.5, y2 - self.ys + 0.5), 0, 1)
        return fx * fy

    def round_rect(self, x1, y1, x2, y2, r):
        qx = np.abs(self.xs - (x1 + x2) / 2) - ((x2 - x1) / 2 - r)
        qy = np.abs(self.ys - (y1 + y2) / 2) - ((y2 - y1) / 2 - r)
        d = np.sqrt(np.maximum(qx, 0) ** 2 + np.maximum(qy, 0) ** 2) + np.minimum(np.maximum(qx, qy), 0) - r
        return np.clip(0.5 - d, 0.0, 1.0)

    def segment(self, x1, y1, x2, y2, width):
        dx, dy = x2 - x1, y2 - y1
        length2 = max(dx * dx + dy * dy, 1e-6)
        t = np.clip(((self.xs - x1) * dx + (self.ys - y1) * dy) / length2, 0, 1)
        d = np.sqrt((self.xs - x1 - t * dx) ** 2 + (self.ys - y1 - t * dy) ** 2)
        return np.clip(width / 2 - d + 0.5, 0.0, 1.0)

    def polygon(self, points):
        """Even-odd fill, 4 samples a pixel inside the polygon's bounding box."""
        pts = np.array(points, np.float32)
        x1, y1 = np.floor(pts.min(axis=0)).astype(int)
        x2, y2 = np.ceil(pts.max(axis=0)).astype(int)
        x1, y1 = max(x1, 0), max(y1, 0)
        x2, y2 = min(x2 + 1, self.w), min(y2 + 1, self.h)
        mask = np.zeros((self.h, self.w), np.float32)
        if x1 >= x2 or y1 >= y2:
            return mask
        ys, xs = np.mgrid[y1:y2, x1:x2].astype(np.float32)
        acc = np.zeros(ys.shape, np.float32)
        for ox, oy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
            px, py = xs + ox, ys + oy
            inside = np.zeros(ys.shape, bool)
            n = len(pts)
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if ay == by:
                    continue
                cross = ((ay > py) != (by > py)) & (px < (bx - ax) * (py - ay) / (by - ay) + ax)
                inside ^= cross
            acc += inside
        mask[y1:y2, x1:x2] = acc / 4.0
        return mask

    # Fills.
    def vertical(self, stops, y1=0, y2=None):
        """A colour array of the canvas size: a vertical gradient through
        (position 0..1, colour) stops between rows y1 and y2."""
        y2 = self.h if y2 is None else y2
        t = np.clip((self.ys[:, :1] - y1) / max(y2 - y1, 1), 0, 1)[:, 0]
        pos = [p for p, _ in stops]
        out = np.zeros((self.h, 3), np.float32)
        for ch in range(3):
            out[:, ch] = np.interp(t, pos, [c[ch] / 255.0 for _, c in stops])
        return np.broadcast_to(out[:, None, :], (self.h, self.w, 3)).copy()


def glow(c, cx, cy, r, colour, strength=1.0):
    """A soft round light: opacity falls off towards the radius."""
    d = np.sqrt((c.xs - cx) ** 2 + (c.ys - cy) ** 2) / r
    c.paint(np.clip(1.0 - d, 0, 1) ** 2, colour, strength)


# ---- Text, through the ffmpeg program's text drawing ----

def font_file(bold=False):
    for family in (("IPAGothic", "IPAPGothic", "Noto Sans CJK JP") if not bold else
                   ("IPAGothic:bold", "IPAGothic", "Noto Sans CJK JP")):
        try:
            path = subprocess.run(["fc-match", "-f", "%{file}", family], capture_output=True, text=True,
                                  check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            continue
        if path and os.path.exists(path):
            return path
    raise SystemExit("no Japanese font found (fonts-ipafont-gothic)")


_text_cache = {}


def text_mask(text, size):
    """The text as an anti-aliased coverage array, cropped to its ink."""
    key = (text, size)
    if key in _text_cache:
        return _text_cache[key]
    if shutil.which("ffmpeg") is None:
        raise SystemExit("the ffmpeg program is needed to draw text")
    w, h = (max(64, int(size * 1.2 * len(text)) + 32) + 7) // 8 * 8, (int(size * 2) + 7) // 8 * 8
    with tempfile.TemporaryDirectory() as tmp:
        tf = os.path.join(tmp, "t.txt")
        with open(tf, "w", encoding="utf-8") as f:
            f.write(text)
        cmd = ["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=black:s=%dx%d:d=1" % (w, h), "-vf",
               "drawtext=fontfile='%s':textfile='%s':fontsize=%d:fontcolor=white:expansion=none:x=8:y=%d"
               % (font_file(), tf, size, size // 3), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"]
        raw = subprocess.run(cmd, capture_output=True, check=True).stdout
    m = np.frombuffer(raw, np.uint8).reshape(h, w).astype(np.float32) / 255.0
    cols = np.where(m.max(axis=0) > 0.02)[0]
    if len(cols) == 0:
        out = np.zeros((size, 1), np.float32)
    else:
        top = size // 3 - size // 8
        out = m[max(0, top):size // 3 + size + size // 4, cols[0]:cols[-1] + 1]
    _text_cache[key] = out
    return out


def put_text(c, text, x, y, size, colour, align="left", shadow=None, opacity=1.0):
    """Draws text with its box's left (or centre / right) at x and top at y."""
    m = text_mask(text, size)
    h, w = m.shape
    if align == "centre":
        x -= w // 2
    elif align == "right":
        x -= w
    x, y = int(round(x)), int(round(y))
    for dx, dy, col in ([(2, 2, shadow)] if shadow else []) + [(0, 0, colour)]:
        full = np.zeros((c.h, c.w), np.float32)
        x1, y1 = max(0, x + dx), max(0, y + dy)
        x2, y2 = min(c.w, x + dx + w), min(c.h, y + dy + h)
        if x1 < x2 and y1 < y2:
            full[y1:y2, x1:x2] = m[y1 - y - dy:y2 - y - dy, x1 - x - dx:x2 - x - dx]
        c.paint(full, col, opacity)
    return w


# ---- The characters, as flat stylised figures ----

SKIN = (250, 220, 195)
AKARI = dict(hair=(92, 58, 40), style="pony", coat=(70, 110, 170), trim=(210, 60, 60), legs=(60, 60, 80),
             shoes=(90, 50, 40), height=1.0)
AKARI_RAIN = dict(AKARI, coat=(240, 200, 40), trim=(200, 160, 20), hood=True)
GENZO = dict(hair=(235, 235, 235), style="old", coat=(40, 55, 95), trim=(120, 90, 60), legs=(50, 50, 60),
             shoes=(40, 30, 25), height=1.05, beard=True)
KAI = dict(hair=(25, 25, 30), style="short", coat=(70, 120, 80), trim=(240, 240, 240), legs=(70, 70, 60),
           shoes=(60, 50, 40), height=1.08, band=True)


def figure(c, x, feet, size, look, arms="down", face="smile", opacity=1.0):
    """A standing figure facing the viewer: x its centre, feet its bottom,
    size its height in pixels. arms: down, wave, lantern, crank."""
    s = size / 560.0 * look.get("height", 1.0)
    top = feet - 560 * s
    hx, hy = x, top + 70 * s           # head centre
    hr = 52 * s
    sh = top + 150 * s                 # shoulders
    hip = top + 360 * s
    legs, shoes = look["legs"], look["shoes"]
    # Legs and shoes.
    for side in (-1, 1):
        lx = x + side * 22 * s
        c.paint(c.rect(lx - 16 * s, hip, lx + 16 * s, feet - 14 * s), legs, opacity)
        c.paint(c.ellipse(lx + side * 4 * s, feet - 10 * s, 24 * s, 12 * s), shoes, opacity)
    # Hair behind the head.
    hair = look["hair"]
    if look["style"] == "pony":
        c.paint(c.ellipse(hx + 50 * s, hy + 40 * s, 22 * s, 60 * s), hair, opacity)
        c.paint(c.ellipse(hx, hy + 10 * s, hr * 1.12, hr * 1.2), hair, opacity)
    elif look["style"] == "short":
        c.paint(c.ellipse(hx, hy - 4 * s, hr * 1.08, hr * 1.05), hair, opacity)
    # Arms behind the body (the one that is down).
    coat, trim = look["coat"], look["trim"]
    arm_w = 30 * s

    def arm(side, ex, ey, hand=True):
        sx = x + side * 62 * s
        c.paint(c.segment(sx, sh + 18 * s, ex, ey, arm_w), coat, opacity)
        if hand:
            c.paint(c.ellipse(ex, ey, 15 * s, 15 * s), SKIN, opacity)

    left = (x - 78 * s, hip - 10 * s)
    right = (x + 78 * s, hip - 10 * s)
    if arms in ("down", "wave", "lantern", "crank"):
        arm(-1, *left)
    if arms == "down":
        arm(1, *right)
    # Body: a coat or dress widening to the hem.
    c.paint(c.polygon([(x - 58 * s, sh), (x + 58 * s, sh), (x + 80 * s, hip + 60 * s), (x - 80 * s, hip + 60 * s)]),
            coat, opacity)
    c.paint(c.ellipse(x - 58 * s + 4 * s, sh + 16 * s, 18 * s, 18 * s), coat, opacity)
    c.paint(c.ellipse(x + 58 * s - 4 * s, sh + 16 * s, 18 * s, 18 * s), coat, opacity)
    # Trim: Akari's scarf, Genzo's buttons and belt, Kai's collar.
    if look["style"] == "pony" and not look.get("hood"):
        c.paint(c.round_rect(x - 50 * s, sh - 14 * s, x + 50 * s, sh + 18 * s, 14 * s), trim, opacity)
        c.paint(c.polygon([(x + 16 * s, sh + 10 * s), (x + 44 * s, sh + 10 * s), (x + 50 * s, sh + 100 * s),
                           (x + 26 * s, sh + 96 * s)]), trim, opacity)
    elif look.get("hood"):
        c.paint(c.rect(x - 3 * s, sh + 10 * s, x + 3 * s, hip + 56 * s), trim, opacity)
    else:
        c.paint(c.rect(x - 60 * s, hip - 20 * s, x + 60 * s, hip - 4 * s), trim, opacity)
        for k in range(3):
            c.paint(c.ellipse(x, sh + (50 + 60 * k) * s, 6 * s, 6 * s), trim, opacity)
    # Neck and head.
    c.paint(c.rect(x - 14 * s, hy + hr - 10 * s, x + 14 * s, sh + 4 * s), SKIN, opacity)
    c.paint(c.ellipse(hx, hy, hr, hr * 1.08), SKIN, opacity)
    # Hair in front: fringe, hood, headband.
    if look.get("hood"):
        c.paint(c.ellipse(hx, hy - 14 * s, hr * 1.2, hr * 0.9) * (c.ys < hy - 10 * s), look["coat"], opacity)
        c.paint(c.polygon([(hx - hr * 1.2, hy - 14 * s), (hx - hr * 0.9, hy + 40 * s), (hx - hr * 0.8, hy - 10 * s)]),
                look["coat"], opacity)
        c.paint(c.polygon([(hx + hr * 1.2, hy - 14 * s), (hx + hr * 0.9, hy + 40 * s), (hx + hr * 0.8, hy - 10 * s)]),
                look["coat"], opacity)
    elif look["style"] == "pony":
        c.paint(c.ellipse(hx, hy - 26 * s, hr * 1.05, hr * 0.62) * (c.ys < hy - 8 * s), hair, opacity)
        c.paint(c.polygon([(hx - hr, hy - 26 * s), (hx - hr * 0.95, hy + 30 * s), (hx - hr * 0.6, hy - 10 * s)]),
                hair, opacity)
    elif look["style"] == "short":
        c.paint(c.ellipse(hx, hy - 30 * s, hr * 1.02, hr * 0.55) * (c.ys < hy - 14 * s), hair, opacity)
    else:
        c.paint(c.ellipse(hx - hr * 0.9, hy - 6 * s, 16 * s, 26 * s), hair, opacity)
        c.paint(c.ellipse(hx + hr * 0.9, hy - 6 * s, 16 * s, 26 * s), hair, opacity)
    if look.get("band"):
        c.paint(c.rect(hx - hr, hy - 26 * s, hx + hr, hy - 14 * s) * c.ellipse(hx, hy, hr * 1.05, hr * 1.2),
                look["trim"], opacity)
    # Face.
    eye = (40, 30, 30)
    for side in (-1, 1):
        ex = hx + side * 18 * s
        if face == "closed":
            c.paint(c.segment(ex - 8 * s, hy + 4 * s, ex + 8 * s, hy + 4 * s, 3 * s), eye, opacity)
        else:
            c.paint(c.ellipse(ex, hy + 2 * s, 5 * s, (9 if face == "surprised" else 7) * s), eye, opacity)
        c.paint(c.ellipse(ex + side * 4 * s, hy + 18 * s, 8 * s, 4 * s), (245, 170, 160), opacity * 0.6)
    if look.get("beard"):
        c.paint(c.ellipse(hx, hy + 38 * s, hr * 0.75, hr * 0.55) * (c.ys > hy + 20 * s), look["hair"], opacity)
        c.paint(c.segment(hx - 12 * s, hy + 22 * s, hx + 12 * s, hy + 22 * s, 5 * s), look["hair"], opacity)
    elif face == "surprised":
        c.paint(c.ellipse(hx, hy + 28 * s, 6 * s, 8 * s), (150, 60, 60), opacity)
    elif face in ("smile", "closed"):
        c.paint(c.ellipse(hx, hy + 24 * s, 12 * s, 8 * s) * (c.ys > hy + 24 * s), (150, 60, 60), opacity)
    else:
        c.paint(c.segment(hx - 8 * s, hy + 28 * s, hx + 8 * s, hy + 28 * s, 3 * s), (150, 60, 60), opacity)
    # The right arm in front, for the poses that raise it.
    if arms == "wave":
        arm(1, x + 120 * s, top + 40 * s)
    elif arms == "lantern":
        ex, ey = x + 130 * s, sh + 60 * s
        arm(1, ex, ey)
        c.paint(c.segment(ex, ey, ex, ey + 40 * s, 3 * s), (60, 60, 60), opacity)
        c.paint(c.round_rect(ex - 20 * s, ey + 40 * s, ex + 20 * s, ey + 96 * s, 6 * s), (255, 220, 120), opacity)
        c.paint(c.rect(ex - 22 * s, ey + 36 * s, ex + 22 * s, ey + 44 * s), (60, 60, 60), opacity)
    elif arms == "crank":
        arm(1, x + 126 * s, sh + 40 * s)
    return (hx, hy, s)


# ---- Scenery pieces ----

def lighthouse(c, x, base, height, lit=0.0, beam_to=None):
    """A white tower with red bands; lit (0..1) lights the lamp room."""
    w0, w1 = height * 0.16, height * 0.10
    top = base - height
    c.paint(c.polygon([(x - w0, base), (x + w0, base), (x + w1, top), (x - w1, top)]), (235, 232, 225))
    for k in (0.25, 0.6):
        y1, y2 = base - height * k, base - height * (k + 0.12)
        f1, f2 = w0 + (w1 - w0) * k, w0 + (w1 - w0) * (k + 0.12)
        c.paint(c.polygon([(x - f1, y1), (x + f1, y1), (x + f2, y2), (x - f2, y2)]), (190, 50, 50))
    c.paint(c.rect(x - w1 * 1.3, top - 6, x + w1 * 1.3, top + 4), (50, 50, 55))
    lamp = (255, 230, 140) if lit > 0 else (60, 70, 80)
    c.paint(c.rect(x - w1 * 0.8, top - height * 0.12, x + w1 * 0.8, top - 6), lamp)
    c.paint(c.polygon([(x - w1 * 1.1, top - height * 0.12), (x + w1 * 1.1, top - height * 0.12),
                       (x, top - height * 0.2)]), (50, 50, 55))
    ly = top - height * 0.08
    if lit > 0:
        glow(c, x, ly, height * 0.5, (255, 230, 150), 0.8 * lit)
        if beam_to is not None:
            bx, by, spread = beam_to
            beam = c.polygon([(x, ly - 4), (bx, by - spread), (bx, by + spread), (x, ly + 4)])
            fall = np.clip(1.0 - np.abs(c.xs - x) / max(abs(bx - x), 1), 0, 1)
            c.paint(beam * fall, (255, 240, 190), 0.45 * lit)
    return ly


def sea(c, y, top_colour, bottom_colour, shine=None):
    c.paint(c.rect(0, y, c.w, c.h), c.vertical([(0, top_colour), (1, bottom_colour)], y, c.h))
    if shine:
        sx, colour = shine
        for k in range(9):
            yy = y + 8 + k * k * 5
            half = 90 - k * 6
            c.paint(c.round_rect(sx - half, yy, sx + half, yy + 3 + k // 3, 2), colour, 0.5 - k * 0.04)


def boat(c, x, y, scale, colour):
    c.paint(c.polygon([(x - 60 * scale, y), (x + 60 * scale, y), (x + 40 * scale, y + 22 * scale),
                       (x - 44 * scale, y + 22 * scale)]), colour)
    c.paint(c.rect(x - 2 * scale, y - 70 * scale, x + 2 * scale, y), colour)
    c.paint(c.polygon([(x + 4 * scale, y - 66 * scale), (x + 4 * scale, y - 8 * scale),
                       (x + 44 * scale, y - 8 * scale)]), colour)


def gull(c, x, y, span, colour):
    c.paint(c.segment(x - span, y - span * 0.3, x, y, span * 0.16), colour)
    c.paint(c.segment(x, y, x + span, y - span * 0.3, span * 0.16), colour)


def rain(c, count, colour, opacity, seed):
    """Long thin diagonal streaks, from a fixed pseudo-random sequence."""
    state = seed
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        x = state % (c.w + 200) - 100
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        y = state % c.h
        length = 40 + state % 50
        c.paint(c.segment(x, y, x - length * 0.35, y + length, 1.6), colour, opacity)


# ---- The event pictures ----

def ev01():
    c = Canvas(W, H)
    horizon = 430
    c.paint(c.rect(0, 0, W, horizon), c.vertical([(0, (52, 40, 100)), (0.55, (200, 100, 110)),
                                                    (1, (250, 185, 120))], 0, horizon))
    glow(c, 690, horizon, 260, (255, 210, 140), 0.5)
    c.paint(c.ellipse(690, horizon, 58, 58) * (c.ys < horizon), (255, 215, 150))
    for k, (x, y) in enumerate(((160, 110), (310, 70), (520, 150), (860, 90))):
        c.paint(c.round_rect(x - 90 - 10 * k, y, x + 90 + 10 * k, y + 14, 7), (240, 150, 140), 0.5)
    # The cliff and the lighthouse, far on the right.
    c.paint(c.polygon([(820, horizon), (880, 330), (960, 300), (W, 296), (W, horizon)]), (60, 40, 70))
    lighthouse(c, 940, 306, 150)
    sea(c, horizon, (120, 80, 120), (30, 30, 70), shine=(690, (255, 200, 140)))
    boat(c, 220, horizon + 10, 0.6, (50, 35, 60))
    boat(c, 560, horizon + 22, 0.4, (60, 40, 70))
    # The pier from the lower left.
    c.paint(c.polygon([(0, 560), (520, 610), (560, H), (0, H)]), (120, 80, 60))
    for k in range(9):
        x = 30 + k * 60
        c.paint(c.segment(x, 560 + k * 5, x + 10, H, 2), (90, 60, 45))
    c.paint(c.rect(0, 548, 540, 560) * (c.xs < 540), (90, 60, 45))
    for x in (40, 250, 470):
        c.paint(c.round_rect(x, 520, x + 26, 590, 8), (70, 50, 40))
    # Akari waving, her scarf bright against the sky.
    figure(c, 360, 740, 560, AKARI, arms="wave", face="smile")
    for x, y, span in ((580, 200, 18), (630, 170, 12), (760, 230, 14)):
        gull(c, x, y, span, (60, 40, 70))
    return c.pixels()


def storm_room(lit, lightning=True):
    c = Canvas(W, H)
    # Through the lamp room's windows: the storm.
    c.paint(c.rect(0, 0, W, H), c.vertical([(0, (12, 16, 30)), (1, (40, 48, 70))]))
    if lightning:
        bolt = [(780, 0), (740, 120), (770, 126), (720, 250), (752, 254), (700, 380), (800, 220), (768, 214),
                (812, 110), (780, 104), (820, 0)]
        glow(c, 760, 200, 320, (140, 150, 220), 0.35)
        c.paint(c.polygon(bolt), (230, 235, 255))
    rain(c, 160, (170, 180, 220), 0.35, 7)
    # The window frame: mullions and the railing.
    for x in range(0, W + 1, 256):
        c.paint(c.rect(x - 10, 0, x + 10, H), (20, 22, 30))
    c.paint(c.rect(0, 0, W, 26), (20, 22, 30))
    c.paint(c.rect(0, 520, W, H), c.vertical([(0, (45, 40, 45)), (1, (25, 22, 28))], 520, H))
    for x in range(0, W, 64):
        c.paint(c.rect(x, 470, x + 8, 560), (30, 30, 36))
    c.paint(c.rect(0, 462, W, 474), (55, 55, 62))
    # The great lens: stacked glass rings on a pedestal.
    c.paint(c.round_rect(432, 560, 592, 700, 10), (70, 65, 60))
    c.paint(c.rect(420, 548, 604, 566), (90, 85, 80))
    glass_dark, glass_lit = np.array((70, 95, 110), np.float32), np.array((255, 225, 140), np.float32)
    colour = tuple((glass_dark + (glass_lit - glass_dark) * lit).tolist())
    c.paint(c.round_rect(412, 230, 612, 552, 40), colour)
    for k in range(7):
        y = 250 + k * 42
        c.paint(c.round_rect(420, y, 604, y + 10, 5), (255, 255, 255), 0.18 + 0.2 * lit)
    c.paint(c.round_rect(470, 340, 554, 440, 20), (255, 255, 255), 0.1 + 0.5 * lit)
    c.paint(c.rect(400, 214, 624, 232), (50, 50, 56))
    if lit > 0:
        glow(c, 512, 390, 420, (255, 220, 140), 0.55 * lit)
    return c


def ev02a():
    c = storm_room(0.0)
    return c.pixels()


def ev02b():
    c = storm_room(0.35)
    hx, hy, s = figure(c, 250, 740, 520, AKARI_RAIN, arms="lantern", face="normal")
    glow(c, 250 + 130 * s, 740 - 560 * s + 150 * s + 130 * s, 160, (255, 210, 120), 0.6)
    return c.pixels()


def ev02c():
    c = storm_room(0.6, lightning=False)
    # The crank wheel beside the pedestal, Genzo at its handle.
    c.paint(c.rect(604, 590, 850, 606), (80, 70, 60))
    c.paint(c.ellipse(850, 440, 64, 64), (80, 70, 60))
    c.paint(c.ellipse(850, 440, 50, 50), (40, 38, 40))
    for a in range(0, 360, 45):
        r = math.radians(a)
        c.paint(c.segment(850, 440, 850 + 56 * math.cos(r), 440 + 56 * math.sin(r), 8), (80, 70, 60))
    c.paint(c.rect(842, 440, 858, 600), (80, 70, 60))
    figure(c, 660, 750, 540, GENZO, arms="crank", face="closed")
    return c.pixels()


def ev03():
    c = Canvas(W, H)
    horizon = 470
    c.paint(c.rect(0, 0, W, horizon), c.vertical([(0, (18, 24, 30)), (1, (70, 84, 86))], 0, horizon))
    sea(c, horizon, (50, 62, 66), (12, 18, 24))
    # The shade: a mass of dark lobes rising out of the water.
    shade = (20, 22, 30)
    body = np.maximum.reduce([c.ellipse(512, 330, 230, 240), c.ellipse(380, 420, 140, 120),
                              c.ellipse(650, 420, 150, 120), c.ellipse(512, 180, 130, 120),
                              c.ellipse(300, 500, 120, 50), c.ellipse(730, 500, 130, 50)])
    c.paint(body * (c.ys < horizon + 40), shade, 0.92)
    for side in (-1, 1):
        x0 = 512 + side * 200
        pts = [(x0, 360), (x0 + side * 120, 250), (x0 + side * 220, 300), (x0 + side * 260, 230),
               (x0 + side * 240, 330), (x0 + side * 120, 330), (x0 + side * 20, 420)]
        c.paint(c.polygon(pts), shade, 0.85)
    for side in (-1, 1):
        ex = 512 + side * 60
        glow(c, ex, 230, 90, (200, 255, 200), 0.5)
        c.paint(c.ellipse(ex, 230, 26, 12), (230, 255, 210))
    # Fog bands in front and behind.
    for k, (y, a) in enumerate(((300, 0.25), (400, 0.3), (480, 0.45), (560, 0.4), (660, 0.5))):
        for j in range(3):
            cx = (k * 260 + j * 420) % (W + 200) - 100
            c.paint(c.ellipse(cx, y, 320, 36 + 6 * k), (170, 185, 180), a)
    # The pier's railing in the foreground, Minato's lamp on it.
    c.paint(c.rect(0, 700, W, 716), (40, 36, 34))
    for x in range(20, W, 120):
        c.paint(c.rect(x, 700, x + 14, H), (40, 36, 34))
    c.paint(c.round_rect(860, 640, 900, 700, 6), (255, 220, 130))
    glow(c, 880, 670, 180, (255, 220, 130), 0.5)
    return c.pixels()


def ev04():
    c = Canvas(W, H)
    horizon = 420
    c.paint(c.rect(0, 0, W, horizon), c.vertical([(0, (120, 160, 220)), (0.6, (250, 200, 170)),
                                                   (1, (255, 225, 170))], 0, horizon))
    for a in range(-70, 80, 14):
        r = math.radians(a - 90)
        c.paint(c.polygon([(600, horizon), (600 + 900 * math.cos(r - 0.03), horizon + 900 * math.sin(r - 0.03)),
                           (600 + 900 * math.cos(r + 0.03), horizon + 900 * math.sin(r + 0.03))]),
                (255, 240, 200), 0.18)
    glow(c, 600, horizon, 300, (255, 230, 170), 0.7)
    c.paint(c.ellipse(600, horizon, 70, 70) * (c.ys < horizon), (255, 245, 210))
    sea(c, horizon, (240, 190, 160), (70, 100, 150), shine=(600, (255, 240, 200)))
    # The cliff with the lighthouse on the left, its new lens lit.
    c.paint(c.polygon([(0, 250), (140, 240), (260, 300), (330, horizon + 40), (0, horizon + 80)]), (70, 80, 70))
    lighthouse(c, 120, 250, 200, lit=1.0, beam_to=(W, 120, 60))
    # The grass of the cliff top in front, and the three.
    c.paint(c.polygon([(0, 600), (300, 570), (700, 580), (W, 610), (W, H), (0, H)]), (90, 130, 80))
    c.paint(c.polygon([(0, 640), (400, 620), (W, 650), (W, H), (0, H)]), (70, 110, 65))
    figure(c, 300, 730, 520, GENZO, face="smile")
    figure(c, 520, 740, 500, AKARI, arms="wave", face="closed")
    figure(c, 740, 735, 540, KAI, face="smile")
    for x, y, span in ((840, 180, 16), (900, 150, 12)):
        gull(c, x, y, span, (90, 80, 100))
    return c.pixels()


EVENTS = {"EV01": ev01, "EV02A": ev02a, "EV02B": ev02b, "EV02C": ev02c, "EV03": ev03, "EV04": ev04}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, draw in EVENTS.items():
        png(os.path.join(OUT, name + ".png"), draw())


if __name__ == "__main__":
    main()
