#!/usr/bin/python3
"""Draws the pictures of the demo's scene tree (the "seltree" definition):
the chapter view CP01, a view of entries per chapter (ST_CH1..ST_CH5) and
of scenes per chapter (ST_SC1..ST_SC5), each with its highlight (_ONM) and
its mask for what is not reached yet (_MASK), the scene thumbnails ST_T*,
the exit button ST_EXIT and the page controls PG_L, PG_R, PG_P1..PG_P10
(each also with _ONM), and the black screen S000 that the engine shows when
a scene starts from the tree (and on other returns to the title).

The node places here are those of seltree.S. Writes into
games/demo/pictures/. Needs python3-numpy."""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from shape_pictures import Picture, text_width, write  # noqa: E402

OUT = os.path.join(HERE, "..", "pictures")
W, H = 1024, 768

# Node boxes of the three levels (the mask's size is the hit box).
CHAPTER_X, CHAPTER_Y, CHAPTER_W, CHAPTER_H, CHAPTER_STEP = 232, 120, 560, 84, 104
ENTRY_X, ENTRY_Y, ENTRY_W, ENTRY_H, ENTRY_STEP = 272, 200, 480, 80, 110
SCENE_X, SCENE_Y, SCENE_W, SCENE_H, SCENE_STEP = 192, 150, 640, 130, 150
THUMB_W, THUMB_H = 160, 120
EXIT = (880, 680, 1000, 736)
ARROW_Y, PREV_X, NEXT_X, PAGE_X, PAGE_STEP = 684, 280, 696, 330, 36

# Chapter colours: dusk, the keeper's room, storm, fog, dawn.
TINTS = [((0.30, 0.20, 0.36), (0.80, 0.45, 0.32)), ((0.30, 0.19, 0.12), (0.55, 0.36, 0.22)),
         ((0.08, 0.10, 0.18), (0.20, 0.26, 0.36)), ((0.26, 0.30, 0.34), (0.55, 0.60, 0.64)),
         ((0.36, 0.30, 0.50), (0.98, 0.72, 0.50))]
GOLD, INK = (0.92, 0.80, 0.50), (0.05, 0.06, 0.10)


def lighthouse(pic, cx, base, height, colour, lamp):
    w = height * 0.18
    top = base - height
    pic.paint(pic.polygon([(cx - w, base), (cx + w, base), (cx + w * 0.6, top), (cx - w * 0.6, top)]),
              colour)
    pic.paint(pic.rect(cx - w * 0.8, base - height - height * 0.16, cx + w * 0.8, base - height), colour)
    pic.paint(pic.disc(cx, base - height - height * 0.08, height * 0.06), lamp)


def backdrop(tint, title=None):
    p = Picture(W, H)
    p.gradient(tint[0], tint[1])
    # The sea at the bottom and the lighthouse on its cape, far off.
    p.paint(p.rect(0, 640, W, H), tuple(c * 0.55 for c in tint[0]))
    p.paint(p.polygon([(0, 660), (120, 600), (210, 650), (260, 660)]), tuple(c * 0.4 for c in tint[0]))
    lighthouse(p, 110, 615, 110, tuple(c * 0.4 for c in tint[0]), (1.0, 0.92, 0.60))
    if title:
        write(p, title, (W - text_width(title, 7)) / 2, 40, 7, 5, GOLD)
        p.paint(p.lines([(W / 2 - 240, 100), (W / 2 + 240, 100)], 2), GOLD, 0.6)
    return p


def panels(p, x, y, w, h, step, count, thumbs=False):
    for k in range(count):
        top = y + step * k
        p.paint(p.rect(x, top, x + w, top + h, 12), INK, 0.72)
        p.paint(p.frame(x, top, x + w, top + h, 2, 12), GOLD, 0.55)
        if thumbs:
            p.paint(p.rect(x + 6, top + 3, x + 12 + THUMB_W, top + 9 + THUMB_H, 4), (0.12, 0.12, 0.16))
        else:
            lighthouse(p, x + 40, top + h - 14, h * 0.55, GOLD, (1.0, 0.96, 0.75))


def page_tray(p):
    p.paint(p.rect(PREV_X - 12, ARROW_Y - 10, NEXT_X + 52, ARROW_Y + 50, 14), INK, 0.6)


def highlight(w, h):
    p = Picture(w, h)
    p.paint(p.rect(0, 0, w, h, 12), (1.0, 0.90, 0.55), 0.18)
    p.paint(p.frame(0, 0, w, h, 4, 12), (1.0, 0.92, 0.60))
    return p


def mask(w, h):
    """A node not reached yet: darkened, with a padlock."""
    p = Picture(w, h)
    p.paint(p.rect(0, 0, w, h, 12), (0.02, 0.02, 0.05), 0.82)
    cx, cy = w / 2, h / 2
    s = min(h / 90, 1.0)
    p.paint(p.frame(cx - 14 * s, cy - 28 * s, cx + 14 * s, cy + 4 * s, 5 * s, 14 * s), (0.55, 0.55, 0.60))
    p.paint(p.rect(cx - 22 * s, cy - 8 * s, cx + 22 * s, cy + 26 * s, 4 * s), (0.55, 0.55, 0.60))
    p.paint(p.disc(cx, cy + 8 * s, 4 * s), (0.10, 0.10, 0.12))
    return p


def button(w, h, lit, draw):
    p = Picture(w, h)
    p.paint(p.rect(1, 1, w - 1, h - 1, 8), (0.30, 0.42, 0.62) if lit else (0.10, 0.13, 0.22))
    p.paint(p.frame(1, 1, w - 1, h - 1, 2, 8), (1.0, 0.92, 0.60) if lit else GOLD)
    draw(p, (1.0, 0.96, 0.85) if lit else GOLD)
    return p


def arrow(direction):
    def draw(p, colour):
        w, h = p.width, p.height
        pts = [(w * 0.62, h * 0.25), (w * 0.34, h * 0.5), (w * 0.62, h * 0.75)]
        if direction > 0:
            pts = [(w - x, y) for x, y in pts]
        p.paint(p.polygon(pts), colour)
    return draw


def label(text, size):
    def draw(p, colour):
        w, h = p.width, p.height
        write(p, text, (w - text_width(text, size)) / 2, (h - 6 * size) / 2, size, max(2, size * 0.6), colour)
    return draw


# --- Thumbnails: tiny scenes, 160 x 120 ----------------------------------------

def thumb(sky, sea, lamp_on, extra=None):
    p = Picture(THUMB_W, THUMB_H)
    p.gradient(sky[0], sky[1])
    p.paint(p.rect(0, 78, THUMB_W, THUMB_H), sea)
    lighthouse(p, 118, 84, 46, tuple(c * 0.35 for c in sky[0]), (1.0, 0.92, 0.6) if lamp_on else (0.3, 0.3, 0.32))
    if extra:
        extra(p)
    p.paint(p.frame(0, 0, THUMB_W, THUMB_H, 2), GOLD)
    return p


def figure(p, x, base, h, colour, head=(0.95, 0.82, 0.70)):
    p.paint(p.polygon([(x - h * 0.18, base), (x + h * 0.18, base), (x + h * 0.1, base - h * 0.7),
                       (x - h * 0.1, base - h * 0.7)]), colour)
    p.paint(p.disc(x, base - h * 0.82, h * 0.14), head)


def boat(p):
    p.paint(p.polygon([(20, 86), (70, 86), (62, 96), (28, 96)]), (0.25, 0.16, 0.12))
    p.paint(p.lines([(45, 86), (45, 58)], 2), (0.25, 0.16, 0.12))


def harbour(p):
    boat(p)
    figure(p, 86, 112, 40, (0.80, 0.25, 0.22))


def room_scene(p):
    p.paint(p.rect(0, 0, THUMB_W, THUMB_H), (0.50, 0.33, 0.21))
    p.paint(p.disc(112, 44, 26), (0.78, 0.62, 0.36))
    p.paint(p.disc(112, 44, 21), (0.55, 0.45, 0.60))
    p.paint(p.rect(20, 60, 70, 100, 3), (0.40, 0.25, 0.15))
    figure(p, 80, 118, 52, (0.20, 0.24, 0.40), (0.95, 0.95, 0.95))


def room_search(p):
    room_scene(p)
    p.paint(p.disc(45, 72, 9), (0.85, 0.95, 1.0))


def rain(p):
    for k in range(18):
        x = (k * 37) % THUMB_W
        p.paint(p.lines([(x, (k * 23) % 70), (x - 6, (k * 23) % 70 + 14)], 1.5), (0.75, 0.80, 0.90), 0.7)


def storm(p):
    rain(p)
    p.paint(p.lines([(40, 0), (30, 30), (44, 34), (30, 66)], 2.5), (1.0, 1.0, 0.8))


def climb(p):
    rain(p)
    figure(p, 60, 112, 44, (0.95, 0.80, 0.20))


def crank(p):
    rain(p)
    figure(p, 60, 112, 46, (0.20, 0.24, 0.40), (0.95, 0.95, 0.95))
    p.paint(p.disc(84, 84, 9) - p.disc(84, 84, 5), (0.7, 0.7, 0.7))


def fog(p):
    p.paint(p.rect(0, 50, THUMB_W, 100) * np.exp(-((p.y - 75) / 22) ** 2), (0.85, 0.88, 0.92), 0.8)
    p.paint(p.disc(60, 60, 20), (0.20, 0.22, 0.30), 0.8)
    for ex in (54, 66):
        p.paint(p.disc(ex, 58, 2.5), (0.6, 0.95, 1.0))


def fight(p):
    fog(p)
    p.paint(p.polygon([(120, 70), (70, 60), (70, 80)]), (1.0, 0.95, 0.7), 0.8)


def won(p):
    p.paint(p.polygon([(118, 36), (0, 10), (0, 60)]), (1.0, 0.95, 0.7), 0.6)


def lost(p):
    p.paint(p.rect(0, 0, THUMB_W, THUMB_H), (0.70, 0.74, 0.80), 0.75)


def dawn(p):
    p.paint(p.disc(40, 80, 20), (1.0, 0.85, 0.5))
    for x in (60, 76, 92):
        figure(p, x, 116, 30, (0.25, 0.22, 0.30), (0.25, 0.22, 0.30))


def roll(p):
    dawn(p)
    for k in range(4):
        p.paint(p.rect(12, 10 + 12 * k, 70 - 8 * (k % 2), 14 + 12 * k), (1, 1, 1), 0.8)


DUSK = ((0.30, 0.22, 0.42), (0.92, 0.55, 0.40))
NIGHT = ((0.05, 0.06, 0.12), (0.16, 0.20, 0.30))
GREY = ((0.40, 0.44, 0.50), (0.66, 0.70, 0.74))
MORNING = ((0.45, 0.40, 0.62), (1.0, 0.78, 0.56))
THUMBS = {
    "ST_T1": (DUSK, (0.18, 0.20, 0.36), True, harbour),
    "ST_T2": (DUSK, (0.18, 0.20, 0.36), True, room_scene),
    "ST_T2M": (DUSK, (0.18, 0.20, 0.36), True, room_search),
    "ST_T3": (NIGHT, (0.06, 0.08, 0.14), False, storm),
    "ST_T3A": (NIGHT, (0.06, 0.08, 0.14), False, climb),
    "ST_T3G": (NIGHT, (0.06, 0.08, 0.14), False, crank),
    "ST_T4": (GREY, (0.30, 0.34, 0.40), False, fog),
    "ST_T4B": (GREY, (0.30, 0.34, 0.40), True, fight),
    "ST_T4W": (NIGHT, (0.10, 0.14, 0.22), True, won),
    "ST_T4L": (GREY, (0.30, 0.34, 0.40), False, lost),
    "ST_T5": (MORNING, (0.30, 0.40, 0.60), True, dawn),
    "ST_T5R": (MORNING, (0.30, 0.40, 0.60), True, roll),
}

# Chapters with their number of entries per page (a page mark between pages).
ENTRY_PAGES = [[1], [1], [1, 1], [2], [1]]
SCENES_MOST = [1, 2, 2, 2, 2]


def save(name, pic):
    pic.save(OUT, name)


def main():
    os.makedirs(OUT, exist_ok=True)
    save("S000", Picture(W, H, (0, 0, 0, 1)))
    top = backdrop(((0.04, 0.05, 0.12), (0.16, 0.20, 0.34)), "SCENE")
    panels(top, CHAPTER_X, CHAPTER_Y, CHAPTER_W, CHAPTER_H, CHAPTER_STEP, 5)
    save("CP01", top)
    save("CP01_ONM", highlight(CHAPTER_W, CHAPTER_H))
    save("CP01_MASK", mask(CHAPTER_W, CHAPTER_H))
    for k, tint in enumerate(TINTS, start=1):
        entries = backdrop(tint, str(k))
        panels(entries, ENTRY_X, ENTRY_Y, ENTRY_W, ENTRY_H, ENTRY_STEP, max(ENTRY_PAGES[k - 1]))
        if len(ENTRY_PAGES[k - 1]) > 1:
            page_tray(entries)
        save("ST_CH%d" % k, entries)
        save("ST_CH%d_ONM" % k, highlight(ENTRY_W, ENTRY_H))
        save("ST_CH%d_MASK" % k, mask(ENTRY_W, ENTRY_H))
        scenes = backdrop(tint, str(k))
        panels(scenes, SCENE_X, SCENE_Y, SCENE_W, SCENE_H, SCENE_STEP, SCENES_MOST[k - 1], thumbs=True)
        save("ST_SC%d" % k, scenes)
        save("ST_SC%d_ONM" % k, highlight(SCENE_W, SCENE_H))
        save("ST_SC%d_MASK" % k, mask(SCENE_W, SCENE_H))
    for name, (sky, sea, lamp, extra) in THUMBS.items():
        save(name, thumb(sky, sea, lamp, extra))
    w, h = EXIT[2] - EXIT[0], EXIT[3] - EXIT[1]
    save("ST_EXIT", button(w, h, False, label("EXIT", 5)))
    save("ST_EXIT_ONM", button(w, h, True, label("EXIT", 5)))
    for name, direction in (("PG_L", -1), ("PG_R", 1)):
        save(name, button(40, 40, False, arrow(direction)))
        save(name + "_ONM", button(40, 40, True, arrow(direction)))
    for j in range(1, 11):
        save("PG_P%d" % j, button(32, 32, False, label(str(j), 3 if j < 10 else 2.2)))
        save("PG_P%d_ONM" % j, button(32, 32, True, label(str(j), 3 if j < 10 else 2.2)))


if __name__ == "__main__":
    main()
