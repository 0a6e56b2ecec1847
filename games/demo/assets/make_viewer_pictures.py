#!/usr/bin/python3
"""Draws every picture of the demo's extras screens (the "_view" pages):

  VIEW_MENU, VIEW_GAL, VIEW_REC, VIEW_MUS   the pages 1-4, each with its
      selected (_S) and hover (_H) form; all share the side bar on the right
      (page tabs, the little music player, the way back to the title)
  TH_EV01..TH_EV04, VIEW_PLATE, VIEW_PLATE2  gallery thumbnails and plates
  percent000..percent100                     the gallery's completion pictures
  TH_CH1..TH_CH5, REC_PLATE, VIEW_DIGITS     recollection cards, their lock
      plate and the digit strip of the "seen / total" count
  TRK01..TRK05                               the music titles of the player
  charview_*                                 the character page's controls

The layout numbers below are the ones written in scripts/_view.S. Needs
python3 with numpy and the ffmpeg program (for the text). Writes into
games/demo/pictures/."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_event_pictures as ev  # noqa: E402

W, H = ev.W, ev.H
OUT = ev.OUT

# Side bar (every page): page tabs M1-M5, the music player, the exit.
BAR_X = 784
TABS = [("メニュー", 92), ("ギャラリー", 142), ("回想", 192), ("音楽室", 242), ("キャラクター", 292)]
TAB_H = 44
BTN_X1, BTN_X2 = 800, 1008
TRACK_TITLE = (800, 616, 208, 34)
PLAYER = [("prev", 800), ("play", 852), ("pause", 904), ("next", 956)]  # each 52 wide
PLAYER_Y1, PLAYER_Y2 = 656, 696
EXIT_Y1, EXIT_Y2 = 704, 752
# Gallery (page 2).
GAL_POS = [(96, 120), (432, 120), (96, 400), (432, 400)]
THUMB_W, THUMB_H = 256, 192
PERCENT_POS = (520, 626)
# Recollections (page 3).
REC_POS = [(64, 96 + 116 * k) for k in range(5)]
REC_W, REC_H = 680, 104
REC_COUNT = (620, 34)   # seen count; the total at REC_TOTAL
REC_TOTAL = (676, 34)
# Music room (page 4).
MUS_POS = [(64, 120 + 96 * k) for k in range(5)]
MUS_W, MUS_H = 680, 80
# Character page (page 5): rows, switches, place buttons.
ROW_Y = [362, 416, 470, 524]
ROW_H = 32
ARROW_W = 36
ITEM_X, ITEM_W = 840, 128
LEFT_X, RIGHT_X = 800, 972
TEXTWIN = (800, 566, 900, 604)
HIDE = (908, 566, 1008, 604)
AXIS = [20, 186, 352]
AXIS_Y, AXIS_W, AXIS_H = 16, 150, 44
# The message window of the game's configuration (1024 x 768 screen).
MSG_WINDOW = (40, 552, 944, 204)

TRACK_NAMES = ["灯台の町", "港の午後", "嵐の夜", "霧の影", "夜明けの灯"]
TRACK_NOTES = ["タイトル", "港・日常", "嵐・夜", "戦い", "エンディング"]
CHAPTERS = [("第一章", "港の夕暮れ", "港に着いたミナトは、アカリとカイに出会う。"),
            ("第二章", "灯台守の部屋", "ゲンゾウと古い航海日誌。塔へ登るか、手伝うか。"),
            ("第三章", "嵐の夜", "嵐で灯りが消える。暗い塔を登って灯室へ。"),
            ("第四章", "霧の影", "海から霧の影が立ち上がる。"),
            ("第五章", "夜明け", "新しいレンズに灯がともる。")]

INK = (236, 232, 220)
DIM = (150, 160, 180)
AMBER = (255, 200, 110)
NAVY = (26, 34, 58)
PANEL = (38, 48, 78)


def page_background(c):
    c.paint(c.rect(0, 0, W, H), c.vertical([(0, (16, 22, 44)), (0.7, (30, 52, 80)), (1, (40, 70, 96))]))
    for k in range(6):
        y = 560 + k * 36
        c.paint(c.round_rect(-40 + 60 * k, y, 500 + 90 * k, y + 3, 1), (120, 160, 200), 0.12)


def ink_of(state):
    return NAVY if state == "sel" else AMBER if state == "hov" else INK


def button(c, x1, y1, x2, y2, label, state, size=20):
    """A rounded button: base (navy), hover (lit edge) or selected (amber)."""
    if state == "sel":
        c.paint(c.round_rect(x1, y1, x2, y2, 10), AMBER)
        ink = NAVY
    else:
        c.paint(c.round_rect(x1, y1, x2, y2, 10), (255, 255, 255) if state == "hov" else (90, 110, 150))
        c.paint(c.round_rect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, 8), (70, 90, 140) if state == "hov" else PANEL)
        ink = AMBER if state == "hov" else INK
    if label:
        mh = ev.text_mask(label, size).shape[0]
        ev.put_text(c, label, (x1 + x2) / 2, (y1 + y2) / 2 - mh / 2, size, ink, align="centre")


def player_icon(c, kind, x1, y1, x2, y2, colour):
    cx, cy = (x1 + x2) / 2, (y1 + y2) / 2
    if kind == "play":
        c.paint(c.polygon([(cx - 8, cy - 11), (cx - 8, cy + 11), (cx + 11, cy)]), colour)
    elif kind == "pause":
        c.paint(c.rect(cx - 9, cy - 10, cx - 3, cy + 10), colour)
        c.paint(c.rect(cx + 3, cy - 10, cx + 9, cy + 10), colour)
    else:
        d = -1 if kind == "prev" else 1
        for k in (-1, 1):
            ox = cx + k * 6
            c.paint(c.polygon([(ox - d * 7, cy - 10), (ox - d * 7, cy + 10), (ox + d * 7, cy)]), colour)


def side_bar(c, state, with_label=True):
    c.paint(c.rect(BAR_X, 0, W, H), (14, 18, 32), 0.85)
    c.paint(c.rect(BAR_X, 0, BAR_X + 2, H), (90, 110, 150))
    ev.put_text(c, "おまけ", (BTN_X1 + BTN_X2) / 2, 30, 30, AMBER, align="centre")
    for label, y in TABS:
        button(c, BTN_X1, y, BTN_X2, y + TAB_H, label, state)
    x, y, w, h = TRACK_TITLE
    c.paint(c.round_rect(x, y, x + w, y + h, 6), (8, 10, 20))
    if with_label:
        ev.put_text(c, "♪ 曲を選ぶ", x - 2, y - 22, 15, DIM)
    for kind, bx in PLAYER:
        button(c, bx + 2, PLAYER_Y1, bx + 50, PLAYER_Y2, "", state)
        player_icon(c, kind, bx + 2, PLAYER_Y1, bx + 50, PLAYER_Y2, ink_of(state))
    button(c, BTN_X1, EXIT_Y1, BTN_X2, EXIT_Y2, "タイトルへ", state)


def content_page(title, note):
    """A page canvas with the background and the page's heading."""
    c = ev.Canvas(W, H)
    page_background(c)
    ev.put_text(c, title, 64, 28, 34, INK, shadow=(0, 0, 0))
    ev.put_text(c, note, 66, 76, 16, DIM)
    return c


# ---- Pages ----

def menu_page(state):
    c = ev.Canvas(W, H)
    page_background(c)
    ev.lighthouse(c, 520, 470, 300, lit=1.0, beam_to=(0, 160, 80))
    c.paint(c.polygon([(300, 470), (440, 430), (640, 440), (784, 480), (784, 520), (300, 520)]), (20, 26, 40))
    ev.put_text(c, "夜明けの灯台", 64, 40, 44, INK, shadow=(0, 0, 0))
    ev.put_text(c, "おまけ", 68, 106, 26, AMBER)
    lines = [("ギャラリー", "物語で見た絵を、もう一度。"), ("回想", "読んだ章を最初から。"),
             ("音楽室", "ゲームの曲を聴く。"), ("キャラクター", "登場人物を並べて、話をさせる。"),
             ("タイトルへ", "右クリックでも戻れます。")]
    for k, (name, text) in enumerate(lines):
        y = 560 + k * 38
        ev.put_text(c, name, 64, y, 20, AMBER)
        ev.put_text(c, text, 220, y + 2, 18, INK)
    side_bar(c, state)
    return c


def frame(c, x, y, w, h):
    c.paint(c.round_rect(x - 8, y - 8, x + w + 8, y + h + 8, 8), (200, 190, 160))
    c.paint(c.rect(x - 2, y - 2, x + w + 2, y + h + 2), (20, 20, 28))


def gallery_page(state):
    c = content_page("ギャラリー", "物語で見た絵。クリックで大きく、もう一度クリックで次の絵。右クリックで戻る。")
    for x, y in GAL_POS:
        frame(c, x, y, THUMB_W, THUMB_H)
        if state != "base":
            c.paint(c.rect(x, y, x + THUMB_W, y + THUMB_H), (60, 70, 90))
        if state == "hov":
            c.paint(c.round_rect(x - 8, y - 8, x + THUMB_W + 8, y + THUMB_H + 8, 8), AMBER, 0.9)
            c.paint(c.rect(x - 2, y - 2, x + THUMB_W + 2, y + THUMB_H + 2), (20, 20, 28))
    ev.put_text(c, "見た枚数", 96, 638, 20, DIM)
    ev.put_text(c, "完成度", PERCENT_POS[0] - 110, PERCENT_POS[1] + 14, 24, INK)
    side_bar(c, state)
    return c


def recollection_page(state):
    c = content_page("回想", "読んだ章をもう一度。終わるとこの画面に戻ります。")
    for x, y in REC_POS:
        edge = AMBER if state == "hov" else (120, 130, 150)
        c.paint(c.round_rect(x - 4, y - 4, x + REC_W + 4, y + REC_H + 4, 8), edge)
        c.paint(c.rect(x, y, x + REC_W, y + REC_H), (20, 24, 36))
    ev.put_text(c, "読んだ章", REC_COUNT[0] - 110, REC_COUNT[1] + 6, 22, INK)
    ev.put_text(c, "/", REC_COUNT[0] + 32, REC_COUNT[1] + 2, 30, INK)
    side_bar(c, state)
    return c


def music_page(state):
    c = content_page("音楽室", "曲をクリックで再生。右の ◀ ▶ で曲送り、▶ で再生／停止、Ⅱ で一時停止。")
    for k, (x, y) in enumerate(MUS_POS):
        button(c, x, y, x + MUS_W, y + MUS_H, "", state)
        ink = ink_of(state)
        note = NAVY if state == "sel" else INK if state == "hov" else DIM
        ev.put_text(c, "%02d" % (k + 1), x + 24, y + 22, 30, ink)
        ev.put_text(c, TRACK_NAMES[k], x + 110, y + 18, 28, ink)
        ev.put_text(c, TRACK_NOTES[k], x + MUS_W - 24, y + 28, 18, note, align="right")
    side_bar(c, state)
    return c


# ---- Small pictures ----

def downscale(pixels, w, h):
    src = pixels.astype(np.float32)
    fy, fx = src.shape[0] // h, src.shape[1] // w
    return src[:h * fy, :w * fx].reshape(h, fy, w, fx, 3).mean(axis=(1, 3)).round().astype(np.uint8)


def plate(w, h, text, note, dark=True):
    c = ev.Canvas(w, h, alpha=0.0)
    if dark:
        c.paint(c.rect(0, 0, w, h), (12, 14, 24), 0.92)
        c.paint(c.rect(0, 0, w, h) - c.rect(3, 3, w - 3, h - 3), (90, 100, 130))
        ev.put_text(c, text, w / 2, h / 2 - 30, 34, (110, 120, 150), align="centre")
        ev.put_text(c, note, w / 2, h / 2 + 14, 16, (110, 120, 150), align="centre")
    else:
        c.paint(c.polygon([(w - 96, 0), (w, 0), (w, 96)]), (220, 80, 60), 0.95)
        ev.put_text(c, text, w - 30, 14, 16, (255, 255, 255), align="centre")
    return c.pixels(with_alpha=True)


def percent_picture(p):
    c = ev.Canvas(200, 64, alpha=0.0)
    ev.put_text(c, "%d%%" % p, 196, 4, 48, AMBER if p == 100 else INK, align="right", shadow=(0, 0, 0))
    return c.pixels(with_alpha=True)


def digit_strip():
    gw, gh = 24, 36
    c = ev.Canvas(gw, gh * 10, alpha=0.0)
    for d in range(10):
        m = ev.text_mask(str(d), 30)
        ev.put_text(c, str(d), gw / 2, d * gh + (gh - m.shape[0]) / 2, 30, AMBER, align="centre")
    return c.pixels(with_alpha=True)


def chapter_card(k):
    c = ev.Canvas(REC_W, REC_H)
    skies = [((52, 40, 100), (250, 185, 120)), ((60, 40, 30), (200, 140, 80)), ((10, 14, 28), (50, 60, 90)),
             ((30, 40, 44), (120, 140, 140)), ((120, 160, 220), (255, 225, 170))]
    top, bottom = skies[k]
    c.paint(c.rect(0, 0, REC_W, REC_H), c.vertical([(0, top), (1, bottom)]))
    if k == 1:
        c.paint(c.rect(440, 16, 600, 84), (40, 50, 80))
        c.paint(c.rect(516, 16, 524, 84), (90, 60, 40))
        ev.glow(c, 300, 60, 200, (255, 210, 140), 0.4)
    else:
        c.paint(c.rect(0, 72, REC_W, REC_H), c.vertical([(0, bottom), (1, top)], 72, REC_H), 0.8)
        ev.lighthouse(c, 600, 80, 64, lit=1.0 if k == 4 else 0.0)
    if k == 2:
        ev.rain(c, 40, (200, 210, 240), 0.4, 3)
    if k == 3:
        for j in range(4):
            c.paint(c.ellipse(120 + j * 170, 70, 140, 12), (200, 210, 205), 0.35)
    c.paint(c.rect(0, 0, 420, REC_H), (0, 0, 0), 0.45)
    chapter, title, _ = CHAPTERS[k]
    ev.put_text(c, chapter, 20, 14, 20, AMBER, shadow=(0, 0, 0))
    ev.put_text(c, title, 20, 46, 32, INK, shadow=(0, 0, 0))
    return c.pixels()


def track_title(k):
    x, y, w, h = TRACK_TITLE
    c = ev.Canvas(w, h, alpha=0.0)
    c.paint(c.round_rect(0, 0, w, h, 6), (8, 10, 20))
    ev.put_text(c, "%d  %s" % (k + 1, TRACK_NAMES[k]), 10, 6, 18, AMBER)
    return c.pixels(with_alpha=True)


# ---- The character page ----

def small(w, h, draw):
    c = ev.Canvas(w, h, alpha=0.0)
    draw(c)
    return c.pixels(with_alpha=True)


def arrow(w, h, d, lit):
    def draw(c):
        c.paint(c.round_rect(0, 0, w, h, 8), (70, 90, 140) if lit else PANEL)
        cx, cy = w / 2, h / 2
        c.paint(c.polygon([(cx - d * 7, cy - 10), (cx - d * 7, cy + 10), (cx + d * 8, cy)]), AMBER if lit else INK)
    return small(w, h, draw)


def plain_button(w, h, label, state, size=18):
    def draw(c):
        button(c, 0, 0, w, h, label, state, size)
    return small(w, h, draw)


def char_panel():
    c = ev.Canvas(W - BAR_X, H, alpha=0.0)
    whole = ev.Canvas(W, H, alpha=0.0)
    side_bar(whole, "base", with_label=False)
    labels = ["キャラクター", "衣装", "表情", "背景"]
    for label, y in zip(labels, ROW_Y):
        ev.put_text(whole, label, BTN_X1, y - 18, 14, DIM)
    c.rgb = whole.rgb[:, BAR_X:].copy()
    c.a = whole.a[:, BAR_X:].copy()
    return c.pixels(with_alpha=True)


def message_window(frame_only):
    _, _, w, h = MSG_WINDOW

    def draw(c):
        if frame_only:
            c.paint(c.round_rect(0, 0, w, h, 14) - c.round_rect(4, 4, w - 4, h - 4, 10), AMBER)
            c.paint(c.ellipse(w - 30, h - 24, 8, 8), AMBER)
        else:
            c.paint(c.round_rect(0, 0, w, h, 14), c.vertical([(0, (20, 30, 60)), (1, (10, 14, 30))], 0, h))
    return small(w, h, draw)


def character_pictures():
    out = {}
    for lit in (False, True):
        tail = "_on" if lit else ""
        out["charview_left" + tail] = arrow(ARROW_W, ROW_H, -1, lit)
        out["charview_right" + tail] = arrow(ARROW_W, ROW_H, 1, lit)
        out["charview_item" + tail] = small(ITEM_W, ROW_H, lambda c, lit=lit: c.paint(
            c.round_rect(0, 0, ITEM_W, ROW_H, 6), (70, 90, 140) if lit else (12, 16, 30)))
        state = "hov" if lit else "base"
        out["charview_hide" + tail] = plain_button(HIDE[2] - HIDE[0], HIDE[3] - HIDE[1], "隠す", state, 16)
        out["charview_back" + tail] = plain_button(BTN_X2 - BTN_X1, EXIT_Y2 - EXIT_Y1, "タイトルへ", state, 20)
        out["charview_help" + tail] = plain_button(100, 38, "ヘルプ", state, 16)
        for place, name in (("l", "左"), ("c", "中央"), ("r", "右")):
            out["charview_ax_%s%s" % (place, tail)] = plain_button(AXIS_W, AXIS_H, name, "sel" if lit else "base", 20)
    w, h = TEXTWIN[2] - TEXTWIN[0], TEXTWIN[3] - TEXTWIN[1]
    out["charview_text"] = plain_button(w, h, "会話 OFF", "base", 16)
    out["charview_text_on"] = plain_button(w, h, "会話 ON", "sel", 16)
    out["charview_text_onm"] = plain_button(w, h, "会話", "hov", 16)
    out["charview_panel"] = char_panel()
    out["charview_TW"] = message_window(False)
    out["charview_TW2"] = message_window(True)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)

    def save(name, pixels):
        ev.png(os.path.join(OUT, name + ".png"), pixels)

    for name, draw in (("VIEW_MENU", menu_page), ("VIEW_GAL", gallery_page), ("VIEW_REC", recollection_page),
                       ("VIEW_MUS", music_page)):
        for state, tail in (("base", ""), ("sel", "_S"), ("hov", "_H")):
            save(name + tail, draw(state).pixels())
    for name, draw in (("TH_EV01", ev.ev01), ("TH_EV02", ev.ev02a), ("TH_EV03", ev.ev03), ("TH_EV04", ev.ev04)):
        save(name, downscale(draw(), THUMB_W, THUMB_H))
    save("VIEW_PLATE", plate(THUMB_W, THUMB_H, "？", "まだ見ていない絵"))
    save("VIEW_PLATE2", plate(THUMB_W, THUMB_H, "一部", "", dark=False))
    save("REC_PLATE", plate(REC_W, REC_H, "？？？", "まだ読んでいない章"))
    for p in range(101):
        save("percent%03d" % p, percent_picture(p))
    save("VIEW_DIGITS", digit_strip())
    for k in range(5):
        save("TH_CH%d" % (k + 1), chapter_card(k))
        save("TRK%02d" % (k + 1), track_title(k))
    for name, pixels in character_pictures().items():
        save(name, pixels)


if __name__ == "__main__":
    main()
