#!/usr/bin/python3
"""Draws the demo's quick buttons along the bottom edge of the message
window: SYS_QB01 .. SYS_QB11 (skip, hide the window, backlog, auto, quick
save, quick load, save, load, configuration, replay the voice, and the end
of a recollection, which the engine shows only in one), 60 x 22 labelled
tiles; "A" normal, "B" hovered (the engine lifts it by the hover offset of
the system definition), "C" on (skip and auto while they run). Writes them into games/demo/pictures/ with the helpers of
make_window_pictures.py (numpy, and ffmpeg for the labels)."""
import sys

sys.dont_write_bytecode = True  # no cache folder beside the generators

from make_window_pictures import AMBER, GLOW, NIGHT, PALE, STEEL, blend, canvas, ring, rounded, save, \
    text_in_box, vgradient

W, H = 60, 22
LABELS = ["スキップ", "窓消し", "ログ", "オート", "Ｑセーブ", "Ｑロード", "セーブ", "ロード", "設定", "音声", "回想終了"]


def tile(label, state):
    p = canvas(W, H)
    if state == "C":
        blend(p, vgradient(W, H, (255, 200, 100), (220, 140, 44)), rounded(W, H, 11))
        text_in_box(p, label, 0, 0, W, H, 12, NIGHT)
    elif state == "B":
        blend(p, vgradient(W, H, (56, 76, 132), (26, 38, 80)), rounded(W, H, 11) * 0.95)
        blend(p, AMBER, ring(W, H, 11, 0.5, 1.2))
        text_in_box(p, label, 0, 0, W, H, 12, GLOW)
    else:
        blend(p, vgradient(W, H, (24, 36, 74), (10, 16, 40)), rounded(W, H, 11) * 0.8)
        blend(p, STEEL, ring(W, H, 11, 0.5, 1.0) * 0.8)
        text_in_box(p, label, 0, 0, W, H, 12, PALE)
    return p


def main():
    for i, label in enumerate(LABELS, start=1):
        for state in "ABC":
            # Only skip and auto stay on; the others show their hovered look
            # while pressed.
            if state == "C" and i not in (1, 4):
                continue
            save("SYS_QB%02d%s" % (i, state), tile(label, state))


if __name__ == "__main__":
    main()
