/*
 * Loads the pictures around the message window, finds the quick button under the mouse, draws the
 * buttons and turns a press into a quick action. buildWindowParts has to run first, since it
 * decides which buttons exist. redrawWindowParts then sets the button states and the hovered
 * number, which drawing and pressing both read. Pictures are held as a pixel image with a graphic
 * made from it, so the graphics can be made again after a loss.
 */
#include "presentation/window_parts.h"
#include "screens/system_menu.h"

#include <algorithm>
#include <cstdio>

#include "engine.h"
#include "presentation/backlog.h"
#include "resources/movies.h"
#include "resources/picture_loader.h"
#include "script/choices.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

constexpr uint32_t kWinPartsFallback = 0x80404040; // grey 64, alpha 128
constexpr int kWinPartsFallbackSize = 48;
constexpr int kChoiceFrameWidth = 500, kChoiceFrameHeight = 40;
constexpr int kHalfTransparent = 128;

int32_t sv(const Engine& e, int n) { return e.vars.s[size_t(n)]; }

void release(Engine& e, WindowPicture& p) {
    e.graphics.deleteGraphic(p.graphic);
    e.graphics.deleteImage(p.image);
    p = WindowPicture{};
}

// Takes over the image without releasing what p held, so p must be empty; load sees to that. A
// negative image is stored as it is, and callers test it to choose a fallback.
void adopt(Engine& e, WindowPicture& p, int image) {
    p.image = image;
    if (image < 0) return;
    e.graphics.imageSize(image, p.width, p.height);
    p.graphic = e.graphics.makeGraphicFromImage(image);
}

void load(Engine& e, WindowPicture& p, const std::string& name) {
    release(e, p);
    adopt(e, p, loadPicture(e, name));
}

bool onScreen(const Engine& e) { return e.config.windowPartsOption != 0; }
int popSize(const Engine& e) { return std::clamp(int(e.config.quickButtonOption622), 0, kMaxPopSize); }
bool halfInRecollection(const Engine& e) { return (e.config.quickButtonOption623 & 1) != 0; }
bool recollection(const Engine& e) { return sv(e, sysval::PlayKind) == PlayRecollection; }
bool windowVisible(const Engine& e) { return sv(e, sysval::WindowSetting) != 0; }

// Where the positions of the buttons count from (without the screen origin).
void buttonOrigin(Engine& e, int& x, int& y) {
    x = onScreen(e) ? 0 : sv(e, sysval::WindowX);
    // The slide is added in both cases, so buttons placed on the screen still move vertically with
    // the message window.
    y = (onScreen(e) ? 0 : sv(e, sysval::WindowY)) + messageWindowSlide(e);
}

// Indexes are one less than the QuickAction numbers, so 4 to 7 are QuickSave, QuickLoad, Save and
// Load.
bool hiddenButton(const Engine& e, int i) { return i >= 4 && i <= 7 && recollection(e); }

// A forced auto mode refuses every button. Otherwise a SaveControl of 1 refuses the two loads (5
// and 7) only, and 2 refuses the saves (4 and 6) as well; all four also need PlayStory.
bool refusedButton(const Engine& e, int i) {
    const int s0 = sv(e, sysval::SaveControl), s1 = sv(e, sysval::PlayKind);
    if (sv(e, sysval::ForcedAuto) != 0) return true;
    switch (i) {
    case 0: return e.vars.g[setting::SkipRule] == 0 && sv(e, sysval::SkipPermission) == 0;
    case 4:
    case 6: return s0 == 2 || s1 != PlayStory;
    case 5:
    case 7: return s0 > 0 || s1 != PlayStory;
    default: return false;
    }
}

// Game modes 1-3 (the click map only when it lets the buttons work).
bool buttonsWork(Engine& e) {
    const int mode = e.game.mode;
    return mode == ModePlay || mode == ModeChoice || (mode == ModeClickMap && clickMapAllowsWindowParts(e));
}

// A missing B or C picture falls back to A, which exists for any button that is not absent.
const WindowPicture& pictureOfState(const QuickButton& b, int state) {
    const WindowPicture& wanted = b.pictures[size_t(std::clamp(state, 0, 2))];
    return wanted.graphic >= 0 ? wanted : b.pictures[0];
}

void drawAt(Engine& e, const WindowPicture& p, int x, int y, int alpha) {
    if (p.graphic < 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, alpha);
    e.graphics.draw(x, y, p.graphic, true);
}

// The on states that follow skip and auto mode.
void followModes(Engine& e, bool keepHover) {
    auto& buttons = e.windowParts.buttons;
    const MessageWindowState& m = e.message;
    const bool on[2] = {m.skip != 0 || m.secondSkip != 0, m.autoMode != 0};
    const int index[2] = {0, 3};
    for (int k = 0; k < 2; ++k) {
        QuickButton& b = buttons[size_t(index[k])];
        if (b.state == ButtonAbsent || (keepHover && b.state == ButtonHovered)) continue;
        b.state = on[k] ? ButtonOn : ButtonNormal;
    }
}

} // namespace

// Cuts the source into thirds and builds the frame from fixed corners, repeated edges and a
// repeated interior. The caller owns the returned image.
int makeWindowFrame(Engine& e, int w, int h) {
    Graphics& g = e.graphics;
    const WindowPicture& src = e.windowParts.winParts;
    if (w <= 0 || h <= 0 || src.image < 0) return -1;
    const int image = g.makeImage(w, h, true);
    // The 48 x 48 fallback gives thirds of 16. A source under 3 pixels in either direction has no
    // thirds, so the new image is returned without a frame.
    const int c = src.width / 3, d = src.height / 3;
    if (image < 0 || c <= 0 || d <= 0) return image;
    // The interior: the 8 x 8 block at (8, 8) in steps of the thirds.
    for (int y = d; y < h - d; y += d)
        for (int x = c; x < w - c; x += c) g.copyImageRect(src.image, 8, 8, std::min(8, c), std::min(8, d), image, x, y);
    // The edges: the middle thirds of the source's sides.
    for (int x = c; x < w - c; x += c) {
        // The last tile is cut to fit: with w = 500 and c = 16 it starts at x = 480 and is 4
        // pixels wide, ending where the corner begins. The edges come after the interior because
        // its last blocks can run into them.
        g.copyImageRect(src.image, c, 0, std::min(c, w - c - x), d, image, x, 0);
        g.copyImageRect(src.image, c, src.height - d, std::min(c, w - c - x), d, image, x, h - d);
    }
    for (int y = d; y < h - d; y += d) {
        g.copyImageRect(src.image, 0, d, c, std::min(d, h - d - y), image, 0, y);
        g.copyImageRect(src.image, src.width - c, d, c, std::min(d, h - d - y), image, w - c, y);
    }
    // The corners.
    g.copyImageRect(src.image, 0, 0, c, d, image, 0, 0);
    g.copyImageRect(src.image, src.width - c, 0, c, d, image, w - c, 0);
    g.copyImageRect(src.image, 0, src.height - d, c, d, image, 0, h - d);
    g.copyImageRect(src.image, src.width - c, src.height - d, c, d, image, w - c, h - d);
    return image;
}

void buildWindowParts(Engine& e) {
    WindowPartsState& w = e.windowParts;
    MessageWindowState& m = e.message;
    w.loaded = true;
    // This picture comes first because the choice frame may have to be made from it.
    load(e, w.winParts, "win_parts");
    if (w.winParts.image < 0) {
        adopt(e, w.winParts, e.graphics.makeImage(kWinPartsFallbackSize, kWinPartsFallbackSize, true));
        e.graphics.fillImage(w.winParts.image, kWinPartsFallback);
        // adopt made this graphic before the fill, so it is replaced by one that takes the grey
        // pixels.
        e.graphics.deleteGraphic(w.winParts.graphic);
        w.winParts.graphic = e.graphics.makeGraphicFromImage(w.winParts.image);
    }
    // The click-wait strip and the name plate, drawn by the message window.
    if (e.config.clickMarkImages > 0) load(e, m.clickStrip, "sys_clickw");
    load(e, m.plate, "sys_np");
    m.systemPicturesLoaded = true;
    loadBacklogPictures(e);
    load(e, w.choiceFrame, "sys_sel");
    if (w.choiceFrame.image < 0) adopt(e, w.choiceFrame, makeWindowFrame(e, kChoiceFrameWidth, kChoiceFrameHeight));
    load(e, w.choiceFrameHover, "sys_sel2");
    if (w.sideMenu) {
        const char* names[5] = {"SIDEM_BASE", "SIDEM_CLICK", "SIDEM_NONE", "SIDEM_ON", "SIDEM_OFF"};
        for (size_t k = 0; k < 5; ++k) load(e, w.sideMenuPictures[k], names[k]);
    }
    // The quick buttons, probed by file number.
    for (int i = 0; i < kQuickButtons; ++i) {
        QuickButton& b = w.buttons[size_t(i)];
        // All three pictures are released up front, because a button that turns out absent leaves
        // the loop before its B and C are loaded again.
        for (WindowPicture& p : b.pictures) release(e, p);
        char name[16];
        // Index 0 reads SYS_QB01 and index 15 reads SYS_QB16.
        std::snprintf(name, sizeof name, "SYS_QB%02d", i + 1);
        load(e, b.pictures[0], std::string(name) + "A");
        b.state = b.pictures[0].graphic >= 0 ? ButtonNormal : ButtonAbsent;
        b.pop = 0;
        if (b.state == ButtonAbsent) continue;
        if (w.style == 0) load(e, b.pictures[1], std::string(name) + "B");
        load(e, b.pictures[2], std::string(name) + "C");
        const ConfigPoint& at = e.config.quickButtons[size_t(i)];
        b.x = at.x;
        b.y = at.y;
        b.positioned = at.x != 0 || at.y != 0;
    }
    if (w.style == 1) {
        load(e, w.hoverCommon, "SYS_QB_ON");
        load(e, w.hoverCommon2, "SYS_QB_ON2");
    }
    w.hovered = 0;
    // The normal window and an empty message.
    selectMessageWindowType(e, 0);
    endMessagePage(e);
}

void redrawWindowParts(Engine& e) {
    WindowPartsState& w = e.windowParts;
    // With the window hidden or an overlay shown, the states and the hovered number stay as they
    // were.
    if (!windowVisible(e) || e.game.overlay != OverlayNone) return;
    // Hovered and pressed buttons return to normal; skip and auto show on.
    for (QuickButton& b : w.buttons)
        if (b.state != ButtonAbsent) b.state = ButtonNormal;
    followModes(e, false);
    int found = 0;
    // While an effect holds the script, found stays 0 and no button is hovered.
    if (buttonsWork(e) && e.game.mediaState == MediaNone) {
        int ox = 0, oy = 0;
        buttonOrigin(e, ox, oy);
        const int mx = e.shell.mouseX - ox, my = e.shell.mouseY - oy;
        for (int i = 0; i < kQuickButtons; ++i) {
            const QuickButton& b = w.buttons[size_t(i)];
            if (b.state == ButtonAbsent || !b.positioned || hiddenButton(e, i)) continue;
            const WindowPicture& a = b.pictures[0];
            // The hit area is the size of the A picture, with the far edges outside: a button at x
            // = 100 and 50 wide covers 100 to 149.
            if (mx < b.x || my < b.y || mx >= b.x + a.width || my >= b.y + a.height) continue;
            if (!refusedButton(e, i)) found = i + 1;
            // The first button under the mouse ends the search even when it is refused, so it also
            // shields any button lying beneath it.
            break;
        }
    }
    // This comes after followModes, so a hovered skip or auto button shows its hover state instead
    // of its on state.
    if (found != 0) w.buttons[size_t(found - 1)].state = ButtonHovered;
    // The sound plays only when the mouse reaches a different button, not while it rests on one.
    if (found != 0 && found != w.hovered) playSystemSound(e, 4);
    w.hovered = found;
}

void drawWindowParts(Engine& e) {
    WindowPartsState& w = e.windowParts;
    if (!messageWindowShown(e)) return;
    // Skip or auto mode can change without a mouse move, so their buttons are brought up to date
    // at each draw.
    followModes(e, true);
    int ox = 0, oy = 0;
    buttonOrigin(e, ox, oy);
    ox += e.shell.drawOffsetX;
    oy += e.shell.drawOffsetY;
    const int pop = popSize(e);
    for (int i = 0; i < kQuickButtons; ++i) {
        QuickButton& b = w.buttons[size_t(i)];
        if (b.state == ButtonAbsent || !b.positioned) continue;
        int alpha = 255;
        if (hiddenButton(e, i)) {
            if (!halfInRecollection(e)) continue;
            alpha = kHalfTransparent;
        }
        // Index 10 is ReturnToTitle, which is not drawn during PlayStory.
        if (i == 10 && sv(e, sysval::PlayKind) == PlayStory) continue;
        const bool hovered = w.hovered == i + 1;
        // The button grows by 10 percent a frame and shrinks by 5: with a pop size of 30 it takes
        // 3 frames to open and 6 to close.
        if (pop > 0) b.pop = hovered ? std::min(pop, b.pop + 10) : std::max(0, b.pop - 5);
        else b.pop = 0;
        const int x = ox + b.x, y = oy + b.y;
        if (b.pop > 0) {
            const WindowPicture& p = pictureOfState(b, b.state);
            // The picture grows around its centre. At width 80 and pop 20, sw is 96, so it runs
            // from x - 8 to x + 88.
            const int sw = p.width * (100 + b.pop) / 100, sh = p.height * (100 + b.pop) / 100;
            const int cx = x + p.width / 2, cy = y + p.height / 2;
            e.graphics.setBlendMode(BlendMode::Alpha, alpha);
            e.graphics.drawStretched(cx - sw / 2, cy - sh / 2, cx - sw / 2 + sw, cy - sh / 2 + sh, p.graphic, true);
        } else if (w.style == 1) {
            // In style 1 the button keeps its normal or on picture here, and the common hover
            // picture is laid over it after the loop.
            drawAt(e, pictureOfState(b, b.state == ButtonOn ? ButtonOn : ButtonNormal), x, y, alpha);
        } else if (b.state == ButtonHovered) {
            drawAt(e, pictureOfState(b, b.state), x + w.hoverOffsetX, y + w.hoverOffsetY, alpha);
        } else {
            drawAt(e, pictureOfState(b, b.state), x, y, alpha);
        }
    }
    // This is drawn after the loop so that no later button covers it. Number 2, HideWindow, has a
    // hover picture of its own.
    if (w.style == 1 && w.hovered > 0) {
        const QuickButton& b = w.buttons[size_t(w.hovered - 1)];
        drawAt(e, w.hovered == 2 ? w.hoverCommon2 : w.hoverCommon, ox + b.x + w.hoverOffsetX, oy + b.y + w.hoverOffsetY,
               255);
    }
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
}

void resetWindowParts(Engine& e) {
    WindowPartsState& w = e.windowParts;
    w.hovered = 0;
    for (QuickButton& b : w.buttons) {
        // Absent buttons must stay absent, since that state records that their picture was not
        // found.
        if (b.state != ButtonAbsent) b.state = ButtonNormal;
        b.pop = 0;
    }
}

void forgetMessageWindowKind(Engine& e) { e.vars.s[sysval::MessageWindowType] = -1; }

bool windowPartsPress(Engine& e, int buttons) {
    WindowPartsState& w = e.windowParts;
    if (!(buttons & ButtonLeft) || !buttonsWork(e) || e.game.mediaState == MediaUnskippable || !windowVisible(e))
        return false;
    // The hover is worked out again for the present mouse position, so that the press does not act
    // on the button found earlier.
    redrawWindowParts(e);
    if (w.hovered == 0) return false;
    QuickButton& b = w.buttons[size_t(w.hovered - 1)];
    if (b.pictures[2].graphic >= 0) b.state = ButtonOn;
    // The hovered number is already index + 1, which is the numbering of QuickAction.
    quickAction(e, QuickAction(w.hovered));
    return true;
}

// The button that a press set to on returns here to hovered, normal or the state of its mode.
void windowPartsRelease(Engine& e, int) { redrawWindowParts(e); }

void fadeInMessageWindow(Engine& e, int ms) { openMessageWindow(e, ms); }

void closePanicScreen(Engine& e) {
    release(e, e.windowParts.panic);
    // Only the panic overlay is cleared; if another one has taken its place, it stays.
    if (e.game.overlay == OverlayPanic) e.game.overlay = OverlayNone;
}

void drawPanicScreen(Engine& e) {
    const WindowPicture& p = e.windowParts.panic;
    if (e.game.overlay != OverlayPanic || p.graphic < 0) return;
    e.graphics.setBlendMode(BlendMode::Alpha, 255);
    e.graphics.draw(e.shell.drawOffsetX, e.shell.drawOffsetY, p.graphic, false);
}

void refreshQuickButtons(Engine& e) { redrawWindowParts(e); }

void changeWindow(Engine& e, int kind) {
    // Other kinds keep the current window type and only refresh the buttons.
    if (kind >= 0 && kind <= 1) selectMessageWindowType(e, kind);
    redrawWindowParts(e);
}

bool messageWindowFading(Engine& e) { return messageWindowFadeRunning(e); }

// The old graphics must already be deleted, since their handles are overwritten. The click-wait
// strip and the name plate belong to the message window and are not remade here.
void recreateWindowGraphics(Engine& e) {
    WindowPartsState& w = e.windowParts;
    auto remake = [&](WindowPicture& p) {
        if (p.image >= 0) p.graphic = e.graphics.makeGraphicFromImage(p.image);
    };
    for (QuickButton& b : w.buttons)
        for (WindowPicture& p : b.pictures) remake(p);
    for (WindowPicture* p : {&w.winParts, &w.hoverCommon, &w.hoverCommon2, &w.choiceFrame, &w.choiceFrameHover, &w.panic})
        remake(*p);
    for (WindowPicture& p : w.sideMenuPictures) remake(p);
    recreateBacklogPictures(e);
}

// The window parts keep ownership of the image. The pictures are loaded only when sideMenu was set
// before buildWindowParts ran.
int sideMenuImage(Engine& e, SideMenuPicture which) {
    // The pictures are kept in the order BASE, CLICK, NONE, ON, OFF.
    size_t k = 0;
    switch (which) {
    case SideMenuPicture::Base: k = 0; break;
    case SideMenuPicture::Click: k = 1; break;
    case SideMenuPicture::None: k = 2; break;
    case SideMenuPicture::On: k = 3; break;
    case SideMenuPicture::Off: k = 4; break;
    }
    return e.windowParts.sideMenuPictures[k].image;
}

} // namespace qarn
