// The choice screen: a column of frames ("sys_sel", "sys_sel2" for the
// hovered one) with the option texts, hover by pointer and arrow keys, the
// decide press and animation; and what it shares with the click map.
//
// Layout: frame size w x h from "sys_sel"; choice i (0-based) of n lies at
// y1 = centre + (h + spacing) x i - (h + spacing) x n / 2 in the column x.
// Centre, column and spacing come from the game configuration (choice
// centre y, x and spacing); a centre of 0 is half the screen height, or,
// while the message window is set up (S14), half of the normal window's y
// (when the configuration gives one), so that the column sits above the
// window; a column of 0 centres it and a
// spacing of 0 is 20 (both stored back). The option text is written
// centred in the frame with the glyph atlas, in S32 and in S33 for the
// hovered choice.
#include "script/choices.h"

#include "screens/save_load.h"
#include "sound/sound_channels.h"

#include <algorithm>
#include <vector>

#include "engine.h"
#include "platform/graphics/pixel_ops.h"
#include "presentation/message_window.h"
#include "presentation/text_writers.h"
#include "presentation/transitions.h"
#include "resources/picture_loader.h"
#include "script/choice_pictures.h"
#include "script/interpreter.h"
#include "script/interpreter_record.h"
#include "script/setting_values.h"
#include "script/system_values.h"

namespace qarn {
namespace {

// The frame made when "sys_sel" is missing.
constexpr int kFallbackFrameWidth = 500, kFallbackFrameHeight = 40;
constexpr uint32_t kFallbackFrameColour = 0x80404040; // grey 64, alpha 128
constexpr int32_t kDefaultSpacing = 20;
// Frames of the decide animation by S22 (1-4).
constexpr int32_t kDecideFrames[5] = {0, 20, 40, 30, 50};

ChoicePicture makeFrame(Engine& e) {
    ChoicePicture p = loadChoicePicture(e, "sys_sel");
    if (p.image >= 0) return p;
    p.image = e.graphics.makeImage(kFallbackFrameWidth, kFallbackFrameHeight, true);
    e.graphics.fillImage(p.image, kFallbackFrameColour);
    p.width = kFallbackFrameWidth, p.height = kFallbackFrameHeight;
    remakeGraphic(e, p);
    return p;
}

ChoicePicture textPicture(Engine& e, const std::string& text, int w, int h, uint32_t colour) {
    ChoicePicture p;
    p.image = e.graphics.makeImage(w, h, true);
    p.width = w, p.height = h;
    const int y = (h - e.settings.glyphCellHeight) / 2;
    writeCentredText(e, p.image, y, text, e.settings.fontSize, colour);
    remakeGraphic(e, p);
    return p;
}

bool inside(int x, int y, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x1 <= x && x < x2 && y1 <= y && y < y2;
}

void setHover(Engine& e, int32_t hover) {
    ChoiceState& ch = e.choice;
    const bool changed = hover != ch.hover;
    ch.hover = hover;
    if (changed && hover != 0) playChoiceSound(e, SoundHover);
}

// Whether choice or area i (0-based) can be chosen.
bool choosable(const ChoiceState& ch, int i) {
    if (i < 0 || i >= ch.count) return false;
    if (ch.areas.empty()) return true;
    return ch.areas[size_t(i)].listedIndex >= 0;
}

void rectOf(const ChoiceState& ch, int i, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (!ch.areas.empty()) {
        const MapArea& a = ch.areas[size_t(i)];
        x1 = a.x1, y1 = a.y1, x2 = a.x2, y2 = a.y2;
    } else {
        const ChoiceFrame& f = ch.frames[size_t(i)];
        x1 = f.x1, y1 = f.y1, x2 = f.x2, y2 = f.y2;
    }
}

// The listed option a choice or area stands for, -1 none.
int32_t listedIndexOf(const ChoiceState& ch, int32_t hover) {
    if (hover < 1 || hover > ch.count) return -1;
    return ch.areas.empty() ? hover - 1 : ch.areas[size_t(hover - 1)].listedIndex;
}

} // namespace

// ---- Shared with the click map ----

void playChoiceSound(Engine& e, ChoiceSound sound) { playSystemSound(e, int(sound)); }

void autoSaveAtChoice(Engine& e) { AutoSave(e); }

ChoicePicture loadChoicePicture(Engine& e, std::string_view name) {
    ChoicePicture p;
    if (name.empty()) return p;
    p.image = loadPicture(e, name);
    if (p.image < 0) return p;
    e.graphics.imageSize(p.image, p.width, p.height);
    remakeGraphic(e, p);
    return p;
}

void remakeGraphic(Engine& e, ChoicePicture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    p.graphic = p.image >= 0 ? e.graphics.makeGraphicFromImage(p.image) : -1;
}

void releasePicture(Engine& e, ChoicePicture& p) {
    if (p.graphic >= 0) e.graphics.deleteGraphic(p.graphic);
    if (p.image >= 0) e.graphics.deleteImage(p.image);
    p = ChoicePicture{};
}

bool decideAnimationFrame(Engine& e, bool& hidden) {
    ChoiceState& ch = e.choice;
    hidden = false;
    if (ch.decideTimer <= 0) return true;
    --ch.decideTimer;
    if (ch.decideTimer == 0) {
        returnToPlay(e);
        return false;
    }
    const int bit = e.vars.s[sysval::DecideAnimation] > 2 ? 8 : 4;
    hidden = (ch.decideTimer & bit) != 0;
    return true;
}

int32_t choiceSlot(const Engine& e) { return e.interp.subScriptActive ? kSubSlot : kMainSlot; }

void continueScriptAt(Engine& e, int32_t entry) {
    const int32_t slot = e.choice.slot == kSubSlot ? kSubSlot : kMainSlot;
    e.scriptSlots[size_t(slot)].position = entry;
    if (slot == kMainSlot) e.interp.position = entry;
}

void returnToPlay(Engine& e) {
    if (e.game.mode == ModeClickMap) closeClickMap(e);
    else closeChoice(e);
    e.game.mode = ModePlay;
}

void endSkipAfterChoice(Engine& e) {
    if (e.vars.g[setting::SkipAfterChoice] == 0) skipModeOff(e);
}

void movePointerTo(Engine& e, int x, int y) {
    e.platform.warpPointer(x + e.shell.drawOffsetX, y + e.shell.drawOffsetY);
    e.shell.mouseX = x;
    e.shell.mouseY = y;
}

// ---- The choice screen ----

void openChoice(Engine& e) {
    ChoiceState& ch = e.choice;
    ch.depth = std::clamp(e.interp.blockDepth, 0, kMaxBlockDepth);
    ch.slot = choiceSlot(e);
    const auto& listed = ch.listed[size_t(ch.depth)];
    // Nothing to choose and no way out: play goes on after the block.
    if (listed.empty() && ch.cancelTarget == 0) {
        reportRuntime(e, "選べる選択肢がない");
        const int32_t end = e.interp.blockEnd[size_t(ch.depth)];
        if (end >= 0) continueScriptAt(e, end);
        return;
    }
    // 1. The held text, the screen update, the frames.
    ch.count = int32_t(listed.size());
    if (heldTextState(e) != 1) clearHeldText(e);
    updateScreen(e, 2);
    releasePicture(e, ch.frame);
    releasePicture(e, ch.frameHover);
    ch.frame = makeFrame(e);
    ch.frameHover = loadChoicePicture(e, "sys_sel2");
    const int w = ch.frame.width, h = ch.frame.height;
    // 2. Centre, column and spacing.
    GameConfig& cfg = e.config;
    int32_t centre = cfg.choiceValue1872;
    const int32_t windowY = cfg.normalWindow[7];
    if (centre == 0)
        centre = e.vars.s[sysval::WindowSetting] != 0 && windowY > 0 ? windowY / 2 : e.shell.screenHeight / 2;
    if (cfg.choiceValue1874 == 0) cfg.choiceValue1874 = static_cast<int16_t>((e.shell.screenWidth - w) / 2);
    if (cfg.choiceValue1876 == 0) cfg.choiceValue1876 = kDefaultSpacing;
    const int32_t column = cfg.choiceValue1874, step = h + cfg.choiceValue1876;
    // 3. One frame per choice, with its texts.
    for (ChoiceFrame& f : ch.frames) {
        releasePicture(e, f.text);
        releasePicture(e, f.hoverText);
    }
    ch.frames.clear();
    const uint32_t normal = uint32_t(e.vars.s[sysval::ChoiceTextColour]);
    const uint32_t lit = uint32_t(e.vars.s[sysval::ChoiceHoverColour]);
    for (int32_t i = 0; i < ch.count; ++i) {
        ChoiceFrame f;
        f.x1 = column;
        f.y1 = centre + step * i - step * ch.count / 2;
        f.x2 = f.x1 + w;
        f.y2 = f.y1 + h;
        f.text = textPicture(e, listed[size_t(i)].text, w, h, normal);
        f.hoverText = textPicture(e, listed[size_t(i)].text, w, h, lit);
        ch.frames.push_back(std::move(f));
    }
    ch.areas.clear();
    ch.hover = 0;
    ch.decided = 0;
    // 4. The pointer to the first choice.
    if (e.vars.g[setting::PointerJumps] != 0 && !ch.frames.empty())
        movePointerTo(e, ch.frames[0].x1 + 1, ch.frames[0].y1 + 1);
    // 5. Choice mode.
    ch.decideTimer = 0;
    e.game.mode = ModeChoice;
    autoSaveAtChoice(e);
    choiceHover(e);
}

bool choiceLocked(Engine& e) {
    return e.choice.hover != 0 && e.game.mode >= ModePlay && e.game.mode <= ModeViewer;
}

void clearChoiceLock(Engine& e) { e.choice.hover = 0; }

void choiceHover(Engine& e) {
    ChoiceState& ch = e.choice;
    if (ch.decideTimer > 0) return;
    int32_t hover = 0;
    for (int i = 0; i < ch.count && hover == 0; ++i) {
        int32_t x1, y1, x2, y2;
        rectOf(ch, i, x1, y1, x2, y2);
        if (inside(e.shell.mouseX, e.shell.mouseY, x1, y1, x2, y2) && choosable(ch, i)) hover = i + 1;
    }
    setHover(e, hover);
}

void choiceKey(Engine& e, int step) {
    ChoiceState& ch = e.choice;
    if (ch.decideTimer > 0 || ch.count == 0) return;
    int i = ch.hover - 1;
    if (ch.hover == 0) i = step > 0 ? -1 : ch.count;
    for (i += step; i >= 0 && i < ch.count; i += step) {
        if (!choosable(ch, i)) continue;
        int32_t x1, y1, x2, y2;
        rectOf(ch, i, x1, y1, x2, y2);
        movePointerTo(e, x1 + 1, y1 + 1);
        setHover(e, i + 1);
        return;
    }
}

void choicePress(Engine& e, int buttons) {
    ChoiceState& ch = e.choice;
    const bool left = (buttons & 1) != 0, right = (buttons & 2) != 0;
    // 1. During the decide animation.
    if (ch.decideTimer > 0) {
        if (right) ch.decideTimer = 0;
        else if (left) returnToPlay(e);
        return;
    }
    // 2. The cancel target.
    if (right && ch.cancelTarget != 0) {
        continueScriptAt(e, ch.cancelTarget);
        returnToPlay(e);
        return;
    }
    // 3. The hovered choice.
    const int32_t index = listedIndexOf(ch, ch.hover);
    if (!left || index < 0) return;
    const auto& listed = ch.listed[size_t(ch.depth)];
    if (size_t(index) >= listed.size()) return;
    playChoiceSound(e, SoundDecide);
    ch.decided = ch.hover;
    continueScriptAt(e, listed[size_t(index)].entry);
    const int32_t kind = e.vars.s[sysval::DecideAnimation];
    ch.decideTimer = kind >= 1 && kind <= 4 ? kDecideFrames[kind] : 0;
    if (ch.decideTimer == 0) returnToPlay(e);
}

bool clickMapAllowsWindowParts(Engine& e) { return e.game.mode == ModeClickMap && e.choice.partsAllowed; }

void drawChoices(Engine& e) {
    ChoiceState& ch = e.choice;
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    g.setBlendMode(BlendMode::Alpha, 255);
    for (int i = 0; i < int(ch.frames.size()); ++i) {
        const ChoiceFrame& f = ch.frames[size_t(i)];
        const bool lit = ch.hover == i + 1;
        const int frame = lit && ch.frameHover.graphic >= 0 ? ch.frameHover.graphic : ch.frame.graphic;
        g.draw(ox + f.x1, oy + f.y1, frame, true);
        bool hidden = false;
        if (!decideAnimationFrame(e, hidden)) return;
        if (!hidden) g.draw(ox + f.x1, oy + f.y1, lit ? f.hoverText.graphic : f.text.graphic, true);
    }
}

void closeChoice(Engine& e) {
    ChoiceState& ch = e.choice;
    releasePicture(e, ch.frame);
    releasePicture(e, ch.frameHover);
    for (ChoiceFrame& f : ch.frames) {
        releasePicture(e, f.text);
        releasePicture(e, f.hoverText);
    }
    ch.frames.clear();
    ch.cancelTarget = 0;
    ch.count = 0;
    ch.hover = 0;
    ch.decideTimer = 0;
    endSkipAfterChoice(e);
    endMessagePage(e);
}

void rebuildChoiceGraphics(Engine& e) {
    ChoiceState& ch = e.choice;
    std::vector<ChoicePicture*> pictures;
    if (e.game.mode == ModeChoice) {
        pictures = {&ch.frame, &ch.frameHover};
        for (ChoiceFrame& f : ch.frames) pictures.insert(pictures.end(), {&f.text, &f.hoverText});
    } else if (e.game.mode == ModeClickMap) {
        pictures = {&ch.mapBase, &ch.mapHover, &ch.mapThird};
        for (ChoicePicture& p : ch.mapParts) pictures.push_back(&p);
        for (MapArea& a : ch.areas)
            for (ChoicePicture& p : a.pictures) pictures.push_back(&p);
    }
    for (ChoicePicture* p : pictures) remakeGraphic(e, *p);
}

} // namespace qarn
