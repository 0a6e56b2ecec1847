#!/usr/bin/python3
"""Draws the demo's title and system screens for the 1024 x 768 screen, in
the night-blue and lamp-amber style of make_window_pictures.py:

  TITLE                  the title picture: night sea, the lighthouse and
                         its beam, the game's name
  TBTN1..7 A/B/C/D       the title menu's buttons, 240 x 44: normal,
                         hovered, chosen, disabled (click map ":TITLE")
  sys_cfg1 / 2 / 4       the configuration screen: background, lit state,
                         hovered state; sys_cfg3 the slider knob; CFG_OM1
                         the marker of the hovered bottom button
  sys_sv1 / 2 / _on      the save screen: background, lit, hovered;
  sys_ld1 / 2 / _on      the same for the load screen; sys_sv3 / sys_sv4
                         the slot frame and the hovered slot frame;
                         sys_sv_latest the mark of the newest save
  sys_bl_*               the backlog list: page, scroll bar, thumb, up and
                         down buttons, replay button, exit button, rule

The button rectangles below are the ones games/demo/config.txt and the
system definition file (scripts/_system.S) give to the engine: change both
together. Writes into games/demo/pictures/. Needs /usr/bin/python3 with
numpy and the ffmpeg program with the IPA fonts."""
import sys

import numpy as np

sys.dont_write_bytecode = True  # no cache folder beside the generators

from make_window_pictures import AMBER, BLUE, DEEP, DIM, GLOW, NIGHT, PALE, STEEL, blend, box, button, \
    canvas, disc, lamp, plate, ring, rounded, save, text, text_in_box, vgradient, window_body, window_frame

SW, SH = 1024, 768

# --- the configuration screen -------------------------------------------------
# (button number, label) rows of the left column, with the button size.
CFG_BH = 34
CFG_LEFT = [
    ("画面", 110, 110, 118, [(0, "ウィンドウ"), (1, "全画面"), (2, "最大化")]),
    ("文字の速さ", 166, 62, 68, [(90, "遅い"), (91, "普通"), (92, "速い"), (93, "最速"), (94, "瞬間")]),
    ("オートの速さ", 222, 0, 0, []),
    ("スキップ", 278, 110, 118, [(11, "既読のみ"), (13, "すべて")]),
    ("選択後のスキップ", 334, 110, 118, [(75, "止める"), (76, "続ける")]),
    ("右クリック", 390, 110, 118, [(14, "メニュー"), (15, "窓消し"), (16, "スキップ")]),
    ("クリック時の音声", 446, 110, 118, [(7, "止める"), (8, "続ける")]),
    ("既読文の色", 502, 110, 118, [(73, "そのまま"), (74, "変える")]),
    ("演出", 558, 110, 118, [(5, "すべて見る"), (6, "省く")]),
]
CFG_BUTTON_X = 210
CFG_AUTO = (210, 225, 470, 253)             # slider 71
CFG_OPACITY = (210, 617, 470, 645)          # slider 29
CFG_SAMPLE = (490, 614, 590, 648)           # button 82, the window sample
CFG_BOTTOM = [(64, "閉じる"), (65, "キャンセル"), (66, "初期設定"), (69, "セーブ"), (70, "ロード"),
              (67, "タイトルへ"), (68, "ゲーム終了")]
CFG_BOTTOM_Y, CFG_BOTTOM_W, CFG_BOTTOM_H, CFG_BOTTOM_STEP = 692, 128, 40, 138
# Volume bars: label, bar y; bar x 728, 200 x 28; - at -34, + at +206
# (28 x 28), the mute button at x 970 (42 x 28).
VOL_BARS = [("全体", 150), ("音楽", 194), ("音声", 238), ("効果音", 282), ("環境音", 326), ("システム", 370)]
VOL_X, VOL_W, VOL_H = 728, 200, 28
VOL_MUTE_X, VOL_MUTE_W = 970, 42
VOL_TESTS = [("音声テスト", 604), ("効果音テスト", 744), ("環境音テスト", 884)]
VOL_TEST_Y, VOL_TEST_W, VOL_TEST_H = 420, 130, 34
FILTERS = [("アカリ", 520), ("ゲンゾウ", 564), ("カイ", 608)]
FILTER_X = 604


def config_buttons():
    """Every plain button of the screen as (x1, y1, x2, y2, label)."""
    out = []
    for _, y, w, step, items in CFG_LEFT:
        for k, (_, label) in enumerate(items):
            x = CFG_BUTTON_X + k * step
            out.append((x, y, x + w, y + CFG_BH, label))
    for k, (_, label) in enumerate(CFG_BOTTOM):
        x = 48 + k * CFG_BOTTOM_STEP
        out.append((x, CFG_BOTTOM_Y, x + CFG_BOTTOM_W, CFG_BOTTOM_Y + CFG_BOTTOM_H, label))
    for _, y in VOL_BARS:
        out.append((VOL_X - 34, y, VOL_X - 6, y + VOL_H, "-"))
        out.append((VOL_X + 206, y, VOL_X + 234, y + VOL_H, "+"))
        out.append((VOL_MUTE_X, y, VOL_MUTE_X + VOL_MUTE_W, y + VOL_H, "消音"))
    for label, x in VOL_TESTS:
        out.append((x, VOL_TEST_Y, x + VOL_TEST_W, VOL_TEST_Y + VOL_TEST_H, label))
    for _, y in FILTERS:
        out.append((VOL_MUTE_X, y, VOL_MUTE_X + VOL_MUTE_W, y + VOL_H, "消音"))
    return out


def screen_ground(title, subtitle):
    """The common ground of the system screens: a night gradient with a faint
    beam, a title in Mincho and a thin amber rule under it."""
    p = canvas(SW, SH, NIGHT, 255)
    p[..., :3] = vgradient(SW, SH, (16, 28, 62), (4, 8, 22))
    ys, xs = np.mgrid[0:SH, 0:SW]
    beam = np.clip(1 - np.abs((ys - 40) - (xs - 1024) * -0.28) / 260.0, 0, 1) * np.clip((1024 - xs) / 1024.0, 0, 1)
    blend(p, (60, 80, 130), beam * 0.18)
    text(p, title, 48, 22, 34, GLOW, "mincho", shadow=NIGHT)
    if subtitle:
        text(p, subtitle, 52, 64, 14, DIM)
    blend(p, AMBER, box(SW, SH, 40, 90, 984, 91) * 0.5)
    return p


def put(dst, pic, x, y):
    blend(dst, pic[..., :3], pic[..., 3] / 255.0, x, y)


def track(dst, x1, y1, x2, y2, lit):
    w, h = x2 - x1, y2 - y1
    t = canvas(w, h)
    if lit:
        blend(t, vgradient(w, h, (255, 200, 100), (214, 136, 40)), rounded(w, h, 6, 8))
    else:
        blend(t, (6, 10, 26), rounded(w, h, 6, 8))
        blend(t, STEEL, ring(w, h, 6, 8, 1.0))
    put(dst, t, x1, y1)


def config_picture(state):
    """state: "ground" (the background), "lit" or "hover"."""
    p = screen_ground("設定", "CONFIGURATION")
    for label, y, _, _, _ in CFG_LEFT:
        text(p, label, 52, y + 6, 18, PALE)
    text(p, "窓の濃さ", 52, CFG_OPACITY[1] + 3, 18, PALE)
    text(p, "音量", 604, 108, 20, GLOW, "mincho")
    for label, y in VOL_BARS:
        text(p, label, 604, y + 3, 18, PALE)
    text(p, "人物ごとの声", 604, 478, 20, GLOW, "mincho")
    for label, y in FILTERS:
        text(p, label, FILTER_X, y + 3, 18, PALE)
    # Slider tracks: lit, they show the filled bar.
    lit = state == "lit"
    track(p, *CFG_OPACITY, lit)
    track(p, *CFG_AUTO, lit)
    text(p, "速い", CFG_AUTO[2] + 10, CFG_AUTO[1] + 4, 15, DIM)
    for _, y in VOL_BARS:
        track(p, VOL_X, y, VOL_X + VOL_W, y + VOL_H, lit)
    for _, y in FILTERS:
        track(p, VOL_X, y, VOL_X + VOL_W, y + VOL_H, lit)
    for x1, y1, x2, y2, label in config_buttons():
        size = 16 if y2 - y1 < 38 else 18
        sign = label in ("-", "+")
        b = button(x2 - x1, y2 - y1, "" if sign else label, lit=lit, hover=state == "hover", size=size)
        if sign:
            w, h = x2 - x1, y2 - y1
            mark = box(w, h, w // 2 - 6, h // 2 - 1, w // 2 + 6, h // 2 + 1)
            if label == "+":
                mark = np.maximum(mark, box(w, h, w // 2 - 1, h // 2 - 6, w // 2 + 1, h // 2 + 6))
            blend(b, NIGHT if lit else (GLOW if state == "hover" else PALE), mark)
        put(p, b, x1, y1)
    # The window sample: the lit picture holds a small window, drawn by the
    # engine at the window opacity; the ground shows a checker under it.
    x1, y1, x2, y2 = CFG_SAMPLE
    w, h = x2 - x1, y2 - y1
    if state == "lit":
        s = window_body(w, h)
        put(s, window_frame(w, h), 0, 0)
        text_in_box(s, "あア", 0, 0, w, h, 16, PALE)
        put(p, s, x1, y1)
    else:
        ys, xs = np.mgrid[0:h, 0:w]
        check = ((xs // 8 + ys // 8) % 2).astype(float)
        tile = canvas(w, h, (150, 160, 180), 255)
        blend(tile, (210, 214, 226), check)
        put(p, tile, x1, y1)
    return p


def knob():
    w, h = 14, 28
    p = canvas(w, h)
    blend(p, vgradient(w, h, (255, 236, 190), (230, 150, 50)), rounded(w, h, 5))
    blend(p, NIGHT, ring(w, h, 5, 0.5, 1.0) * 0.8)
    blend(p, NIGHT, box(w, h, 6, 8, 8, 20) * 0.5)
    return p


def bottom_marker():
    w, h = CFG_BOTTOM_W + 8, CFG_BOTTOM_H + 8
    p = canvas(w, h)
    blend(p, AMBER, ring(w, h, 9, 0.5, 2.0))
    blend(p, GLOW, ring(w, h, 7, 3.0, 1.0) * 0.6)
    blend(p, GLOW, disc(w, h, 8, h / 2, 3))
    return p


# --- the save and load screens ------------------------------------------------
TABS = ["1", "2", "3", "4", "5", "6", "7", "8", "自動", "Ｑ"]
TAB_W, TAB_H, TAB_X, TAB_Y, TAB_DX = 60, 34, 320, 30, 66
PANEL_W, PANEL_H, GRID_X, GRID_Y, GRID_DX, GRID_DY = 460, 108, 44, 104, 476, 116
THUMB_W, THUMB_H, THUMB_X, THUMB_Y = 128, 96, 8, 6
SAVE_BUTTONS = {
    "delete": (48, 692, 168, 732, "削除"),
    "copy": (180, 692, 300, 732, "コピー"),
    "move": (312, 692, 432, 732, "移動"),
    "prev": (480, 692, 570, 732, "◀ 前"),
    "next": (580, 692, 670, 732, "次 ▶"),
    "savetab": (712, 692, 792, 732, "セーブ"),
    "loadtab": (800, 692, 880, 732, "ロード"),
    "close": (904, 692, 1000, 732, "戻る"),
}
DELETE_HINT = (44, 62, 300, 84)


def save_picture(kind, state):
    """kind "save" or "load"; state "ground", "lit" or "hover"."""
    p = screen_ground("セーブ" if kind == "save" else "ロード", "SAVE" if kind == "save" else "LOAD")
    lit, hover = state == "lit", state == "hover"
    # Cover the subtitle where the delete hint goes in the lit picture.
    if lit:
        x1, y1, x2, y2 = DELETE_HINT
        p[y1:y2, x1:x2, :3] = vgradient(x2 - x1, y2 - y1, (18, 30, 64), (14, 24, 54))
        text(p, "消す記録を選んでください", x1 + 8, y1 + 2, 15, GLOW)
    for j, label in enumerate(TABS):
        x = TAB_X + j * TAB_DX
        put(p, button(TAB_W, TAB_H, label, lit=lit, hover=hover, size=16), x, TAB_Y)
    for key, (x1, y1, x2, y2, label) in SAVE_BUTTONS.items():
        put(p, button(x2 - x1, y2 - y1, label, lit=lit, hover=hover, size=18), x1, y1)
    return p


def slot_frame(hovered):
    w, h = PANEL_W, PANEL_H
    if hovered:
        p = plate(w, h, 10, (44, 62, 116), (18, 28, 62), 240, AMBER)
        blend(p, AMBER, ring(w, h, 10, 2.5, 1.0) * 0.4)
    else:
        p = plate(w, h, 10, (24, 38, 78), (10, 16, 40), 220, STEEL)
    well = canvas(THUMB_W, THUMB_H, (4, 8, 20), 255)
    blend(well, STEEL, ring(THUMB_W, THUMB_H, 0, 0, 1.0) * 0.6)
    text_in_box(well, "空き", 0, 0, THUMB_W, THUMB_H, 16, DIM)
    put(p, well, THUMB_X, THUMB_Y)
    blend(p, STEEL, box(w, h, 148, 34, w - 14, 35) * 0.6)
    return p


def latest_mark():
    w, h = 56, 22
    p = canvas(w, h)
    blend(p, vgradient(w, h, (255, 200, 100), (220, 140, 44)), rounded(w, h, 11))
    text_in_box(p, "最新", 0, 0, w, h, 14, NIGHT)
    return p


# --- the backlog list -----------------------------------------------------------
BL_CANVAS = (80, 64, 820, 616)
BL_BAR_X, BL_BAR_Y, BL_BAR_H, BL_BAR_W = 944, 64, 616, 24


def backlog_page():
    p = canvas(SW, SH, NIGHT, 228)
    p[..., :3] = vgradient(SW, SH, (14, 24, 56), (4, 8, 22))
    text(p, "バックログ", 48, 14, 30, GLOW, "mincho")
    blend(p, AMBER, box(SW, SH, 40, 56, 984, 57) * 0.5)
    x, y, w, h = BL_CANVAS
    frame = canvas(w + 32, h + 12)
    blend(frame, (2, 4, 14), rounded(w + 32, h + 12, 10) * 0.45)
    blend(frame, STEEL, ring(w + 32, h + 12, 10, 0.5, 1.0) * 0.6)
    put(p, frame, x - 16, y - 6)
    return p


def bar():
    p = canvas(BL_BAR_W, BL_BAR_H)
    blend(p, (6, 10, 26), rounded(BL_BAR_W, BL_BAR_H, 10, 4))
    blend(p, STEEL, ring(BL_BAR_W, BL_BAR_H, 10, 4, 1.0) * 0.8)
    return p


def thumb():
    w, h = 24, 48
    p = canvas(w, h)
    blend(p, vgradient(w, h, (255, 214, 140), (214, 136, 40)), rounded(w, h, 8, 3))
    return p


def arrow(up, hovered):
    s = 24
    p = canvas(s, s)
    blend(p, vgradient(s, s, (48, 66, 120), (20, 30, 66)) if hovered else vgradient(s, s, (28, 42, 84), (12, 18, 44)),
          rounded(s, s, 6))
    blend(p, AMBER if hovered else STEEL, ring(s, s, 6, 0.5, 1.0))
    ys, xs = np.mgrid[0:s, 0:s] + 0.5
    yy = ys if up else s - ys
    tri = np.clip(np.minimum(yy - 7, 6.5 - np.abs(xs - s / 2) * 0.9 - (yy - 7) * -0.0) * 1.0, 0, 1)
    tri = ((yy >= 7) & (yy <= 16) & (np.abs(xs - s / 2) <= (yy - 7) * 0.75)).astype(float)
    blend(p, GLOW if hovered else PALE, tri)
    return p


def replay(hovered):
    s = 28
    p = canvas(s, s)
    blend(p, AMBER if hovered else (28, 42, 84), disc(s, s, s / 2, s / 2, 13))
    blend(p, GLOW if hovered else STEEL, ring(s, s, 13.5, 0.5, 1.2))
    ys, xs = np.mgrid[0:s, 0:s] + 0.5
    tri = ((xs >= 10) & (xs <= 20) & (np.abs(ys - s / 2) <= (20 - xs) * 0.6)).astype(float)
    blend(p, NIGHT if hovered else PALE, tri)
    return p


def rule():
    w = 800
    p = canvas(w, 2)
    fade = np.clip(np.minimum(np.arange(w), w - np.arange(w)) / 120.0, 0, 1)
    cover = np.repeat(fade[None, :], 2, axis=0) * np.array([[0.7], [0.3]])
    blend(p, AMBER, cover)
    return p


# --- the title ---------------------------------------------------------------------
TITLE_MENU = ["はじめから", "つづきから", "ロード", "設定", "おまけ", "シーン選択", "終了"]
TBTN_X, TBTN_Y, TBTN_DY, TBTN_W, TBTN_H = 392, 356, 52, 240, 44


def title_picture():
    p = canvas(SW, SH, NIGHT, 255)
    horizon = 560
    sky = vgradient(SW, horizon, (6, 10, 30), (46, 56, 104))
    p[:horizon, :, :3] = sky
    # The first light of dawn low over the sea.
    ys, xs = np.mgrid[0:horizon, 0:SW]
    dawn = np.exp(-((ys - horizon) / 90.0) ** 2) * np.exp(-((xs - 300) / 420.0) ** 2)
    blend(p[:horizon], (250, 160, 110), dawn * 0.45)
    # Stars: a fixed scatter.
    rng = np.random.default_rng(7)
    for _ in range(90):
        x, y = int(rng.integers(0, SW)), int(rng.integers(0, 380))
        r = float(rng.uniform(0.6, 1.5))
        blend(p, (230, 236, 255), disc(9, 9, 4.5, 4.5, r) * float(rng.uniform(0.4, 1.0)), x - 4, y - 4)
    # The sea: darker bands, with the lamp's reflection.
    sea = vgradient(SW, SH - horizon, (30, 40, 82), (4, 8, 22))
    p[horizon:, :, :3] = sea
    for k in range(26):
        y = horizon + 6 + int(k ** 1.45 * 1.6)
        if y >= SH - 2:
            break
        blend(p, (70, 90, 140), box(SW, SH, 0, y, SW, y + 1) * 0.35)
    ys, xs = np.mgrid[horizon:SH, 0:SW]
    glint = np.exp(-((xs - 820) / (14 + (ys - horizon) * 0.35)) ** 2) * (((ys // 3) % 2) * 0.6 + 0.4)
    blend(p[horizon:], AMBER, glint * 0.35)
    # The headland and the lighthouse.
    ys, xs = np.mgrid[0:SH, 0:SW]
    land = (ys > horizon - 40 + ((xs - 820) / 34.0) ** 2 * 0.5) & (ys < horizon + 24)
    blend(p, (6, 8, 18), land.astype(float))
    tower = (ys > 230) & (ys < horizon - 30) & (np.abs(xs - 820) < 18 + (ys - 230) * 0.06)
    blend(p, (10, 12, 26), tower.astype(float))
    for y in (300, 380, 460):
        blend(p, (30, 34, 60), (tower & (ys > y) & (ys < y + 14)).astype(float) * 0.8)
    cap = (ys > 200) & (ys < 232) & (np.abs(xs - 820) < 26)
    blend(p, (14, 16, 32), cap.astype(float))
    roof = (ys > 172) & (ys <= 200) & (np.abs(xs - 820) < (ys - 172) * 0.9)
    blend(p, (10, 12, 26), roof.astype(float))
    # The beam, sweeping to the left, and the lamp.
    ang = np.arctan2(ys - 216, xs - 820)
    dist = np.hypot(xs - 820, ys - 216)
    turn = np.angle(np.exp(1j * (ang - np.pi * 0.985)))
    beam = np.clip(1 - np.abs(turn) / 0.09, 0, 1) * np.clip(1 - dist / 900.0, 0, 1)
    blend(p, GLOW, beam * 0.35)
    blend(p, GLOW, np.exp(-(dist / 40.0) ** 2) * 0.7)
    blend(p, (255, 246, 220), disc(SW, SH, 820, 216, 7))
    # The name.
    text(p, "夜明けの灯台", 512, 118, 76, (255, 226, 170), "mincho", anchor="centre", shadow=(0, 0, 0))
    text(p, "The Lighthouse at Dawn", 512, 218, 22, (200, 210, 236), "mincho", anchor="centre")
    text(p, "QARN Demo", 1000, 740, 14, DIM, anchor="right")
    return p


def title_button(label, state):
    w, h = TBTN_W, TBTN_H
    p = canvas(w, h)
    if state == "C":
        blend(p, vgradient(w, h, (255, 204, 110), (220, 140, 44)), rounded(w, h, 22))
        text_in_box(p, label, 0, 0, w, h, 22, NIGHT, "mincho")
    elif state == "B":
        blend(p, vgradient(w, h, (60, 80, 140), (22, 34, 76)), rounded(w, h, 22) * 0.9)
        blend(p, AMBER, ring(w, h, 22, 0.5, 1.5))
        blend(p, GLOW, disc(w, h, 22, h / 2, 4))
        blend(p, GLOW, disc(w, h, w - 22, h / 2, 4))
        text_in_box(p, label, 0, 0, w, h, 22, GLOW, "mincho", shadow=NIGHT)
    elif state == "D":
        blend(p, (8, 12, 30), rounded(w, h, 22) * 0.45)
        text_in_box(p, label, 0, 0, w, h, 22, (90, 98, 124), "mincho")
    else:
        blend(p, vgradient(w, h, (22, 32, 68), (8, 12, 32)), rounded(w, h, 22) * 0.7)
        blend(p, STEEL, ring(w, h, 22, 0.5, 1.0) * 0.7)
        text_in_box(p, label, 0, 0, w, h, 22, PALE, "mincho", shadow=NIGHT)
    return p


def main():
    save("TITLE", title_picture())
    for i, label in enumerate(TITLE_MENU, start=1):
        for state in "ABCD":
            save("TBTN%d%s" % (i, state), title_button(label, state))
    save("sys_cfg1", config_picture("ground"))
    save("sys_cfg2", config_picture("lit"))
    save("sys_cfg4", config_picture("hover"))
    save("sys_cfg3", knob())
    save("CFG_OM1", bottom_marker())
    for kind, prefix in (("save", "sys_sv"), ("load", "sys_ld")):
        save(prefix + "1", save_picture(kind, "ground"))
        save(prefix + "2", save_picture(kind, "lit"))
        save(prefix + "_on", save_picture(kind, "hover"))
    save("sys_sv3", slot_frame(False))
    save("sys_sv4", slot_frame(True))
    save("sys_sv_latest", latest_mark())
    save("sys_bl_base", backlog_page())
    save("sys_bl_bar", bar())
    save("sys_bl_cur", thumb())
    save("sys_bl_up1", arrow(True, False))
    save("sys_bl_up2", arrow(True, True))
    save("sys_bl_down1", arrow(False, False))
    save("sys_bl_down2", arrow(False, True))
    save("sys_bl_vr1", replay(False))
    save("sys_bl_vr2", replay(True))
    save("sys_bl_end1", button(120, 44, "閉じる", size=18))
    save("sys_bl_end2", button(120, 44, "閉じる", hover=True, size=18))
    save("sys_bl_line", rule())


if __name__ == "__main__":
    main()
