// The system shell: definition files, the confirmation dialog, the pop-up
// menus, the window menu bar, the return to the title and the start-up
// message.
#include "screens/system_menu.h"

#include <algorithm>
#include <cstring>

#include "engine.h"
#include "platform/menu_font.h"
#include "presentation/backlog.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "presentation/text_writers.h"
#include "presentation/window_parts.h"
#include "resources/movies.h"
#include "resources/picture_loader.h"
#include "resources/script_entry.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "screens/save_load.h"
#include "screens/screen_modes.h"
#include "screens/screen_pictures.h"
#include "script/interpreter.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/bitmap_font.h"
#include "shell/frame_loop.h"
#include "shell/menu_labels.h"
#include "shell/reset.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Definition files are read in their own slot, never over a running sub-script.
constexpr int kDefinitionsSlot = 2;

// System sounds.
enum : int { SoundYes = 1, SoundNo = 2, SoundHover = 4, SoundOpen = 5 };

// Dialog pictures, by their index in ConfirmState::pictures.
enum : size_t { PicBack, PicPanel, PicOk, PicOkOn, PicYes, PicYesOn, PicNo, PicNoOn };
// The order must match the Pic... indices above, since OpenConfirm loads entry i into pictures[i].
// In each button pair the second picture is the hovered one.
constexpr const char* kDialogPictures[8] = {"sys_panel_back", "sys_panel", "sys_panel_o1", "sys_panel_o2",
                                            "sys_panel_y1",   "sys_panel_y2", "sys_panel_n1", "sys_panel_n2"};
// A panel picture that is missing leaves the dialog this size, drawn as a box.
constexpr int kPlainPanelW = 400, kPlainPanelH = 200;
constexpr int kPlainButtonW = 80, kPlainButtonH = 24;

// Counted in calls of drawConfirm: the opening, the blinking after Yes, and the whole life of the
// quick-save notice.
constexpr int kOpeningFrames = 6, kClosingFrames = 20, kFadeFrames = 32;

// Colours (0xAARRGGBB).
constexpr uint32_t kMenuGrey = 0xC0C0C0C0u, kBlack = 0xFF000000u, kDisabledGrey = 0xFF808080u,
                   kWhite = 0xFFFFFFFFu, kMenuHover = 0xFF3030FFu, kBarHover = 0xFF3030C0u;

constexpr int kMenuWidth = 80, kMenuRow = 20, kBarHeight = 24, kBarPitch = 120;

SystemShellState& sys(Engine& e) { return e.system; }
// Gives a reference, so an assignment through it writes the script's own variable.
int32_t& S(Engine& e, int n) { return e.vars.s[size_t(n)]; }


// The right and bottom edges are exclusive, and coordinates are cut to the image, so a rectangle
// outside it or turned inside out paints nothing. Only the image's pixels change; the callers
// rebuild the graphic afterwards to make the result visible.
void fillRect(Engine& e, int image, int x1, int y1, int x2, int y2, uint32_t colour) {
    int w = 0, h = 0;
    if (e.graphics.imageSize(image, w, h) != 0) return;
    auto* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
    if (!px) return;
    x1 = std::clamp(x1, 0, w), x2 = std::clamp(x2, 0, w), y1 = std::clamp(y1, 0, h), y2 = std::clamp(y2, 0, h);
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) px[size_t(y) * size_t(w) + size_t(x)] = colour;
}

// Draws four bars one pixel thick along the inside edge of an area of w by h that starts at the
// image's corner.
void frameRect(Engine& e, int image, int w, int h, uint32_t colour) {
    fillRect(e, image, 0, 0, w, 1, colour);
    fillRect(e, image, 0, h - 1, w, h, colour);
    fillRect(e, image, 0, 0, 1, h, colour);
    fillRect(e, image, w - 1, 0, w, h, colour);
}

// --- text in either code page ---

MenuFont* gbkFont(Engine& e, int pixels) {
    SystemShellState& s = sys(e);
    // The attempt is remembered even when it fails, so a missing font is not looked for again on
    // each repaint. The result is then null and drawGbkText draws nothing.
    if (!s.gbkFontTried) {
        s.gbkFontTried = true;
        auto f = std::make_shared<MenuFont>();
        if (f->open(pixels)) s.gbkFont = f;
    }
    return s.gbkFont.get();
}

// Simplified Chinese texts have no cells in the built-in font or the glyph
// atlas (both are Shift-JIS): they are drawn with a face that holds them,
// ink as alpha, in the given colour.
void drawGbkText(Engine& e, int image, int x, int y, const std::string& gbk, uint32_t colour, int pixels) {
    MenuFont* font = gbkFont(e, pixels);
    int w = 0, h = 0;
    if (!font || e.graphics.imageSize(image, w, h) != 0) return;
    const std::string utf8 = toUtf8(gbk, Codepage::Gbk);
    const int tw = std::max(font->measure(utf8), 1), th = std::max(font->lineHeight(), pixels);
    // The text is first drawn white on black in a buffer of its own, so that any one colour
    // channel afterwards tells how much ink a pixel holds.
    std::vector<uint32_t> ink(size_t(tw) * size_t(th), kBlack);
    MenuCanvas canvas{ink.data(), tw, th};
    font->draw(canvas, 0, font->ascent(), utf8, kWhite);
    auto* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
    for (int row = 0; row < th; ++row)
        for (int col = 0; col < tw; ++col) {
            const uint32_t g = ink[size_t(row) * size_t(tw) + size_t(col)] & 0xFF;
            const int tx = x + col, ty = y + row;
            // Pixels without ink keep what the image already had, and the text is cut at the
            // image's edges.
            if (g == 0 || tx < 0 || ty < 0 || tx >= w || ty >= h) continue;
            uint32_t out = g << 24;
            // The colour is scaled by the coverage that also becomes the alpha: coverage 128 turns
            // a channel of 255 into 128 with alpha 128. The result replaces the old pixel and is
            // not mixed with it.
            for (int shift = 0; shift < 24; shift += 8) out |= (((colour >> shift) & 0xFF) * g / 255) << shift;
            px[size_t(ty) * size_t(w) + size_t(tx)] = out;
        }
}

// A menu label: Shift-JIS in the built-in 8-pixel font, GBK as above.
void drawLabel(Engine& e, int image, int x, int y, const CodedText& t, uint32_t colour, int room) {
    // The code page decides the font, because the same bytes mean different characters in
    // Shift-JIS and GBK.
    if (t.codepage == Codepage::Gbk) drawGbkText(e, image, x, y, t.bytes, colour, 14);
    else drawBitmapText(e, t.bytes, x, y, image, colour, room);
}

CodedText sjis(const char* utf8) { return {sjisLiteral(utf8), Codepage::Cp932}; }
// A label that GBK cannot hold becomes an empty text; its menu entry keeps its place, so the item
// numbers do not move.
CodedText gbk(const char* utf8) { return {fromUtf8(utf8, Codepage::Gbk).value_or(""), Codepage::Gbk}; }

std::vector<std::string> splitLines(const std::string& text, size_t most) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Stops after `most` lines and drops the rest. Both "\n" and "\r\n" end a line; an empty text
    // still gives one empty line, and so does a newline at the very end.
    while (lines.size() < most) {
        const size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// --- state helpers ---

bool titleMode(Engine& e) { return e.game.titleMode == TitleModeTitle; }
// The bar exists only in windowed mode and only while the definition has no side menu, which takes
// its place.
bool menuBarShown(Engine& e) { return currentScreenMode(e) == ScreenWindowed && !menuBarSwitchedOff(e); }

// Mirrors the dialog's state into the game modes. OpenConfirm sets it last and CloseConfirm clears
// it, so it agrees with a nonzero confirm code.
void setConfirmOpen(Engine& e, bool open) { e.game.confirmOpen = open ? kConfirmShown : 0; }
void setPopupOpen(Engine& e, bool open) { e.game.systemMenuState = open ? kSystemMenuOpen : 0; }

// --- the dialog ---

bool buttonAt(const ConfirmState& c, int x, int y, int bx, int by) {
    return x >= bx && x < bx + c.buttonW && y >= by && y < by + c.buttonH;
}

// Codes 2-5 and 7-9 are questions, 1 and 10 have a single OK button. Code 6, the quick-save
// notice, is in neither set: it has no button and fades by itself.
bool hasYesNo(int code) { return (code >= 2 && code <= 5) || (code >= 7 && code <= 9); }
bool hasOk(int code) { return code == 1 || code == 10; }

// Returns 1 for Yes, 2 for No and 0 for neither. The OK button lies at the No position and also
// reports 2, so callers have to look at the code to tell the two apart.
int hoveredButton(Engine& e) {
    const ConfirmState& c = sys(e).confirm;
    const int x = e.shell.mouseX, y = e.shell.mouseY;
    if (hasYesNo(c.code)) {
        if (buttonAt(c, x, y, c.yesX, c.yesY)) return 1;
        if (buttonAt(c, x, y, c.noX, c.noY)) return 2;
    } else if (hasOk(c.code) && buttonAt(c, x, y, c.noX, c.noY)) {
        return 2;
    }
    return 0;
}

void drawMessageLines(Engine& e, ConfirmState& c, const std::vector<std::string>& lines) {
    const int size = std::max(e.settings.fontSize, 8);
    const int configured = e.config.confirmAdjust[6];
    // A configured height of 0 means none was given, and the text is then placed at a quarter of
    // the panel's height.
    const int base = configured != 0 ? configured : c.panelH / 4;
    const int n = int(lines.size());
    for (int k = 0; k < n; ++k) {
        const std::string& line = lines[size_t(k)];
        // Width is counted in bytes: a double-byte character takes `size` pixels, a single-byte
        // one half. Ten double-byte characters at size 24 are 240 wide and start at 80 on a panel
        // of 400.
        const int x = (c.panelW - int(line.size()) * size / 2) / 2;
        // Lines are 32 apart and the block is balanced around `base`: one line lies at base, two
        // at base - 16 and base + 16, three at base - 32, base and base + 32.
        const int y = 32 * k + base - 16 * n + 16;
        if (c.text.codepage == Codepage::Gbk) drawGbkText(e, c.message.image, x, y, line, kWhite, size);
        else writeTextColour(e, c.message.image, x, y, line, size, kWhite);
    }
}

// Runs as soon as Yes is pressed, while the dialog still blinks; drawConfirm closes it some frames
// later. The return to the title is missing here because confirmPress handles it by itself.
void closeAction(Engine& e, int code) {
    switch (code) {
    case int(ConfirmCode::Quit):
        resetToPlay(e);
        SwitchScreenMode(e, ScreenWindowed);
        // Set after the reset and the change of screen mode. The same flag also ends the waiting
        // loops in ReturnToTitle and ShowScreenMessage.
        e.shell.quitRequested = 1;
        break;
    case int(ConfirmCode::EndRecollection): FinishRecollection(e); break;
    case int(ConfirmCode::OverwriteSave):
    case int(ConfirmCode::DeleteSave):
    case int(ConfirmCode::Load):
    case int(ConfirmCode::OverwriteByCopy): SaveScreenConfirmed(e, code); break;
    default: break;
    }
}

// The name typed so far is confirmed (Enter or OK).
void confirmName(Engine& e) {
    ConfirmState& c = sys(e).confirm;
    const size_t slot = size_t(std::clamp(c.nameSlot, 0, 3));
    std::string name = c.typed;
    // Confirming an empty input takes the configured default name of this slot, which then has to
    // pass the same check as a typed one.
    if (name.empty()) name = e.config.playerNames[slot];
    if (!validPlayerName(name)) {
        // Only double-byte characters make a name: typing starts again.
        c.typed.clear();
        return;
    }
    // Stored before WriteNames, which takes the names from the settings and compares them with the
    // configured ones.
    e.settings.names[slot] = name;
    WriteNames(e);
    playSystemSound(e, SoundYes);
    CloseConfirm(e);
}

// Puts the configured default back into the slot, not the name held before the dialog opened. Only
// Escape comes here; a right click closes the dialog and leaves the stored names alone.
void cancelName(Engine& e) {
    ConfirmState& c = sys(e).confirm;
    const size_t slot = size_t(std::clamp(c.nameSlot, 0, 3));
    e.settings.names[slot] = e.config.playerNames[slot];
    WriteNames(e);
    playSystemSound(e, SoundNo);
    CloseConfirm(e);
}

// Besides drawing, each call advances the animation by one frame and closes the dialog when its
// time is over, so it must run once per displayed frame.
void drawConfirm(Engine& e) {
    ConfirmState& c = sys(e).confirm;
    if (c.code == 0) return;
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    g.setBlendMode(BlendMode::Alpha, 255);
    drawPicture(e, c.pictures[PicBack], ox, oy);
    ScreenPicture& panel = c.pictures[PicPanel];
    auto drawPanel = [&] {
        if (panel.loaded()) drawPicture(e, panel, ox + c.panelX, oy + c.panelY);
        else g.drawBox(ox + c.panelX, oy + c.panelY, ox + c.panelX + c.panelW, oy + c.panelY + c.panelH, 0x404040, true);
    };
    auto drawMessage = [&] {
        if (!c.pictureMessage) {
            drawPicture(e, c.message, ox + c.panelX, oy + c.panelY);
            return;
        }
        int x = c.panelX + sys(e).messages.graX, y = c.panelY + sys(e).messages.graY;
        // Centring moves the picture left by half its width, so graX then names its middle; the
        // height is not centred.
        if (sys(e).messages.graCentre) x -= c.message.width / 2;
        drawPicture(e, c.message, ox + x, oy + y);
    };
    if (c.code == int(ConfirmCode::QuickSaveDone)) {
        const int t = c.frame;
        // Fades in over 8 frames, holds, and fades out from frame 24: alpha is 0 at frame 0, 128
        // at 4, 255 from 8 to 24 and 31 at frame 31.
        const int alpha = t < 8 ? 32 * t : t < 24 ? 255 : 1023 - 32 * t;
        g.setBlendMode(BlendMode::Alpha, std::clamp(alpha, 0, 255));
        drawPanel();
        drawMessage();
        // Full opacity is set again so that what is drawn next does not inherit the fade.
        g.setBlendMode(BlendMode::Alpha, 255);
        if (++c.frame >= kFadeFrames) CloseConfirm(e);
        return;
    }
    if (c.animation == ConfirmOpening) {
        // The panel unfolds from its middle line. With a height of 200, half is 12 on the first
        // frame and 75 on the sixth, so it reaches 150 before the full panel appears. Text and
        // buttons are left out until then.
        const int half = (c.frame + 1) * c.panelH / 16, mid = c.panelY + c.panelH / 2;
        if (panel.loaded())
            g.drawStretched(ox + c.panelX, oy + mid - half, ox + c.panelX + c.panelW, oy + mid + half, panel.graphic, true);
        if (++c.frame >= kOpeningFrames) c.animation = ConfirmIdle, c.frame = 0;
        return;
    }
    drawPanel();
    drawMessage();
    auto button = [&](size_t normal, size_t hovered, bool on, int x, int y) {
        // A missing hover picture falls back to the normal one; if that is missing too, a plain
        // box is drawn whose colour shows the hover.
        ScreenPicture& p = c.pictures[on && c.pictures[hovered].loaded() ? hovered : normal];
        if (p.loaded()) drawPicture(e, p, ox + x, oy + y);
        else g.drawBox(ox + x, oy + y, ox + x + c.buttonW, oy + y + c.buttonH, on ? 0x3030FF : 0xC0C0C0, true);
    };
    if (hasYesNo(c.code)) {
        // After Yes was pressed its button blinks in steps of four frames: shown in 0-3, hidden in
        // 4-7, shown again in 8-11, and so on.
        const bool yesShown = c.animation != ConfirmClosing || (c.frame & 4) == 0;
        // A picture set without Yes buttons uses the OK pictures in their place.
        const size_t yes = c.pictures[PicYes].loaded() ? PicYes : PicOk;
        const size_t yesOn = c.pictures[PicYesOn].loaded() ? PicYesOn : PicOkOn;
        if (yesShown) button(yes, yesOn, c.hovered == 1, c.yesX, c.yesY);
        button(PicNo, PicNoOn, c.hovered == 2, c.noX, c.noY);
    } else if (hasOk(c.code)) {
        button(PicOk, PicOkOn, c.hovered == 2, c.noX, c.noY);
    }
    if (c.code == int(ConfirmCode::NameEntry)) {
        // The text typed so far, in the built-in font over a dark field.
        const int tx = c.panelX + 80, ty = c.panelY + 3 * c.panelH / 4 - 20;
        // Eight pixels for each byte the buffer can hold, plus 24 as margin. The text's room below
        // comes to the same width.
        ScreenPicture line = blankPicture(e, 16 * int(kNameEntryBytes) / 2 + 24, 20, 0xC0000000u);
        if (line.image >= 0) {
            drawBitmapText(e, c.typed, 4, 2, line.image, kWhite, 8 * (int(kNameEntryBytes) + 3));
            line.graphic = g.makeGraphicFromImage(line.image);
            drawPicture(e, line, ox + tx, oy + ty);
            // The strip is built anew on each draw to follow the typing, so it has to be freed
            // here or one picture would pile up per frame.
            release(e, line);
        }
    }
    if (c.animation == ConfirmClosing && ++c.frame >= kClosingFrames) CloseConfirm(e);
}

// --- pop-ups ---

std::vector<CodedText> rightClickItems(Engine& e) {
    std::vector<CodedText> items = {sjis("窓消"), sjis("スキップ"), sjis("オート"), sjis("ログ")};
    // The quick entries are added at the end so that items 1-4 keep their numbers;
    // rightClickAction and computeEnabled go by position.
    if (e.config.saveGrid[4] != 0) {
        items.push_back(sjis("Ｑセーブ"));
        items.push_back(sjis("Ｑロード"));
    }
    return items;
}

std::vector<CodedText> topBarItems(Engine& e) {
    std::vector<CodedText> items = {gbk("游戏结束"), sjis("タイトルヘ"), sjis("保存"), gbk("载入"),
                                    gbk("设定"),     sjis("ウィンドウ")};
    // Comes last for the same reason: topBarAction and computeEnabled rely on the positions of the
    // first six entries.
    if (S(e, sysval::PlayKind) == PlayRecollection) items.push_back(sjis("回想を終了"));
    return items;
}

void computeEnabled(Engine& e, int kind) {
    PopupState& p = sys(e).popup;
    p.enabled.fill(true);
    const int32_t s0 = S(e, sysval::SaveControl);
    // Zero-based places of the save and load entries: 4 and 5 in the right-click menu, 2 and 3 in
    // the top bar.
    const size_t save = kind == PopupRightClick ? 4 : 2, load = save + 1;
    // SaveControl works in steps: 1 blocks saving, 2 loading as well, and 3 also the settings
    // entry of the top bar.
    if (s0 >= 1) p.enabled[save] = false;
    if (s0 >= 2) p.enabled[load] = false;
    if (s0 >= 3 && kind == PopupTopBar) p.enabled[4] = false;
    // Place 1 is the return to the title in the top bar but Skip in the right-click menu; neither
    // can be chosen at the title.
    if (titleMode(e)) p.enabled[1] = false;
    if (kind == PopupRightClick && S(e, sysval::SkipPermission) == 0 && e.vars.g[setting::SkipRule] < 2)
        p.enabled[1] = false;
    // With the settings or the save screen open, everything from place 2 on is off, which leaves
    // quitting and, away from the title, the return to it.
    if (kind == PopupTopBar && (e.game.overlay == OverlayConfig || e.game.overlay == OverlaySaveLoad))
        for (size_t i = 2; i < p.enabled.size(); ++i) p.enabled[i] = false;
}

void computeSideEnabled(Engine& e) {
    PopupState& p = sys(e).popup;
    // All buttons start enabled and the rules below are applied in order, a later one overriding
    // an earlier one.
    p.sideEnabled.fill(true);
    auto set = [&](SideButton b, bool on) { p.sideEnabled[size_t(int(b) - 1)] = on; };
    const int32_t s0 = S(e, sysval::SaveControl), s1 = S(e, sysval::PlayKind);
    const bool overlay = e.game.overlay != OverlayNone;
    set(SideButton::CgExit, false);
    set(SideButton::ViewerExit, false);
    if (overlay) set(SideButton::Title, false);
    if (s0 >= 1 || overlay) set(SideButton::Save, false), set(SideButton::QuickSave, false);
    if (s0 >= 2 || overlay) set(SideButton::Load, false), set(SideButton::QuickLoad, false);
    if (s0 == 3 || overlay) set(SideButton::Config, false);
    // An open CG view turns its own exit on and takes away the other ways out.
    if (cgViewOpen(e)) {
        set(SideButton::CgExit, true);
        for (SideButton b : {SideButton::Config, SideButton::ViewerExit, SideButton::Title, SideButton::End}) set(b, false);
    }
    if (e.game.mode == ModeBattle || s1 == PlayTitle)
        for (SideButton b : {SideButton::Backlog, SideButton::Auto, SideButton::Skip}) set(b, false);
    // Must stay after the CG rule, which switches ViewerExit off: in a recollection the button has
    // to be available in either case.
    if (s1 == PlayRecollection) set(SideButton::ViewerExit, true);
}

// Draws the right-click menu or the top bar into its picture.
void paintPopup(Engine& e) {
    // Expects `enabled` to be worked out already. It sets itemCount, which popupItemAt needs, so a
    // menu must be painted once before the pointer is tested against it.
    PopupState& p = sys(e).popup;
    const bool bar = p.kind == PopupTopBar;
    const std::vector<CodedText> items = bar ? topBarItems(e) : rightClickItems(e);
    p.itemCount = int(items.size());
    const int w = bar ? e.shell.screenWidth : kMenuWidth, h = bar ? kBarHeight : kMenuRow * p.itemCount + 2;
    // The picture is kept between repaints and made anew only when the size changes. Six
    // right-click items need 20 * 6 + 2 = 122 pixels of height.
    if (!p.picture.loaded() || p.picture.width != w || p.picture.height != h) {
        release(e, p.picture);
        p.picture = blankPicture(e, w, h, kMenuGrey);
    }
    const int img = p.picture.image;
    if (img < 0) return;
    // Wipes the last painting; otherwise the highlight of the item hovered before would remain.
    e.graphics.fillImage(img, kMenuGrey);
    frameRect(e, img, w, h, kBlack);
    for (int i = 0; i < p.itemCount; ++i) {
        const bool hovered = p.hovered == i + 1;
        const bool on = p.enabled[size_t(i)];
        uint32_t colour = on ? kBlack : kDisabledGrey;
        if (bar) {
            if (hovered) fillRect(e, img, kBarPitch * i + 8, 0, kBarPitch * i + 8 + kBarPitch, kBarHeight, kBarHover);
            if (hovered) colour = kWhite;
            drawLabel(e, img, kBarPitch * i + 16, 4, items[size_t(i)], colour, kBarPitch);
        } else {
            if (hovered) fillRect(e, img, 1, kMenuRow * i + 1, 79, kMenuRow * i + 21, kMenuHover);
            if (hovered) colour = kWhite;
            drawLabel(e, img, 8, kMenuRow * i + 4, items[size_t(i)], colour, kMenuWidth);
        }
    }
    // The drawing so far changed only the image; the graphic shown on screen is rebuilt from it
    // here.
    remakeGraphic(e, p.picture);
}

// Returns the item under the pointer counted from 1, or 0 for none. For the two menus a disabled
// item is still reported and the callers check `enabled`; for the side menu a disabled button
// already gives 0.
int popupItemAt(Engine& e) {
    const PopupState& p = sys(e).popup;
    const int x = e.shell.mouseX, y = e.shell.mouseY;
    if (p.kind == PopupRightClick) {
        // The extra 1 skips the frame line at the top, as the highlight does. With the menu at
        // height 100 and the pointer at 141, ry is 40 and the result is item 3.
        const int rx = x - p.menuX, ry = y - p.menuY - 1;
        if (rx < 0 || rx >= kMenuWidth || ry < 0) return 0;
        const int i = ry / kMenuRow;
        return i < p.itemCount ? i + 1 : 0;
    }
    if (p.kind == PopupTopBar) {
        // The bar is tested with the raw pointer height because it sits at the window's top edge,
        // whatever the draw offset of the game picture is.
        if (e.shell.rawMouseY < 0 || e.shell.rawMouseY >= kBarHeight) return 0;
        // The first entry starts 8 pixels in and each is 120 wide: a pointer at 250 gives 242 /
        // 120 = 2, which is item 3.
        const int rx = x - 8;
        if (rx < 0) return 0;
        const int i = rx / kBarPitch;
        return i < p.itemCount ? i + 1 : 0;
    }
    if (p.kind == PopupSide) {
        const SystemDefinition& d = sys(e).definition;
        const int rx = x - d.sidePosition.dx, ry = y - d.sidePosition.dy;
        // Button rectangles are relative to the side menu's position. Where two overlap, the lower
        // button number wins, even when it is disabled.
        for (int b = 1; b <= kSideButtons; ++b)
            if (d.sideButtons[size_t(b - 1)].contains(rx, ry)) return p.sideEnabled[size_t(b - 1)] ? b : 0;
    }
    return 0;
}

void quick(Engine& e, QuickAction a) { quickAction(e, a); }

// Item numbers are the positions in rightClickItems, counted from 1; a change there has to be made
// here too.
void rightClickAction(Engine& e, int item) {
    switch (item) {
    case 1: quick(e, QuickAction::HideWindow); break;
    case 2: quick(e, QuickAction::Skip); break;
    case 3: quick(e, QuickAction::Auto); break;
    case 4: quick(e, QuickAction::Backlog); break;
    case 5: quick(e, QuickAction::QuickSave); break;
    case 6: quick(e, QuickAction::QuickLoad); break;
    default: break;
    }
}

void topBarAction(Engine& e, int item) {
    switch (item) {
    case 1: OpenConfirm(e, ConfirmCode::Quit); break;
    case 2: OpenConfirm(e, ConfirmCode::ReturnToTitle); break;
    case 3: OpenSaveScreen(e); break;
    case 4: OpenLoadScreen(e); break;
    case 5: OpenConfig(e); break;
    case 6: SwitchScreenMode(e, ScreenWindowed); break;
    case 7:
        // Asked again at the moment of the choice, since the entry exists only during a
        // recollection.
        if (S(e, sysval::PlayKind) == PlayRecollection) OpenConfirm(e, ConfirmCode::EndRecollection);
        break;
    default: break;
    }
}

void sideAction(Engine& e, int button) {
    switch (SideButton(button)) {
    case SideButton::End: OpenConfirm(e, ConfirmCode::Quit); break;
    case SideButton::Title: OpenConfirm(e, ConfirmCode::ReturnToTitle); break;
    case SideButton::ViewerExit:
        // In the viewer this leaves for the title without a question; in a recollection the player
        // is asked first, and the dialog's Yes then ends it.
        if (e.game.mode == ModeViewer) {
            CloseViewer(e);
            ReturnToTitle(e);
        } else if (S(e, sysval::PlayKind) == PlayRecollection) {
            OpenConfirm(e, ConfirmCode::EndRecollection);
        }
        break;
    case SideButton::CgExit: leaveCgView(e); break;
    case SideButton::Save: OpenSaveScreen(e); break;
    case SideButton::Load: OpenLoadScreen(e); break;
    case SideButton::QuickSave: quick(e, QuickAction::QuickSave); break;
    case SideButton::QuickLoad: quick(e, QuickAction::QuickLoad); break;
    case SideButton::Backlog: quick(e, QuickAction::Backlog); break;
    case SideButton::Auto: quick(e, QuickAction::Auto); break;
    case SideButton::Skip: quick(e, QuickAction::Skip); break;
    case SideButton::Config: quick(e, QuickAction::Config); break;
    case SideButton::Window: SwitchScreenMode(e, ScreenWindowed); break;
    case SideButton::Full: SwitchScreenMode(e, ScreenFullScreen); break;
    case SideButton::VirtualFull: SwitchScreenMode(e, ScreenMaximized); break;
    case SideButton::Expand:
        e.shell.windowScale = 1.0;
        e.platform.setWindowScale(1.0);
        // The menu entry for the standard size exists only while the scale differs from 1.0, so it
        // goes away together with the reset.
        if (e.shell.standardSizeShown) e.platform.menuBar().deleteByName(menu_label::StandardSize);
        e.shell.standardSizeShown = false;
        break;
    // Nothing is left to do for closing: systemMenuRelease has closed the menu before it calls
    // this.
    default: break; // SDB_CLOSE
    }
}

// The side-menu picture drawn from the window parts' images, or from the
// button rectangles when they have none.
void drawSideMenu(Engine& e) {
    PopupState& p = sys(e).popup;
    const SystemDefinition& d = sys(e).definition;
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX + d.sidePosition.dx, oy = e.shell.drawOffsetY + d.sidePosition.dy;
    int bw = 0, bh = 0;
    // Without a base picture the size comes from the furthest right and bottom edges of the
    // buttons; a base picture, if there is one, overrides it.
    for (const DefRect& r : d.sideButtons) bw = std::max(bw, r.x2), bh = std::max(bh, r.y2);
    const int baseImage = sideMenuImage(e, SideMenuPicture::Base);
    if (baseImage >= 0) e.graphics.imageSize(baseImage, bw, bh);
    if (!p.picture.loaded() || p.picture.width != std::max(bw, 1) || p.picture.height != std::max(bh, 1)) {
        release(e, p.picture);
        p.picture = blankPicture(e, bw, bh, 0);
    }
    const int img = p.picture.image;
    if (img < 0) return;
    // The background is laid down again on every draw, which removes the button states of the
    // frame before.
    if (baseImage >= 0) g.copyImageRect(baseImage, 0, 0, bw, bh, img, 0, 0);
    else g.fillImage(img, kMenuGrey);
    for (int b = 1; b <= kSideButtons; ++b) {
        const DefRect& r = d.sideButtons[size_t(b - 1)];
        // An empty rectangle means the definition gave this button no place.
        if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
        SideMenuPicture which = p.sideEnabled[size_t(b - 1)] ? SideMenuPicture::Off : SideMenuPicture::None;
        // Being pressed wins over being hovered, and both win over the plain enabled or disabled
        // look.
        if (b == p.pressed) which = SideMenuPicture::Click;
        else if (b == p.hovered) which = SideMenuPicture::On;
        const int src = sideMenuImage(e, which);
        if (src >= 0) {
            // The picture of each state has the same layout as the whole menu, so a button is
            // copied from and to the same rectangle.
            g.copyImageRect(src, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, img, r.x1, r.y1);
            continue;
        }
        const uint32_t c = which == SideMenuPicture::None  ? kDisabledGrey
                           : which == SideMenuPicture::Off ? 0xFFE0E0E0u
                           : which == SideMenuPicture::On  ? kMenuHover
                                                           : kBarHover;
        fillRect(e, img, r.x1, r.y1, r.x2, r.y2, c);
    }
    remakeGraphic(e, p.picture);
    if (p.slide > 0) {
        // Slides in from the right while fading in. `slide` counts from 8 to 1: at 8 the picture
        // is one full width away with alpha 0, at 4 half a width with alpha 160, at 1 an eighth
        // with 255.
        const int t = p.slide--;
        g.setBlendMode(BlendMode::Alpha, std::clamp(320 - 40 * t, 0, 255));
        drawPicture(e, p.picture, ox + p.picture.width * t / 8, oy);
        g.setBlendMode(BlendMode::Alpha, 255);
        return;
    }
    drawPicture(e, p.picture, ox, oy);
}

void drawPopup(Engine& e) {
    PopupState& p = sys(e).popup;
    if (p.kind == PopupNone) return;
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    if (p.kind == PopupSide) return drawSideMenu(e);
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    // The top bar ignores the vertical draw offset and stays at the window's edge, matching the
    // raw pointer height used in popupItemAt. Both menus only show the picture painted earlier;
    // the side menu is composed anew on each draw.
    if (p.kind == PopupTopBar) drawPicture(e, p.picture, ox, 0);
    else drawPicture(e, p.picture, ox + p.menuX, oy + p.menuY);
}

// The player's right-click action (G66) in play with no pop-up open.
bool rightClick(Engine& e) {
    GameModeState& gm = e.game;
    // In battle, at the title or under an open screen the click is not taken, and the false result
    // lets the caller pass it on.
    if (gm.mode == ModeBattle || S(e, sysval::PlayKind) == PlayTitle || gm.overlay != OverlayNone) return false;
    // While skip or auto mode runs, a right click only stops it, whatever action the player has
    // chosen. SkipMirror is cleared with it so the script's copy agrees.
    if (e.message.skip || e.message.autoMode) {
        e.message.skip = 0;
        e.message.secondSkip = 0;
        e.message.autoMode = 0;
        S(e, sysval::SkipMirror) = 0;
        redrawWindowParts(e);
        return true;
    }
    switch (e.vars.g[setting::RightClickAction]) {
    case 0:
        // At SaveControl 3 no menu opens, yet the click still counts as used.
        if (S(e, sysval::SaveControl) < 3) OpenPopup(e, PopupRightClick);
        return true;
    case 1: quick(e, QuickAction::HideWindow); return true;
    case 2: quick(e, QuickAction::Skip); return true;
    case 3:
        switch (e.config.systemMenuOption) {
        case 0: quick(e, QuickAction::Config); break;
        case 1: quick(e, QuickAction::Panic); break;
        case 2: quick(e, QuickAction::Auto); break;
        default: break;
        }
        return true;
    case 4: quick(e, QuickAction::Panic); return true;
    default: return false;
    }
}

void applyMenuDisabled(Engine& e, const std::vector<const char*>& labels) {
    for (const char* l : labels) e.platform.menuBar().enableByName(l, false);
}

} // namespace

// --- definition files ---

void ReadSystemDefinitions(Engine& e) {
    SystemShellState& s = sys(e);
    // Both files go through the same slot, so the lines of the first must be taken over before the
    // second is loaded. If loading fails, the built-in texts or the default values stay in force.
    if (loadScriptEntry(e, "_sys_mes", kDefinitionsSlot) == 0)
        readSysMesLines(s.messages, e.scriptSlots[kDefinitionsSlot].strings);
    if (loadScriptEntry(e, "_system", kDefinitionsSlot) == 0)
        readSystemLines(s.definition, e.scriptSlots[kDefinitionsSlot].strings);
    // Runs whether or not "_system" was found, so the sound side always receives a complete set of
    // values.
    soundDefinitionsFrom(s.definition, e.sound.definitions);
    // What the window parts and the backlog list take from it (read before
    // the window parts are built at start-up).
    const SystemDefinition& d = s.definition;
    WindowPartsState& w = e.windowParts;
    w.style = d.quickButtonType;
    w.hoverOffsetX = d.quickButtonHover.dx;
    w.hoverOffsetY = d.quickButtonHover.dy;
    w.sideMenu = d.sideMenuOn();
    BacklogState& b = e.backlog;
    b.exitX1 = d.backlogExit.x1, b.exitY1 = d.backlogExit.y1, b.exitX2 = d.backlogExit.x2, b.exitY2 = d.backlogExit.y2;
    // Each part is cut to 0-255 so that it cannot spill into its neighbour. Alpha 128 with red 10,
    // green 20 and blue 30 packs to 0x800A141E.
    auto byte = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    b.pageColour = byte(d.backlogDark.a) << 24 | byte(d.backlogDark.r) << 16 | byte(d.backlogDark.g) << 8 |
                   byte(d.backlogDark.b);
    b.overlayMode = d.backlogType;
}

bool menuBarSwitchedOff(Engine& e) { return sys(e).definition.sideMenuOn(); }

// --- the dialog ---

void OpenConfirm(Engine& e, ConfirmCode code) {
    const SysMessages& m = sys(e).messages;
    SysMessage key = SysMessage::Exit;
    switch (code) {
    case ConfirmCode::NameEntry: key = SysMessage::ChangeName; break;
    case ConfirmCode::Quit: key = SysMessage::Exit; break;
    case ConfirmCode::ReturnToTitle: key = SysMessage::Title; break;
    case ConfirmCode::OverwriteSave: key = SysMessage::OverSave; break;
    case ConfirmCode::DeleteSave: key = SysMessage::Delete; break;
    case ConfirmCode::QuickSaveDone: key = SysMessage::QuickSaved; break;
    case ConfirmCode::Load: key = SysMessage::Load; break;
    case ConfirmCode::EndRecollection: key = SysMessage::Kaiso; break;
    case ConfirmCode::OverwriteByCopy: key = SysMessage::OverCopy; break;
    case ConfirmCode::SavingNotPossible: key = SysMessage::CantSave; break;
    }
    // Only the text is looked up here; the check whether a dialog may open at all is in the
    // overload below.
    OpenConfirm(e, m.text(key), int(code));
}

void OpenConfirm(Engine& e, const CodedText& text, int code) {
    ConfirmState& c = sys(e).confirm;
    // The request is dropped silently when a dialog is already open, the code is unknown or a
    // full-screen animation runs. A caller that depends on the dialog must look at confirm.code
    // afterwards, as OpenNameEntry does.
    if (code < 1 || code > 10 || c.code != 0 || fullScreenAnimationRunning(e)) return;
    ClosePopup(e);
    playSystemSound(e, SoundOpen);
    // Context 3 switches off saving, loading and the general menu entries while the question is
    // open; CloseConfirm goes back to context 0.
    UpdateMenuState(e, 3);
    for (size_t i = 0; i < c.pictures.size(); ++i) c.pictures[i] = pictureFromImage(e, loadPicture(e, kDialogPictures[i]));
    c.code = code;
    c.text = text;
    c.text.bytes.resize(std::min(c.text.bytes.size(), kMaxSysMessageBytes * 2));
    c.hovered = 0;
    c.frame = 0;
    c.panelW = c.pictures[PicPanel].loaded() ? c.pictures[PicPanel].width : kPlainPanelW;
    c.panelH = c.pictures[PicPanel].loaded() ? c.pictures[PicPanel].height : kPlainPanelH;
    // One picture gives the size of all buttons, both for drawing the plain boxes and for the hit
    // test: the No picture, else the OK picture.
    const ScreenPicture& sizer = c.pictures[PicNo].loaded() ? c.pictures[PicNo] : c.pictures[PicOk];
    c.buttonW = sizer.loaded() ? sizer.width : kPlainButtonW;
    c.buttonH = sizer.loaded() ? sizer.height : kPlainButtonH;
    c.panelX = (e.shell.screenWidth - c.panelW) / 2;
    c.panelY = (e.shell.screenHeight - c.panelH) / 2;
    const auto& adj = e.config.confirmAdjust;
    // Yes is centred at a quarter of the panel and No at three quarters, each moved by its
    // configured offset. On a screen 800 wide with a plain panel at 200, Yes starts at 260 and No
    // at 460.
    c.yesX = c.panelX + c.panelW / 4 - c.buttonW / 2 + adj[0];
    c.yesY = c.panelY + c.panelH - c.buttonH - 16 + adj[1];
    c.noX = c.panelX + 3 * c.panelW / 4 - c.buttonW / 2 + adj[2];
    c.noY = c.panelY + c.panelH - c.buttonH - 16 + adj[3];
    if (code == int(ConfirmCode::SavingNotPossible)) {
        // The single OK button moves halfway towards the Yes position: 460 and 260 give 360, which
        // is the panel's middle for a button 80 wide.
        c.noX += (c.yesX - c.noX) / 2;
        c.noY += (c.yesY - c.noY) / 2;
    }
    // A text starting with ">" is not shown as words: the rest of it is the name of a picture to
    // load.
    c.pictureMessage = !c.text.bytes.empty() && c.text.bytes[0] == '>';
    release(e, c.message);
    if (c.pictureMessage) {
        c.message = pictureFromImage(e, loadPicture(e, c.text.bytes.substr(1)));
    } else {
        // Words are drawn on a transparent picture the size of the panel, so the line positions
        // are relative to the panel and the drawing is done only once.
        c.message = blankPicture(e, c.panelW, c.panelH, 0);
        if (c.message.image >= 0) {
            drawMessageLines(e, c, splitLines(c.text.bytes, 64));
            remakeGraphic(e, c.message);
        }
    }
    // Puts the pointer one pixel inside the Yes position. The draw offset is added because the
    // button positions are relative to the game picture.
    if (e.vars.g[setting::PointerJumps] != 0)
        e.platform.warpPointer(c.yesX + 1 + e.shell.drawOffsetX, c.yesY + 1 + e.shell.drawOffsetY);
    c.typed.clear();
    c.inputActive = code == int(ConfirmCode::NameEntry);
    if (c.inputActive) e.platform.takeTextInput(); // what was typed before is not the name
    // The quick-save notice and the name entry skip the unfolding; all other dialogs start with
    // it.
    c.animation = code == int(ConfirmCode::QuickSaveDone) || code == int(ConfirmCode::NameEntry) ? ConfirmIdle
                                                                                                  : ConfirmOpening;
    setConfirmOpen(e, true);
}

void CloseConfirm(Engine& e) {
    ConfirmState& c = sys(e).confirm;
    for (ScreenPicture& p : c.pictures) release(e, p);
    release(e, c.message);
    c.inputActive = false;
    c.typed.clear();
    // Code 0 is what counts as closed: drawing, pointer and key handling stop at it, and
    // OpenConfirm accepts a new dialog only then.
    c.code = 0;
    c.hovered = 0;
    c.animation = ConfirmIdle;
    c.frame = 0;
    setConfirmOpen(e, false);
    const int32_t o = e.game.overlay;
    // While the settings, the save screen or the viewer is still open underneath, the menu is left
    // as it is and not opened up for normal play.
    if (o != OverlayConfig && o != OverlaySaveLoad && e.game.mode != ModeViewer) UpdateMenuState(e, 0);
}

void confirmMove(Engine& e) {
    ConfirmState& c = sys(e).confirm;
    // Hovering is ignored while the dialog unfolds or blinks, so the highlighted button cannot
    // change after the choice.
    if (c.code == 0 || c.animation != ConfirmIdle) return;
    const int h = hoveredButton(e);
    if (h != c.hovered && h != 0) playSystemSound(e, SoundHover);
    c.hovered = h;
}

void confirmPress(Engine& e, int bits) {
    ConfirmState& c = sys(e).confirm;
    if (c.code == 0) return;
    // The choice is already made in these states; a second press must not run the action twice.
    if (c.animation == ConfirmClosing || c.animation == ConfirmToTitle) return;
    // A press during the opening ends it at once and is then handled as usual, so no click is
    // lost.
    if (c.animation == ConfirmOpening) c.animation = ConfirmIdle, c.frame = 0;
    if (bits & ButtonRight) {
        playSystemSound(e, SoundNo);
        CloseConfirm(e);
        return;
    }
    if (!(bits & ButtonLeft)) return;
    const int h = hoveredButton(e);
    if (h == 2) {
        // Result 2 is the OK button here, so it confirms the name; in the other dialogs it closes
        // without acting.
        if (c.code == int(ConfirmCode::NameEntry)) return confirmName(e);
        playSystemSound(e, SoundNo);
        CloseConfirm(e);
        return;
    }
    if (h != 1) return;
    const int code = c.code;
    playSystemSound(e, SoundYes);
    if (code == int(ConfirmCode::ReturnToTitle)) {
        // Closed at once without blinking, because ReturnToTitle runs frames of its own and the
        // dialog would still be open in them.
        CloseConfirm(e);
        ReturnToTitle(e);
        return;
    }
    // The closing state is set before the action runs, so further presses are refused from here
    // on.
    c.animation = ConfirmClosing;
    c.frame = 0;
    closeAction(e, code);
}

bool confirmKey(Engine& e, int code) {
    ConfirmState& c = sys(e).confirm;
    // Returning false leaves the key to others; only an active name entry uses keys.
    if (c.code != int(ConfirmCode::NameEntry) || !c.inputActive) return false;
    switch (code) {
    case key::Enter:
    // Text still waiting in the platform is taken first, so characters typed just before Enter
    // belong to the name.
    case key::KeypadEnter: confirmTextInput(e), confirmName(e); return true;
    case key::Escape: cancelName(e); return true;
    case key::Backspace:
        if (!c.typed.empty()) {
            // Remove the last whole character.
            size_t i = 0, last = 0;
            while (i < c.typed.size()) last = i, i += sjisCharLength(c.typed, i);
            // `last` is where the last character starts, found by walking from the front: for two
            // double-byte characters it is 2, and the first two bytes remain.
            c.typed.erase(last);
        }
        return true;
    default: return false;
    }
}

void confirmTextInput(Engine& e) {
    ConfirmState& c = sys(e).confirm;
    if (c.code != int(ConfirmCode::NameEntry) || !c.inputActive) return;
    const std::string utf8 = e.platform.takeTextInput();
    if (utf8.empty()) return;
    // Each character in turn: one that does not fit the buffer or cannot be
    // held in Shift-JIS is dropped.
    for (size_t i = 0; i < utf8.size();) {
        // The lead byte tells how many UTF-8 bytes belong together; a character must be converted
        // as a whole.
        size_t n = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        const auto ch = fromUtf8(utf8.substr(i, n));
        i += n;
        // Dropping one character does not end the input: with one byte left, a double-byte
        // character is skipped but a single-byte one after it still fits.
        if (!ch || ch->empty() || c.typed.size() + ch->size() > kNameEntryBytes) continue;
        c.typed += *ch;
    }
}

void OpenNameEntry(Engine& e, const std::string& defaultName, int slot) {
    ConfirmState& c = sys(e).confirm;
    if (c.code != 0) return;
    OpenConfirm(e, ConfirmCode::NameEntry);
    // OpenConfirm may have refused, for instance during a full-screen animation; the slot and the
    // typed text must not be set without an open entry.
    if (c.code != int(ConfirmCode::NameEntry)) return;
    c.nameSlot = std::clamp(slot, 0, 3);
    // The script's default name starts the input ("" or "-1": none); it is
    // cut to the buffer at a character boundary.
    if (defaultName.empty() || defaultName == "-1") return;
    size_t i = 0;
    while (i < defaultName.size() && i + sjisCharLength(defaultName, i) <= kNameEntryBytes)
        i += sjisCharLength(defaultName, i);
    // Set only now because OpenConfirm clears the typed text.
    c.typed = defaultName.substr(0, i);
}

void clearNameEntryText(Engine& e) { sys(e).confirm.typed.clear(); }

void WriteNames(Engine& e) {
    SettingsStore& st = e.settings;
    bool changed = false;
    // One flag covers all four names: it is 1 as soon as any of them differs from its configured
    // default, and the script sees it through NamesChanged.
    for (size_t i = 0; i < 4; ++i) changed = changed || st.names[i] != e.config.playerNames[i];
    st.namesChanged = changed ? 1 : 0;
    S(e, sysval::NamesChanged) = st.namesChanged;
    const int from = std::clamp(sys(e).confirm.nameSlot, 0, 3);
    // Writes from the slot of the last name entry to the end; keys count from 1, so slot 2 writes
    // NAME3 and NAME4.
    for (int k = from; k < 4; ++k) {
        const std::string key = "NAME" + std::to_string(k + 1);
        st.file.setText(st.gameSection, key, st.names[size_t(k)]);
    }
    st.file.save();
}

// --- pop-ups ---

void OpenPopup(Engine& e, int kind) {
    PopupState& p = sys(e).popup;
    if (sys(e).confirm.code != 0 || kind < PopupRightClick || kind > PopupSide) return;
    // Frees the picture of an earlier pop-up and resets its hover and press state before the new
    // kind is set.
    ClosePopup(e);
    p.kind = kind;
    p.hovered = 0;
    p.pressed = 0;
    if (kind == PopupSide) {
        computeSideEnabled(e);
        // Eight steps of sliding in, or none when the player has shortened the effects.
        p.slide = e.vars.g[setting::ShortenEffects] ? 0 : 8;
    } else {
        computeEnabled(e, kind);
        if (kind == PopupRightClick) {
            const int n = int(rightClickItems(e).size());
            // Keeps the menu's width on the screen: on a screen 800 wide, a click at 790 opens it
            // at 720.
            p.menuX = std::max(0, std::min(e.shell.mouseX, e.shell.screenWidth - kMenuWidth));
            p.menuY = std::max(0, std::min(e.shell.mouseY, e.shell.screenHeight + 2 - kMenuRow * n));
        }
        paintPopup(e);
    }
    setPopupOpen(e, true);
}

void ClosePopup(Engine& e) {
    PopupState& p = sys(e).popup;
    release(e, p.picture);
    // The kind is the open or closed state itself; callers that still need the kind or the pressed
    // button must copy it before calling this.
    p.kind = PopupNone;
    p.hovered = 0;
    p.pressed = 0;
    p.slide = 0;
    setPopupOpen(e, false);
}

void closeSystemMenu(Engine& e) { ClosePopup(e); }

// Returns whether the press was used up. With the dialog open, or another pop-up than the top bar
// above the picture, it returns false and leaves the press to its caller.
bool systemMenuOffer(Engine& e, int bits) {
    if (sys(e).confirm.code != 0) return false;
    // The top bar lies at the window's top edge, which is above the game
    // picture when the graph was heightened: its presses are taken here.
    if (sys(e).popup.kind == PopupTopBar && e.shell.mouseY < 0) {
        systemMenuPress(e, bits);
        return true;
    }
    if (sys(e).popup.kind != PopupNone) return false;
    // Only a right press on the game picture itself may open or trigger something here; negative
    // heights lie above it.
    if (!(bits & ButtonRight) || e.shell.mouseY < 0) return false;
    return rightClick(e);
}

void systemMenuMove(Engine& e) {
    PopupState& p = sys(e).popup;
    if (sys(e).confirm.code != 0) return;
    const SystemDefinition& d = sys(e).definition;
    if (p.kind == PopupNone) {
        const GameModeState& gm = e.game;
        if (d.sideMenuOn()) {
            // Relies on the order of the overlay values: those from OverlayBacklog to
            // OverlaySaveLoad count as open screens, over which the side menu does not appear.
            const bool screenOpen = gm.overlay >= OverlayBacklog && gm.overlay <= OverlaySaveLoad;
            if (!screenOpen && gm.mediaState == MediaNone && !titleMode(e) &&
                d.sideMenuArea.contains(e.shell.mouseX, e.shell.mouseY))
                OpenPopup(e, PopupSide);
        } else if (currentScreenMode(e) != ScreenWindowed && e.shell.rawMouseY >= 0 &&
                   e.shell.rawMouseY < kBarHeight) {
            // Outside windowed mode there is no menu bar, so moving to the top edge brings up this
            // one.
            OpenPopup(e, PopupTopBar);
        }
        return;
    }
    if (p.kind == PopupTopBar && (e.shell.rawMouseY < 0 || e.shell.rawMouseY >= kBarHeight)) return ClosePopup(e);
    // The side menu closes only when the pointer leaves it to the left or upwards.
    if (p.kind == PopupSide &&
        (e.shell.mouseX < d.sidePosition.dx || e.shell.mouseY < d.sidePosition.dy))
        return ClosePopup(e);
    const int h = popupItemAt(e);
    // A disabled entry counts as no entry, so it neither lights up nor sounds. Side buttons need
    // no check, since popupItemAt already returns 0 for disabled ones.
    const bool enabled = p.kind == PopupSide || (h > 0 && p.enabled[size_t(h - 1)]);
    const int shown = enabled ? h : 0;
    if (shown == p.hovered) return;
    if (shown != 0) playSystemSound(e, SoundHover);
    p.hovered = shown;
    // The menus are repainted only when the highlight changes; the side menu needs no call because
    // drawSideMenu composes it on each draw.
    if (p.kind != PopupSide) paintPopup(e);
}

void systemMenuPress(Engine& e, int bits) {
    PopupState& p = sys(e).popup;
    if (p.kind == PopupNone) return;
    if (p.kind == PopupSide) {
        // The side menu only notes the button here, so that it can be shown as pressed;
        // systemMenuRelease carries out the action.
        if (bits & ButtonLeft) p.pressed = popupItemAt(e);
        return;
    }
    const int kind = p.kind;
    const int item = popupItemAt(e);
    const bool act = (bits & ButtonLeft) && item > 0 && p.enabled[size_t(item - 1)];
    if (kind == PopupTopBar && !act) return; // the bar stays while the pointer is on it
    // Closed before the action, which may open a dialog or a screen. A right-click menu closes on
    // any press, also one beside it or on a disabled entry.
    ClosePopup(e);
    if (!act) return;
    playSystemSound(e, SoundYes);
    if (kind == PopupRightClick) rightClickAction(e, item);
    else topBarAction(e, item);
}

void systemMenuRelease(Engine& e, int bits) {
    PopupState& p = sys(e).popup;
    if (p.kind != PopupSide || !(bits & ButtonLeft) || p.pressed == 0) return;
    // Copied first because ClosePopup sets `pressed` back to 0. The button that was pressed
    // counts, not the one under the pointer at the release.
    const int button = p.pressed;
    ClosePopup(e);
    playSystemSound(e, SoundYes);
    sideAction(e, button);
}

void drawOpenScreens(Engine& e) {
    // The dialog is drawn second so that it lies on top of any pop-up.
    drawPopup(e);
    drawConfirm(e);
}

// --- the window menu bar ---

void BuildWindowMenu(Engine& e, bool rebuild) {
    using namespace menu_label;
    MenuBar& bar = e.platform.menuBar();
    if (rebuild) bar.deleteAll();
    e.shell.standardSizeShown = false;
    // Without a visible bar no entries are added; the flag for the standard-size entry was cleared
    // above, so it agrees.
    if (!menuBarShown(e)) return;
    for (const char* l : {QuitGame, menu_label::ReturnToTitle, Save, Load, Settings, Maximize}) bar.add(l, Codepage::Gbk);
    if (e.shell.windowScale != 1.0) {
        bar.add(StandardSize, Codepage::Cp932);
        e.shell.standardSizeShown = true;
    }
    if (S(e, sysval::PlayKind) == PlayRecollection) addRecollectionMenuEntry(e);
    const int32_t s0 = S(e, sysval::SaveControl), s1 = S(e, sysval::PlayKind);
    if (!e.interp.scriptControlsSaving) {
        // Loops over a copy of the entries, so changing the bar inside the loop cannot disturb it.
        for (const MenuItem& item : std::vector<MenuItem>(bar.items())) bar.enableByName(item.bytes, false);
        return;
    }
    if (e.game.overlay == OverlayConfig) {
        for (const MenuItem& item : std::vector<MenuItem>(bar.items()))
            if (item.bytes != QuitGame) bar.enableByName(item.bytes, false);
        return;
    }
    // In the story the entries follow SaveControl step by step; in the other play kinds saving is
    // off at any value and loading goes off at 2 or 3.
    if (s1 == PlayStory) {
        if (s0 == 1) applyMenuDisabled(e, {Save});
        if (s0 == 2) applyMenuDisabled(e, {Save, Load});
        if (s0 == 3) applyMenuDisabled(e, {Save, Load, Settings, Quit, Maximize});
    } else {
        applyMenuDisabled(e, {Save});
        if (s0 == 2 || s0 == 3) applyMenuDisabled(e, {Load});
    }
    if (titleMode(e)) applyMenuDisabled(e, {menu_label::ReturnToTitle});
}

void addRecollectionMenuEntry(Engine& e) {
    using namespace menu_label;
    if (!menuBarShown(e)) return;
    MenuBar& bar = e.platform.menuBar();
    // Keeps a second call from adding the entry twice.
    if (bar.contains(EndRecollection)) return;
    if (!bar.add(EndRecollection, Codepage::Gbk, Quit))
        bar.add(EndRecollection, Codepage::Gbk); // no parent entry: at top level
}

void removeRecollectionMenuEntry(Engine& e) { e.platform.menuBar().deleteByName(menu_label::EndRecollection); }

void UpdateMenuState(Engine& e, int context) {
    using namespace menu_label;
    SystemShellState& s = sys(e);
    s.menuContext = context;
    const int32_t a = e.game.overlay, r = S(e, sysval::SaveControl);
    const bool b = e.interp.scriptControlsSaving;
    // Saving needs both a free SaveControl and a context outside 1-3. Loading is stopped by
    // contexts 2 and 3, the general entries only by 3: context 1 with SaveControl 0 blocks saving
    // alone.
    const bool saveAllowed = r != 1 && r != 2 && r != 3 && (context <= 0 || context > 3);
    const bool loadAllowed = context != 2 && context != 3 && r != 2 && r != 3;
    const bool general = context != 3 && r != 3;
    // Follows SaveControl and the context, but not the overlay, unlike the Save entry below.
    s.quickSaveBlocked = !saveAllowed;
    MenuBar& bar = e.platform.menuBar();
    bar.enableByName(QuitGame, a != OverlayConfig && b);
    // Relies on the overlay numbering: values below OverlayBacklog leave the entries usable, all
    // from there on switch them off.
    bar.enableByName(Save, saveAllowed && a < OverlayBacklog);
    bar.enableByName(Load, loadAllowed && a < OverlayBacklog);
    for (const char* l : {Settings, Quit, EndRecollection, Maximize, StandardSize})
        bar.enableByName(l, general && a < OverlayBacklog);
    bar.enableByName(menu_label::ReturnToTitle, !titleMode(e) && (a == OverlaySaveLoad || general));
}

// --- the title and the start-up message ---

void ReturnToTitle(Engine& e) {
    e.game.titleMode = TitleModeTitle;
    S(e, sysval::SaveControl) = 2;
    resetToPlay(e);
    // Written after the reset, so the title's play kind holds whatever the reset does to the
    // variable.
    S(e, sysval::PlayKind) = PlayTitle;
    showBackground(e, "S000", 133, false);
    // A display effect that never ends must not hold the game: at most ten
    // seconds of frames.
    for (int frames = 0; e.game.mediaState != MediaNone && frames < 600 && !e.shell.quitRequested; ++frames)
        modalFrame(e);
    // The title script starts only when the background effect is over, its time has run out or the
    // game is quitting.
    jumpToScript(e, "stitle");
    // Comes last because the entries are worked out from the title mode and SaveControl as they
    // stand now.
    UpdateMenuState(e, 0);
}

void ShowScreenMessage(Engine& e, const std::string& textSjis) {
    const std::vector<std::string> lines = splitLines(textSjis, 5);
    const int n = int(lines.size());
    Graphics& g = e.graphics;
    const int W = e.shell.screenWidth, H = e.shell.screenHeight;
    constexpr int kSize = 24;
    size_t widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, l.size());
    // Twelve pixels per byte of the longest line plus 100 as margin: 20 bytes give a box 340 wide.
    const int boxW = int(widest) * kSize / 2 + 100;
    ScreenPicture screen = blankPicture(e, W, H, kBlack);
    if (screen.image < 0) return;
    // The box grows by 15 pixels up and down per line. On a height of 600, one line gives a box
    // from 255 to 365.
    fillRect(e, screen.image, (W - boxW) / 2, H / 2 - 30 - 15 * n, (W + boxW) / 2, H / 2 + 50 + 15 * n, kDisabledGrey);
    // The lines in the default face at size 24 (the sized text renders at
    // the message font's size, which is set for the while).
    GlyphCanvas& canvas = e.canvas;
    // The message may appear before anything else has drawn text, so the canvas and its face are
    // set up here if they are still missing.
    if (!canvas.created()) canvas.create();
    if (canvas.faceName.empty()) canvas.setFont(sjisLiteral("ＭＳ ゴシック"), kSize, false);
    // The size and both canvas colours are kept and put back after the loop, so later message text
    // is not drawn with these values.
    const int32_t fontSize = e.settings.fontSize;
    e.settings.fontSize = kSize;
    const uint32_t text = canvas.textColour, brush = canvas.brushColour;
    canvas.textColour = kWhite;
    canvas.brushColour = kBlack;
    for (int k = 0; k < n; ++k) {
        const std::string& l = lines[size_t(k)];
        // Each line is centred by its byte count and the rows are 30 apart: two lines start at H /
        // 2 - 30 and H / 2.
        drawSizedText(e, l, (W - int(l.size()) * kSize / 2) / 2, H / 2 + 30 * k - 15 * n, kSize, screen.image, kWhite);
    }
    e.settings.fontSize = fontSize;
    canvas.textColour = text;
    canvas.brushColour = brush;
    screen.graphic = g.makeGraphicFromImage(screen.image);
    g.setDrawTargetBackBuffer();
    g.clear();
    g.setBlendMode(BlendMode::Alpha, 255);
    drawPicture(e, screen, e.shell.drawOffsetX, e.shell.drawOffsetY);
    release(e, screen);
    // Wait for a key (or a button): the picture is presented again each
    // pass so the window stays alive. A headless run without input ends the
    // wait after ten seconds of its clock.
    uint8_t keys[256] = {};
    for (int pass = 0; !e.shell.quitRequested; ++pass) {
        modalFlip(e);
        if (e.platform.pump() == -1) {
            // A result of -1 from the pump ends the wait and is passed on as a request to quit, so
            // the callers' loops stop as well.
            e.shell.quitRequested = 1;
            break;
        }
        e.platform.keyTable(keys);
        // Any key or mouse button that is down ends the wait; which one it is does not matter.
        if (std::any_of(keys, keys + 256, [](uint8_t k) { return k != 0; }) || e.platform.mouseButtons() != 0) break;
        if (e.options.headless && pass >= 600) break;
    }
}

} // namespace qarn
