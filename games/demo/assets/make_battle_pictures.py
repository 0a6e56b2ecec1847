#!/usr/bin/python3
"""Draws the pictures of the demo's battle against the fog shade (the
"mapctrl" fighters): the background, the frame, the two composition masks,
the hit-point bars, the charge gauge, the attack, guard and finishing
buttons in their four states, the combo digits "btl_num", the hit flashes,
the two fighters (Minato with the new lens, the fog shade) in their stages
and hit poses, and the frames of the battle's symbols.

Writes into games/demo/pictures/. Needs python3-numpy."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from shape_pictures import Picture, smooth_noise, text_width, write  # noqa: E402

OUT = os.path.join(HERE, "..", "pictures")
W, H = 1024, 768
# The two character panes; the masks, the frame and the flashes follow them.
PANE_L = (10, 118, 387, 760)
PANE_R = (637, 118, 1014, 760)


def save(name, pic):
    pic.save(OUT, name)


# --- The screen -------------------------------------------------------------

def background():
    img = Picture(W, H)
    img.gradient((0.10, 0.12, 0.20, 1), (0.22, 0.27, 0.33, 1))
    # The sea below a low horizon, the fog in slow bands over it.
    x, y = img.x, img.y
    sea = np.clip((y - 470) / 2, 0, 1)
    img.paint(sea, (0.07, 0.11, 0.17, 1))
    for k in range(6):
        ly = 500 + k * 45
        img.paint(img.lines([(0, ly), (W, ly + 8)], 2), (0.35, 0.42, 0.50, 1), 0.25)
    fog = smooth_noise(W, H, 160, 7)
    band = np.exp(-((y - 460) / 170) ** 2)
    img.paint(fog * band * 1.2, (0.70, 0.74, 0.80, 1), 0.55)
    # The lighthouse far off in the middle, its beam over the fog.
    img.paint(img.polygon([(500, 470), (524, 470), (519, 330), (505, 330)]), (0.12, 0.13, 0.17, 1))
    img.paint(img.polygon([(512, 335), (1024, 250), (1024, 330)]), (1.0, 0.95, 0.70, 1), 0.10)
    img.paint(img.polygon([(512, 335), (0, 260), (0, 330)]), (1.0, 0.95, 0.70, 1), 0.07)
    img.paint(img.disc(512, 335, 9), (1.0, 0.93, 0.60, 1))
    return img.quantise()


def frame():
    img = Picture(W, H)
    ink, line, dim = (0.05, 0.06, 0.10, 1), (0.80, 0.72, 0.48, 1), (0.35, 0.33, 0.30, 1)
    # The centre console between the panes.
    console = img.rect(389, 0, 635, 768) - img.rect(395, 32, 627, 212)
    img.paint(np.clip(console, 0, 1), (0.08, 0.09, 0.14, 1), 0.92)
    # Pane borders.
    for x1, y1, x2, y2 in (PANE_L, PANE_R):
        ring = img.rect(x1 - 6, y1 - 6, x2 + 6, y2 + 6, 8) - img.rect(x1, y1, x2, y2, 4)
        img.paint(np.clip(ring, 0, 1), line)
    # Hit-point bar wells and name-plate backings.
    for x in (38, 629):
        img.paint(img.rect(x - 4, 20, x + 361, 54, 5), ink)
        img.paint(np.clip(img.rect(x - 4, 20, x + 361, 54, 5) - img.rect(x - 2, 22, x + 359, 52, 4), 0, 1), line)
    for x in (72, 700):
        img.paint(img.rect(x, 61, x + 234, 103, 12), ink, 0.85)
        img.paint(np.clip(img.rect(x, 61, x + 234, 103, 12) - img.rect(x + 2, 63, x + 232, 101, 10), 0, 1), line)
    # The gauge and the attack-timer wells with their scale marks.
    for x in (400, 592):
        img.paint(img.rect(x - 3, 212, x + 35, 629, 4), ink)
        img.paint(np.clip(img.rect(x - 3, 212, x + 35, 629, 4) - img.rect(x - 1, 214, x + 33, 627, 3), 0, 1), dim)
    for k in range(1, 5):
        yk = 626 - k * 411 // 5
        img.paint(img.rect(396, yk, 438, yk + 2), line)
    # Level pips beside attack buttons 1-4.
    for level, yb in enumerate((527, 423, 318, 214), start=1):
        for p in range(level):
            img.paint(img.disc(576, yb + 20 + p * 18, 5), line)
    return img


def mask(pane):
    img = Picture(W, H, (0, 0, 0, 1))
    x1, y1, x2, y2 = pane
    img.px[y1:y2, x1:x2] = (1, 1, 1, 1)
    return img


def bar(top, bottom, w=357, h=26):
    img = Picture(w, h)
    img.gradient(top + (1,), bottom + (1,))
    img.paint(img.rect(0, 3, w, 7), (1, 1, 1, 1), 0.35)
    return img


def gauge():
    img = Picture(32, 411)
    img.gradient((1.0, 0.95, 0.55, 1), (0.95, 0.45, 0.10, 1))
    img.paint(img.rect(4, 0, 10, 411), (1, 1, 1, 1), 0.3)
    return img


def button(w, h, state, icon, label):
    """state 0 disabled, 1 enabled, 2 under the pointer, 3 pressed."""
    img = Picture(w, h)
    face = [(0.22, 0.22, 0.25), (0.16, 0.30, 0.46), (0.28, 0.48, 0.70), (0.95, 0.78, 0.35)][state]
    rim = [(0.35, 0.35, 0.38), (0.80, 0.72, 0.48), (1.0, 0.92, 0.65), (1.0, 1.0, 0.9)][state]
    img.paint(img.rect(2, 2, w - 2, h - 2, 18), rim + (1,))
    inset = 3 if state == 3 else 0
    img.paint(img.rect(7, 7 + inset, w - 7, h - 7, 14), face + (1,))
    img.paint(img.rect(12, 10 + inset, w - 12, h // 2, 10), (1, 1, 1, 1), 0.10)
    icon_colour = (0.55, 0.55, 0.58, 1) if state == 0 else (1.0, 0.96, 0.80, 1)
    icon(img, w / 2, h / 2 + inset, icon_colour)
    if label:
        size = max(2.5, min(5.0, (w - 30) / (len(label) * 6)))
        write(img, label, (w - text_width(label, size)) / 2, h - 12 - 6 * size + inset, size, 3, icon_colour)
    return img


def beam_icon(img, cx, cy, colour):
    """A lantern's light: a small lamp with rays."""
    img.paint(img.disc(cx, cy - 12, 13), colour)
    for k in range(8):
        a = k * np.pi / 4
        p0 = (cx + np.cos(a) * 19, cy - 12 + np.sin(a) * 19)
        p1 = (cx + np.cos(a) * 30, cy - 12 + np.sin(a) * 30)
        img.paint(img.lines([p0, p1], 4), colour)


def star_icon(img, cx, cy, colour):
    pts = []
    for k in range(16):
        r = 70 if k % 2 == 0 else 24
        a = k * np.pi / 8 - np.pi / 2
        pts.append((cx + np.cos(a) * r, cy - 18 + np.sin(a) * r * 0.8))
    img.paint(img.polygon(pts), colour)
    img.paint(img.disc(cx, cy - 18, 18), (1, 1, 1, 1))


def shield_icon(img, cx, cy, colour):
    pts = [(cx - 26, cy - 42), (cx + 26, cy - 42), (cx + 24, cy - 12), (cx, cy + 8), (cx - 24, cy - 12)]
    img.paint(img.polygon(pts), colour)
    img.paint(img.polygon([(p[0] * 0.6 + cx * 0.4, p[1] * 0.6 + (cy - 20) * 0.4) for p in pts]),
          (0.2, 0.3, 0.5, 1), 0.6)


def digits():
    """0-9 at x = 30 k, the decimal point at 300, the times sign at 314."""
    img = Picture(344, 45)
    seg = {"a": [(7, 5), (23, 5)], "b": [(24, 6), (24, 21)], "c": [(24, 24), (24, 39)],
           "d": [(7, 40), (23, 40)], "e": [(6, 24), (6, 39)], "f": [(6, 6), (6, 21)], "g": [(7, 22.5), (23, 22.5)]}
    lit = ["abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"]
    cover = np.zeros((45, 344), np.float32)
    for k, segs in enumerate(lit):
        for s in segs:
            cover = np.maximum(cover, img.lines([(px + 30 * k, py) for px, py in seg[s]], 5))
    cover = np.maximum(cover, img.disc(305, 38, 3.5))
    cover = np.maximum(cover, img.lines([(319, 12), (339, 34)], 5))
    cover = np.maximum(cover, img.lines([(339, 12), (319, 34)], 5))
    img.paint(cover, (1.0, 0.90, 0.45, 1))
    return img


def flash(colour):
    x1, y1, x2, y2 = PANE_L
    w, h = x2 - x1, y2 - y1
    img = Picture(w, h)
    x, y = img.x, img.y
    r = np.hypot((x - w / 2) / (w / 2), (y - h / 2.4) / (h / 2))
    img.paint(np.clip(1.1 - r, 0, 1), colour, 0.85)
    return img


# --- The fighters -----------------------------------------------------------
# Each is a 370 x 680 picture placed with its top at y 80 (the panes start
# at 118); the player faces right, the shade faces left.

FW, FH = 370, 680


def minato(pose):
    """pose: "ready", "tired" (below half), "hit" (struck)."""
    img = Picture(FW, FH)
    lean = {"ready": 0, "tired": 14, "hit": -22}[pose]
    drop = {"ready": 0, "tired": 18, "hit": 6}[pose]
    coat, coat_dark, skin = (0.20, 0.33, 0.45, 1), (0.13, 0.22, 0.31, 1), (0.96, 0.82, 0.70, 1)
    hx, hy = 175 + lean, 150 + drop
    # Legs and boots.
    for dx in (-32, 30):
        img.paint(img.lines([(175 + dx * 0.7, 430 + drop), (175 + dx, 610)], 36), (0.18, 0.18, 0.22, 1))
        img.paint(img.rect(175 + dx - 26, 598, 175 + dx + 30, 628, 10), (0.32, 0.22, 0.14, 1))
    # Coat: a wide bell with a belt.
    body = [(hx - 58, hy + 70), (hx + 58, hy + 70), (175 + 92, 470 + drop), (175 - 92, 470 + drop)]
    img.paint(img.polygon(body), coat)
    img.paint(img.polygon([(hx - 4, hy + 72), (hx + 4, hy + 72), (178, 470 + drop), (170, 470 + drop)]),
          coat_dark)
    img.paint(img.rect(175 - 80, 345 + drop, 175 + 80, 360 + drop), (0.36, 0.24, 0.14, 1))
    # The courier's satchel strap and bag.
    img.paint(img.lines([(hx - 50, hy + 78), (175 + 70, 380 + drop)], 12), (0.45, 0.30, 0.17, 1))
    img.paint(img.rect(175 + 40, 360 + drop, 175 + 110, 430 + drop, 10), (0.50, 0.34, 0.19, 1))
    # Arms: the right one holds the lens up, glowing.
    arm_end = {"ready": (hx + 150, hy + 70), "tired": (hx + 110, hy + 190), "hit": (hx + 70, hy + 40)}[pose]
    img.paint(img.lines([(hx + 45, hy + 85), (hx + 100, hy + 120), arm_end], 30), coat)
    img.paint(img.lines([(hx - 45, hy + 85), (hx - 80, hy + 200), (hx - 60, hy + 270)], 28), coat)
    img.paint(img.disc(hx - 60, hy + 275, 15), skin)
    glow = 0.9 if pose != "tired" else 0.45
    img.paint(img.disc(arm_end[0], arm_end[1] - 10, 60), (1.0, 0.95, 0.65, 1), 0.25 * glow)
    img.paint(img.disc(arm_end[0], arm_end[1] - 10, 30), (0.95, 0.98, 1.0, 1), glow)
    img.paint(np.clip(img.disc(arm_end[0], arm_end[1] - 10, 30) - img.disc(arm_end[0], arm_end[1] - 10, 24),
                       0, 1), (0.75, 0.62, 0.30, 1))
    img.paint(img.disc(arm_end[0] - 6, arm_end[1] + 14, 14), skin)
    # Head, hair, cap with its brim, face.
    img.paint(img.rect(hx - 16, hy + 40, hx + 16, hy + 75, 6), skin)
    img.paint(img.ellipse(hx, hy, 50, 56), skin)
    img.paint(img.ellipse(hx - 6, hy - 20, 56, 40), (0.22, 0.15, 0.10, 1))
    img.paint(img.ellipse(hx, hy - 36, 54, 30), (0.16, 0.27, 0.38, 1))
    img.paint(img.polygon([(hx - 10, hy - 22), (hx + 78, hy - 14), (hx + 70, hy - 4), (hx - 10, hy - 8)]),
          (0.10, 0.18, 0.26, 1))
    eyes = {"ready": 7, "tired": 3, "hit": 1.5}[pose]
    for ex in (hx + 4, hx + 30):
        img.paint(img.ellipse(ex, hy + 8, 5, eyes), (0.12, 0.10, 0.12, 1))
    mouth = [(hx + 8, hy + 34), (hx + 26, hy + 32)] if pose == "ready" else [(hx + 8, hy + 36), (hx + 26, hy + 38)]
    img.paint(img.lines(mouth, 3), (0.50, 0.25, 0.22, 1))
    if pose == "hit":
        for k in range(3):
            img.paint(img.lines([(hx - 80 - k * 14, hy - 40 + k * 30), (hx - 110 - k * 14, hy - 50 + k * 30)], 5),
                  (1, 1, 1, 1))
    return img


def fog_blobs(img, seed, count, box, radius):
    """Soft round puffs of fog scattered over a box: their summed cover."""
    rng = np.random.default_rng(seed)
    x1, y1, x2, y2 = box
    cover = np.zeros(img.x.shape, np.float32)
    for _ in range(count):
        bx, by, r = rng.uniform(x1, x2), rng.uniform(y1, y2), radius * rng.uniform(0.6, 1.3)
        cover += np.exp(-((img.x - bx) ** 2 + (img.y - by) ** 2) / (r * r))
    return np.clip(cover, 0, 1)


def tendril(img, points, width):
    """A curve through the points (a smooth spline), thinning to its tip."""
    pts = np.asarray(points, np.float32)
    cover = np.zeros(img.x.shape, np.float32)
    steps = 40
    for i in range(steps + 1):
        t = i / steps * (len(pts) - 1)
        k = min(int(t), len(pts) - 2)
        f = t - k
        p0, p1 = pts[max(k - 1, 0)], pts[k]
        p2, p3 = pts[k + 1], pts[min(k + 2, len(pts) - 1)]
        c = 0.5 * ((2 * p1) + (-p0 + p2) * f + (2 * p0 - 5 * p1 + 4 * p2 - p3) * f * f +
                   (-p0 + 3 * p1 - 3 * p2 + p3) * f * f * f)
        cover = np.maximum(cover, img.disc(c[0], c[1], width / 2 * (1 - 0.8 * i / steps)))
    return cover


def shade(stage, hit=False):
    """stage 0 whole, 1 torn, 2 thin; hit: recoiling and pale."""
    img = Picture(FW, FH)
    y = img.y
    strength = (1.0, 0.80, 0.60)[stage]
    cx = 190 + (24 if hit else 0)
    # A body of fog: a tall hooded shape, puffed out at its edges and
    # thinning into the sea at the bottom; torn stages lose puffs.
    hood = [(cx - 60, 120), (cx + 10, 60), (cx + 80, 130), (cx + 120, 420), (cx + 135, 640), (cx - 135, 640),
            (cx - 110, 420)]
    body = np.maximum(img.polygon(hood) * 0.85, fog_blobs(img, 5, 26, (cx - 140, 140, cx + 140, 620), 42))
    body *= np.clip(1 - (y - 540) / 140, 0, 1)
    if stage >= 1:
        body *= 1 - 0.85 * fog_blobs(img, 17 + stage, 8 * stage, (cx - 120, 260, cx + 120, 640), 40)
    base = (0.30, 0.32, 0.42, 1) if not hit else (0.62, 0.64, 0.72, 1)
    img.paint(body, base, 0.92 * strength)
    img.paint(fog_blobs(img, 9, 10, (cx - 100, 200, cx + 100, 600), 30) * body, (0.45, 0.48, 0.58, 1), 0.5)
    img.paint(img.ellipse(cx + 5, 190, 70, 80) * strength, (0.12, 0.12, 0.20, 1), 0.9)
    # Arms: long curling tendrils reaching left, towards the player.
    for k, (yy, reach) in enumerate(((300, 175), (380, 165), (460, 150))):
        pts = [(cx - 50, yy), (cx - 100, yy - 40 + k * 12), (cx - reach + 20, yy + 10), (cx - reach - 10, yy - 30)]
        img.paint(tendril(img, pts, 34 - 7 * k), base, 0.85 * strength)
    # Eyes that burn cold.
    eye = (0.55, 0.95, 1.0, 1) if not hit else (1, 1, 1, 1)
    for ex in (cx - 22, cx + 18):
        img.paint(img.ellipse(ex, 190, 18, 9) * 0.6, eye, 0.5)
        img.paint(img.ellipse(ex, 190, 10, 5), eye)
    if hit:
        # The lens light strikes: rays burst from the body.
        for k in range(7):
            a = np.pi * (0.7 + k * 0.1)
            img.paint(img.lines([(cx - 10, 300), (cx - 10 + np.cos(a) * 150, 300 + np.sin(a) * 150)], 6),
                      (1, 1, 0.85, 1), 0.8)
    return img.quantise(64)


# --- Symbol frames ------------------------------------------------------------

def beam_frame(k):
    """The player's attack: a cone of lens light crossing to the shade."""
    w, h = 640, 260
    img = Picture(w, h)
    reach = 160 + k * 160
    img.paint(img.polygon([(0, 130), (reach, 130 - 40 - k * 25), (reach, 130 + 40 + k * 25)]),
          (1.0, 0.95, 0.70, 1), 0.55)
    img.paint(img.polygon([(0, 130), (reach, 130 - 12 - k * 8), (reach, 130 + 12 + k * 8)]), (1, 1, 1, 1), 0.8)
    img.paint(img.disc(8, 130, 26), (1, 1, 1, 1))
    return img


def burst_frame(k, colour):
    s = 260
    img = Picture(s, s)
    pts = []
    for i in range(20):
        r = (40 + 28 * k) if i % 2 == 0 else (16 + 12 * k)
        a = i * np.pi / 10
        pts.append((s / 2 + np.cos(a) * r, s / 2 + np.sin(a) * r))
    img.paint(img.polygon(pts), colour, 0.95)
    img.paint(img.disc(s / 2, s / 2, 10 + 6 * k), (1, 1, 1, 1))
    return img


def claw_frame(k):
    """The shade's blow: three fog claws sweeping down."""
    w, h = 360, 420
    img = Picture(w, h)
    for i in range(3):
        x0 = 60 + i * 90
        pts = [(x0 + 60, 20), (x0 + 20, 120 + 60 * k), (x0 - 30, 160 + 90 * k)]
        img.paint(img.lines(pts, 18 - 3 * i), (0.55, 0.85, 0.95, 1), 0.85)
        img.paint(img.lines(pts, 6), (1, 1, 1, 1), 0.9)
    return img


def shield_frame():
    s = 300
    img = Picture(s, s)
    x, y = img.x, img.y
    r = np.hypot(x - s / 2, y - s / 2)
    ring = np.clip(1 - np.abs(r - 120) / 14, 0, 1)
    img.paint(img.disc(s / 2, s / 2, 120), (0.55, 0.80, 1.0, 1), 0.25)
    img.paint(ring, (0.80, 0.95, 1.0, 1))
    return img


def banner(text, colour):
    w, h = 700, 180
    img = Picture(w, h)
    img.paint(img.rect(0, 20, w, h - 20, 30), (0.05, 0.06, 0.12, 1), 0.85)
    img.paint(np.clip(img.rect(0, 20, w, h - 20, 30) - img.rect(5, 25, w - 5, h - 25, 26), 0, 1), colour)
    size = 15
    write(img, text, (w - text_width(text, size)) / 2, (h - 6 * size) / 2, size, 14, colour)
    return img


def main():
    os.makedirs(OUT, exist_ok=True)
    save("bt_bg_fog", background())
    save("bt_frame2", frame())
    save("bt_mask_l", mask(PANE_L))
    save("bt_mask_r", mask(PANE_R))
    save("bt_hp_l", bar((0.55, 0.90, 0.75), (0.15, 0.55, 0.45)))
    save("bt_hp_r", bar((0.80, 0.62, 0.95), (0.42, 0.22, 0.60)))
    save("bt_chargegauge", gauge())
    for s in range(4):
        save("bt_atbt_%d" % s, button(99, 99, s, beam_icon, ""))
        save("bt_spbt_%d" % s, button(231, 179, s, star_icon, "FINISH"))
        # The guard can always be held: its state 0 is its normal look.
        save("bt_Gbt_%d" % s, button(245, 115, max(s, 1), shield_icon, "GUARD"))
    save("btl_num", digits())
    save("dam_l", flash((1.0, 0.35, 0.30, 1)))
    save("dam_r", flash((1.0, 0.95, 0.75, 1)))
    save("bt_minato1", minato("ready"))
    save("bt_minato2", minato("tired"))
    save("bt_minato_hit", minato("hit"))
    for stage in range(3):
        save("bt_shade%d" % (stage + 1), shade(stage))
    save("bt_shade_hit", shade(1, hit=True))
    for k in range(1, 4):
        save("bt_beam%d" % k, beam_frame(k))
        save("bt_burst%d" % k, burst_frame(k, (1.0, 0.92, 0.55, 1)))
        save("bt_claw%d" % k, claw_frame(k))
    save("bt_shield", shield_frame())
    save("bt_start", banner("START", (0.95, 0.85, 0.55, 1)))
    save("bt_win", banner("WIN!", (1.0, 0.92, 0.55, 1)))
    save("bt_lose", banner("LOSE", (0.60, 0.75, 0.95, 1)))


if __name__ == "__main__":
    main()
