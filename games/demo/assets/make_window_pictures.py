#!/usr/bin/python3
"""Draws the demo's message-window pictures for the 1024 x 768 screen, in the
game's night-blue and lamp-amber style:

  sys_tw      944 x 204  the window body (the engine draws it at the window
                         opacity of the settings)
  sys_tw2     944 x 204  the window's frame, drawn over the body at full alpha
  sys_np      220 x 44   the name plate above the window
  sys_clickw  192 x 24   the click-wait mark: 8 frames of a turning lamp
  sys_sel     560 x 52   a choice frame; sys_sel2 the hovered choice
  sys_panel   480 x 170  the question dialog, its backdrop sys_panel_back and
                         its buttons sys_panel_y1/y2 (yes), _n1/_n2 (no),
                         _o1/_o2 (OK), 140 x 44, normal and hovered

Writes them into games/demo/pictures/. Needs /usr/bin/python3 with numpy and,
for the button labels, the ffmpeg program with the IPA fonts (Debian packages
python3-numpy, ffmpeg, fonts-ipafont-gothic, fonts-ipafont-mincho).

The drawing helpers here (canvas, shapes, text, PNG writing) are shared by
make_quick_buttons.py and make_system_pictures.py."""
import os
import struct
import subprocess
import tempfile
import zlib

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "pictures")

# The palette: night blues and the lamp's amber.
NIGHT = (8, 14, 34)
DEEP = (14, 24, 54)
BLUE = (28, 46, 92)
STEEL = (70, 96, 150)
PALE = (226, 232, 246)
AMBER = (255, 182, 72)
GLOW = (255, 214, 140)
DIM = (120, 130, 160)

FONTS = {
    "gothic": "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "mincho": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
}


# --- canvas ---------------------------------------------------------------

def canvas(w, h, colour=(0, 0, 0), alpha=0):
    """An RGBA picture as floats 0..255, shape (h, w, 4)."""
    c = np.zeros((h, w, 4), dtype=np.float64)
    c[..., :3] = colour
    c[..., 3] = alpha
    return c


def blend(dst, colour, cover, x=0, y=0):
    """Draws `colour` (an RGB triple or an (h, w, 3) array) through the
    coverage `cover` (0..1, shape (h, w)) at (x, y), "over" compositing."""
    h, w = cover.shape
    H, W = dst.shape[:2]
    x0, y0, x1, y1 = max(0, x), max(0, y), min(W, x + w), min(H, y + h)
    if x0 >= x1 or y0 >= y1:
        return
    a = cover[y0 - y:y1 - y, x0 - x:x1 - x][..., None]
    src = np.asarray(colour, dtype=np.float64)
    if src.ndim == 3:
        src = src[y0 - y:y1 - y, x0 - x:x1 - x]
    d = dst[y0:y1, x0:x1]
    da = d[..., 3:4] / 255.0
    out_a = a + da * (1 - a)
    safe = np.where(out_a > 0, out_a, 1)
    d[..., :3] = (src * a + d[..., :3] * da * (1 - a)) / safe
    d[..., 3:4] = out_a * 255.0


def rounded(w, h, r, inset=0.0):
    """Coverage of a rounded rectangle of w x h with corner radius r,
    shrunk by `inset` pixels, anti-aliased."""
    ys, xs = np.mgrid[0:h, 0:w] + 0.5
    rx = np.clip(xs, r + inset, w - r - inset)
    ry = np.clip(ys, r + inset, h - r - inset)
    d = np.hypot(xs - rx, ys - ry) - (r)
    return np.clip(0.5 - d, 0, 1) if r > 0 else np.clip(
        np.minimum.reduce([xs - inset, ys - inset, w - inset - xs, h - inset - ys]) + 0.5, 0, 1)


def ring(w, h, r, inset, width):
    """Coverage of a rounded frame line of `width` pixels, `inset` from the edge."""
    outer = rounded(w, h, r, inset)
    inner = rounded(w, h, max(0.0, r - width), inset + width)
    return np.clip(outer - inner, 0, 1)


def vgradient(w, h, top, bottom):
    t = np.linspace(0, 1, h)[:, None, None]
    g = np.asarray(top, float) * (1 - t) + np.asarray(bottom, float) * t
    return np.repeat(g, w, axis=1)


def disc(w, h, cx, cy, r, soft=1.0):
    ys, xs = np.mgrid[0:h, 0:w] + 0.5
    d = np.hypot(xs - cx, ys - cy)
    return np.clip((r - d) / soft + 0.5, 0, 1)


def box(w, h, x0, y0, x1, y1):
    c = np.zeros((h, w))
    c[max(0, y0):max(0, y1), max(0, x0):max(0, x1)] = 1
    return c


# --- text -----------------------------------------------------------------

_text_cache = {}


def text_mask(text, size, font="gothic"):
    """The coverage (0..1) of `text` drawn at `size` pixels, cropped to the
    glyphs' box horizontally and to the font's line box vertically.
    Rendered by the ffmpeg program's drawtext filter."""
    key = (text, size, font)
    if key in _text_cache:
        return _text_cache[key]
    # Even sizes: the colour source rounds odd ones down.
    w = (int(size * (len(text) + 2) * 1.1) + 16) // 2 * 2
    h = (int(size * 1.6) + 8) // 2 * 2
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write(text)
        path = f.name
    try:
        draw = ("drawtext=fontfile=%s:textfile=%s:fontsize=%d:fontcolor=white:x=8:y=%d"
                % (FONTS[font], path, size, int(size * 0.3) + 4))
        raw = subprocess.run(
            ["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=black:s=%dx%d" % (w, h),
             "-vf", draw, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"],
            check=True, capture_output=True).stdout
    finally:
        os.unlink(path)
    m = np.frombuffer(raw, dtype=np.uint8).reshape(h, w).astype(np.float64) / 255.0
    cols = np.nonzero(m.max(axis=0) > 0.02)[0]
    top = int(size * 0.3) + 4 - int(size * 0.12)
    m = m[top:top + int(size * 1.25), cols[0]:cols[-1] + 1] if len(cols) else m[:1, :1] * 0
    _text_cache[key] = m
    return m


def text(dst, s, x, y, size, colour, font="gothic", anchor="left", shadow=None):
    """Draws `s` with its line box's top-left at (x, y); anchor "centre"
    centres it on x, "right" ends it at x. Returns the width."""
    m = text_mask(s, size, font)
    w = m.shape[1]
    if anchor == "centre":
        x -= w // 2
    elif anchor == "right":
        x -= w
    if shadow is not None:
        blend(dst, shadow, m * 0.8, x + 1, y + 2)
    blend(dst, colour, m, x, y)
    return w


def text_in_box(dst, s, x, y, w, h, size, colour, font="gothic", shadow=None):
    """Draws `s` centred in the box (x, y, w, h)."""
    if not s:
        return
    m = text_mask(s, size, font)
    tx = x + (w - m.shape[1]) // 2
    ty = y + (h - m.shape[0]) // 2 + max(1, size // 12)
    if shadow is not None:
        blend(dst, shadow, m * 0.8, tx + 1, ty + 2)
    blend(dst, colour, m, tx, ty)


# --- PNG ------------------------------------------------------------------

def save(name, pic, folder=OUT):
    """Writes the picture as an 8-bit RGBA PNG (or RGB when it is opaque)."""
    os.makedirs(folder, exist_ok=True)
    px = np.clip(np.rint(pic), 0, 255).astype(np.uint8)
    h, w = px.shape[:2]
    if px[..., 3].min() == 255:
        px, kind = px[..., :3], 2
    else:
        kind = 6
    rows = np.concatenate([np.zeros((h, 1), np.uint8), px.reshape(h, -1)], axis=1)
    # Filter "up" on every row: smooth gradients then compress far better.
    flat = px.reshape(h, -1).astype(np.int16)
    up = (flat - np.vstack([np.zeros((1, flat.shape[1]), np.int16), flat[:-1]])) % 256
    rows_up = np.concatenate([np.full((h, 1), 2, np.uint8), up.astype(np.uint8)], axis=1)
    data = min((zlib.compress(r.tobytes(), 9) for r in (rows, rows_up)), key=len)

    def chunk(kind_, body):
        b = kind_ + body
        return struct.pack(">I", len(body)) + b + struct.pack(">I", zlib.crc32(b) & 0xFFFFFFFF)

    with open(os.path.join(folder, name + ".png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, kind, 0, 0, 0)))
        f.write(chunk(b"IDAT", data))
        f.write(chunk(b"IEND", b""))


# --- shared pieces ----------------------------------------------------------

def plate(w, h, r=8, fill_top=DEEP, fill_bottom=NIGHT, alpha=235, line=STEEL, line_alpha=1.0):
    """A rounded plate: a vertical gradient with a thin frame line."""
    p = canvas(w, h)
    blend(p, vgradient(w, h, fill_top, fill_bottom), rounded(w, h, r) * alpha / 255.0)
    blend(p, line, ring(w, h, r, 0.5, 1.2) * line_alpha)
    return p


def button(w, h, label, lit=False, hover=False, size=None, font="gothic"):
    """A rounded button with a centred label: dark with a steel line;
    hovered: an amber line and glowing label; lit (chosen): amber filled."""
    size = size or max(12, int(h * 0.5))
    if lit:
        p = plate(w, h, 6, (255, 196, 96), (214, 132, 40), 255, GLOW)
        text_in_box(p, label, 0, 0, w, h, size, NIGHT, font)
    elif hover:
        p = plate(w, h, 6, (48, 66, 120), (24, 36, 76), 245, AMBER)
        blend(p, AMBER, ring(w, h, 6, 1.5, 1.0) * 0.5)
        text_in_box(p, label, 0, 0, w, h, size, GLOW, font)
    else:
        p = plate(w, h, 6, (30, 44, 86), (14, 22, 50), 225, STEEL)
        text_in_box(p, label, 0, 0, w, h, size, PALE, font)
    return p


def lamp(size, phase):
    """A small lamp with a beam turned by `phase` (0..1 of a turn), on
    transparent ground; the click-wait mark's frame."""
    p = canvas(size, size)
    c = (size - 1) / 2.0
    ys, xs = np.mgrid[0:size, 0:size] + 0.5
    ang = np.arctan2(ys - c - 0.5, xs - c - 0.5)
    beam = np.cos(ang - phase * 2 * np.pi)
    dist = np.hypot(xs - c - 0.5, ys - c - 0.5)
    cone = np.clip((beam - 0.82) * 6, 0, 1) * np.clip(1 - dist / (size * 0.55), 0, 1)
    blend(p, GLOW, cone * 0.9)
    blend(p, AMBER, disc(size, size, c + 0.5, c + 0.5, size * 0.2))
    blend(p, (255, 246, 220), disc(size, size, c + 0.5, c + 0.5, size * 0.1))
    return p


# --- the window pictures -----------------------------------------------------

def window_body(w, h):
    p = canvas(w, h)
    body = vgradient(w, h, (20, 34, 74), (6, 10, 28))
    blend(p, body, rounded(w, h, 14))
    return p


def window_frame(w, h):
    p = canvas(w, h)
    blend(p, STEEL, ring(w, h, 14, 0.5, 1.5))
    blend(p, AMBER, ring(w, h, 11, 4.5, 1.0) * 0.75)
    # Small lamps at the four corners of the inner line, a thin rule above the
    # quick-button row.
    for cx, cy in ((10, 10), (w - 10, 10), (10, h - 10), (w - 10, h - 10)):
        blend(p, GLOW, disc(w, h, cx, cy, 3.2))
    rule = box(w, h, 40, h - 31, w - 40, h - 30) * 0.35
    blend(p, AMBER, rule)
    return p


def name_plate(w, h):
    p = plate(w, h, 10, (36, 54, 104), (12, 20, 46), 240, AMBER)
    blend(p, GLOW, disc(w, h, 16, h / 2, 4))
    blend(p, GLOW, disc(w, h, w - 16, h / 2, 4))
    return p


def choice(w, h, hover):
    if hover:
        p = plate(w, h, 10, (52, 72, 130), (22, 34, 72), 240, AMBER)
        blend(p, AMBER, ring(w, h, 10, 2.5, 1.0) * 0.45)
        blend(p, GLOW, disc(w, h, 22, h / 2, 5))
    else:
        p = plate(w, h, 10, (26, 40, 82), (10, 16, 40), 215, STEEL)
        blend(p, DIM, disc(w, h, 22, h / 2, 3.5))
    return p


def panel(w, h):
    p = plate(w, h, 16, (30, 46, 94), (8, 14, 36), 245, AMBER)
    blend(p, STEEL, ring(w, h, 12, 5.5, 1.0) * 0.8)
    blend(p, GLOW, disc(w, h, w / 2, 14, 4))
    return p


def main():
    save("sys_tw", window_body(944, 204))
    save("sys_tw2", window_frame(944, 204))
    save("sys_np", name_plate(220, 44))
    strip = canvas(8 * 24, 24)
    for k in range(8):
        strip[:, 24 * k:24 * k + 24] = lamp(24, k / 8.0)
    save("sys_clickw", strip)
    save("sys_sel", choice(560, 52, False))
    save("sys_sel2", choice(560, 52, True))
    save("sys_panel", panel(480, 170))
    save("sys_panel_back", canvas(1024, 768, NIGHT, 120))
    for key, label in (("y", "はい"), ("n", "いいえ"), ("o", "ＯＫ")):
        save("sys_panel_%s1" % key, button(140, 44, label, size=20))
        save("sys_panel_%s2" % key, button(140, 44, label, hover=True, size=20))


if __name__ == "__main__":
    main()
