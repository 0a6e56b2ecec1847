"""Shapes drawn by code for the demo's picture generators: an RGBA picture
with anti-aliased fills (boxes, rings, discs, ellipses, polylines, polygons,
gradients), soft noise, a stroke alphabet for a few Latin words and digits,
and a PNG writer. Used by make_battle_pictures.py, make_map_pictures.py and
make_tree_pictures.py (each imports it from its own folder). Needs
python3-numpy."""
import os
import struct
import zlib

import numpy as np


def soft(d):
    """Coverage of a signed distance (negative inside), one pixel soft."""
    return np.clip(0.5 - d, 0, 1)


class Picture:
    """A picture of floats 0..1 (straight alpha). The shape methods return
    coverages that `paint` blends a colour through."""

    def __init__(self, w, h, colour=(0, 0, 0, 0)):
        self.px = np.zeros((h, w, 4), np.float32)
        self.px[:] = colour
        y, x = np.mgrid[0:h, 0:w].astype(np.float32)
        self.x, self.y = x + 0.5, y + 0.5

    @property
    def width(self):
        return self.px.shape[1]

    @property
    def height(self):
        return self.px.shape[0]

    def paint(self, cover, colour, alpha=1.0):
        c = np.asarray(colour, np.float32)
        a = np.clip(cover, 0, 1)[..., None] * alpha * (c[3] if len(c) > 3 else 1.0)
        out = a + self.px[..., 3:4] * (1 - a)
        safe = np.where(out > 0, out, 1)
        self.px[..., :3] = (c[:3] * a + self.px[..., :3] * self.px[..., 3:4] * (1 - a)) / safe
        self.px[..., 3:4] = out

    def rect(self, x1, y1, x2, y2, r=0):
        cx, cy, hx, hy = (x1 + x2) / 2, (y1 + y2) / 2, (x2 - x1) / 2 - r, (y2 - y1) / 2 - r
        qx, qy = np.abs(self.x - cx) - hx, np.abs(self.y - cy) - hy
        return soft(np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r)

    def frame(self, x1, y1, x2, y2, width, r=0):
        inner = self.rect(x1 + width, y1 + width, x2 - width, y2 - width, max(0, r - width))
        return np.clip(self.rect(x1, y1, x2, y2, r) - inner, 0, 1)

    def disc(self, cx, cy, r):
        return soft(np.hypot(self.x - cx, self.y - cy) - r)

    def ellipse(self, cx, cy, rx, ry):
        return soft((np.hypot((self.x - cx) / rx, (self.y - cy) / ry) - 1) * min(rx, ry))

    def _segment_distance(self, ax, ay, bx, by):
        px, py, vx, vy = self.x - ax, self.y - ay, bx - ax, by - ay
        t = np.clip((px * vx + py * vy) / max(vx * vx + vy * vy, 1e-6), 0, 1)
        return np.hypot(px - t * vx, py - t * vy)

    def lines(self, points, width):
        """A polyline of round-capped segments."""
        d = np.full(self.x.shape, 1e9, np.float32)
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            d = np.minimum(d, self._segment_distance(ax, ay, bx, by))
        return soft(d - width / 2)

    def polygon(self, points):
        inside = np.zeros(self.x.shape, bool)
        d = np.full(self.x.shape, 1e9, np.float32)
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if ay != by:
                inside ^= ((ay > self.y) != (by > self.y)) & (self.x < (bx - ax) * (self.y - ay) / (by - ay) + ax)
            d = np.minimum(d, self._segment_distance(ax, ay, bx, by))
        return soft(np.where(inside, -d, d))

    def gradient(self, top, bottom):
        """Fills the picture from the top colour down to the bottom one
        (opaque unless the colours give an alpha)."""
        t = np.linspace(0, 1, self.height, dtype=np.float32)[:, None, None]
        top, bottom = (np.asarray(tuple(c) + (1,) * (4 - len(c)), np.float32) for c in (top, bottom))
        self.px[:] = top * (1 - t) + bottom * t

    def quantise(self, steps=48):
        """Fewer colour levels: flat bands pack much smaller."""
        self.px[..., :3] = np.round(self.px[..., :3] * steps) / steps
        return self

    def save(self, folder, name):
        a = np.clip(np.rint(self.px * 255), 0, 255).astype(np.uint8)
        raw = b"".join(b"\0" + a[y].tobytes() for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def smooth_noise(w, h, cell, seed):
    """Low-frequency noise: a coarse random grid, smoothly up to w x h."""
    rng = np.random.default_rng(seed)
    g = rng.random((h // cell + 2, w // cell + 2)).astype(np.float32)
    y, x = np.mgrid[0:h, 0:w].astype(np.float32) / cell
    x0, y0 = x.astype(int), y.astype(int)
    fx, fy = x - x0, y - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    top = g[y0, x0] * (1 - fx) + g[y0, x0 + 1] * fx
    bottom = g[y0 + 1, x0] * (1 - fx) + g[y0 + 1, x0 + 1] * fx
    return top * (1 - fy) + bottom * fy


# Strokes on a 4 x 6 grid.
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(1, 3.5), (3, 3.5)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4), (4, 2), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "F": [[(4, 0), (0, 0), (0, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3), (2, 3)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2), (3, 3), (0, 3)], [(2, 3), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]],
    "W": [[(0, 0), (1, 6), (2, 2.5), (3, 6), (4, 0)]],
    "X": [[(0, 0), (4, 6)], [(4, 0), (0, 6)]],
    "!": [[(2, 0), (2, 4)], [(2, 5.9), (2, 6)]],
    "0": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "1": [[(1, 1), (2, 0), (2, 6)], [(1, 6), (3, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2), (0, 6), (4, 6)]],
    "3": [[(0, 0), (4, 0), (2, 2.5), (3.5, 3), (4, 4.5), (3, 6), (1, 6), (0, 5)]],
    "4": [[(3, 6), (3, 0), (0, 4), (4, 4)]],
    "5": [[(4, 0), (0, 0), (0, 2.5), (3, 2.5), (4, 3.5), (4, 5), (3, 6), (0, 6)]],
    "6": [[(3.5, 0), (1, 1), (0, 3), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3), (0, 3.5)]],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [[(1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3)],
          [(1, 3), (0, 2), (0, 1), (1, 0)]],
    "9": [[(4, 2.5), (1, 3), (0, 2), (0, 1), (1, 0), (3, 0), (4, 1), (4, 3), (3, 5), (1, 6)]],
}


def write(pic, text, x, y, size, width, colour, alpha=1.0):
    """Writes text with the stroke alphabet at (x, y), size pixels per unit."""
    cover = np.zeros(pic.x.shape, np.float32)
    for ch in text:
        for line in GLYPHS.get(ch, []):
            cover = np.maximum(cover, pic.lines([(x + px * size, y + py * size) for px, py in line], width))
        x += 6 * size
    pic.paint(cover, colour, alpha)


def text_width(text, size):
    return len(text) * 6 * size - 2 * size
