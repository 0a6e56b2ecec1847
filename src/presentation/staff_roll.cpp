// The staff roll: its lines, backgrounds, advance and drawing.
#include "presentation/staff_roll.h"

#include <algorithm>

#include "engine.h"
#include "presentation/image_store.h"
#include "presentation/text_writers.h"
#include "screens/system_menu.h"
#include "script/system_values.h"
#include "script/variables.h"
#include "shell/reset.h"

namespace qarn {
namespace {

constexpr int kFastSteps = 30;
constexpr int kTimerStep = 166;
constexpr uint16_t kGameClearedFlag = varaddr::E + 999;
// A pitch the writer can use when none is configured.
constexpr int kFallbackPitch = 24;

StaffRollState& roll(Engine& e) { return e.roll; }

void releaseLine(Engine& e, RollLine& l) {
    e.graphics.deleteImage(l.image);
    e.graphics.deleteGraphic(l.graphic);
    l = RollLine{};
}

void releaseBackground(Engine& e, RollBackground& b, bool graphicToo) {
    if (b.image >= 0) releaseStoreImage(e, b.image);
    b.image = -1;
    if (graphicToo) {
        e.graphics.deleteGraphic(b.graphic);
        b.graphic = -1;
    }
}

void releaseEverything(Engine& e) {
    for (RollLine& l : roll(e).lines) releaseLine(e, l);
    for (RollBackground& b : roll(e).backgrounds) releaseBackground(e, b, true);
}

// The configured character pitch P (the message window's, else the
// configuration's); a pitch the writer can use when neither is set.
int characterPitch(const Engine& e) {
    int p = e.vars.s[sysval::CharacterPitch];
    if (p < 3) p = e.config.normalWindow[0];
    return p < 3 ? kFallbackPitch : std::min(p, 256);
}

// The next slot of the ring, released.
RollLine& nextSlot(Engine& e) {
    StaffRollState& r = roll(e);
    r.current = r.lines.empty() ? 0 : (r.current + 1) % int(r.lines.size());
    RollLine& l = r.lines[size_t(r.current)];
    releaseLine(e, l);
    return l;
}

// The roll is over: back to play with everything released.
void finishRoll(Engine& e) {
    StaffRollState& r = roll(e);
    releaseEverything(e);
    reloadSharedResources(e);
    // The rebuild drops every graphic; play's layers are shown again with
    // it, so that the background, sprites and overlay the story had under
    // the roll are on the screen again and no layer keeps a dead graphic.
    e.game.mode = ModePlay;
    rebuildAllGraphics(e, true);
    e.vars.s[sysval::StaffRollMusic] = 0;
    r.ending = 0;
    e.game.waitKind = WaitRunning;
    e.shell.rollRunsScript = 0;
}

} // namespace

void startStaffRoll(Engine& e, int centreX, int interval, int lineHeight) {
    StaffRollState& r = roll(e);
    releaseEverything(e);
    e.vars.s[sysval::WindowSetting] = 0;
    // A line height of 0 (the low byte of an interval) is taken as the
    // compiler's default 40: the ring's size divides by it.
    r.lineHeight = lineHeight <= 0 ? 40 : std::min(lineHeight, 1000);
    r.centreX = centreX;
    r.interval = interval * 10;
    e.shell.rollRunsScript = 1;
    r.current = r.currentBackground = r.timer = r.fast = r.ending = r.paused = 0;
    r.lines.assign(size_t(std::max(0, e.shell.screenHeight) / r.lineHeight + 10), RollLine{});
    e.game.mode = ModeStaffRoll;
    e.vars.s[sysval::StaffRollMusic] = 1;
    UpdateMenuState(e, 4);
}

void stopStaffRoll(Engine& e) {
    StaffRollState& r = roll(e);
    if (e.game.mode != ModeStaffRoll || r.ending) return;
    for (RollBackground& b : r.backgrounds) releaseBackground(e, b, false);
    for (RollLine& l : r.lines) {
        e.graphics.deleteImage(l.image);
        l.image = -1;
    }
    RollBackground& now = r.backgrounds[size_t(r.currentBackground)];
    e.graphics.deleteGraphic(now.graphic);
    now.graphic = -1;
    r.ending = 1;
    UpdateMenuState(e, 3);
}

void addRollLine(Engine& e, const std::string& text) {
    StaffRollState& r = roll(e);
    e.shell.rollRunsScript = 0;
    if (r.ending || r.lines.empty()) return;
    RollLine& l = nextSlot(e);
    if (text.empty()) return;
    const int pitch = characterPitch(e);
    const int64_t w = int64_t(text.size()) * pitch / 2 + 20;
    l.text = text;
    l.x = int32_t(r.centreX - w / 2);
    l.y = kRollStartY;
    l.alpha = 1;
    // A line wider than the screen is not wrapped: only what the screen
    // can show of it is written.
    const int64_t left = std::clamp<int64_t>(-int64_t(l.x), 0, w);
    const int64_t right = std::clamp<int64_t>(int64_t(e.shell.screenWidth) - l.x, left, w);
    if (right <= left) return;
    l.imageLeft = int32_t(left);
    l.image = e.graphics.makeImage(int(right - left), r.lineHeight + 4, true);
    if (l.image < 0) return;
    writeText(e, l.image, int(-left), 0, text, pitch - 2);
    l.graphic = e.graphics.makeGraphicFromImage(l.image);
}

void addRollEmptyLine(Engine& e) {
    StaffRollState& r = roll(e);
    e.shell.rollRunsScript = 0;
    if (!r.ending && !r.lines.empty()) nextSlot(e);
}

void setRollBackground(Engine& e, const std::string& name) {
    StaffRollState& r = roll(e);
    if (r.ending) return;
    r.currentBackground ^= 1;
    RollBackground& b = r.backgrounds[size_t(r.currentBackground)];
    releaseBackground(e, b, true);
    b.name = name;
    int w = 0, h = 0;
    b.image = lookupStoreImage(e, name, w, h);
    if (b.image >= 0) {
        holdStoreImage(e, b.image);
        b.graphic = e.graphics.makeGraphicFromImage(b.image);
    }
    b.alpha = 0;
}

void pauseRoll(Engine& e, int) { roll(e).paused = 1; }

void staffRollFrame(Engine& e) {
    StaffRollState& r = roll(e);
    const int steps = r.fast && !r.ending ? kFastSteps : 1 + std::max(0, e.shell.lagFrames);
    for (int step = 0; step < steps; ++step) {
        r.timer += kTimerStep;
        for (RollLine& l : r.lines) {
            if (l.text.empty()) continue;
            if (!r.paused) --l.y;
            if (l.alpha < 255) l.alpha += 2;
            if (l.y < 128) l.alpha = 2 * l.y;
            if (l.y <= 0) releaseLine(e, l);
        }
        RollBackground& now = r.backgrounds[size_t(r.currentBackground)];
        RollBackground& before = r.backgrounds[size_t(r.currentBackground ^ 1)];
        if (now.alpha < 255) {
            ++now.alpha;
            before.alpha = std::max(0, before.alpha - 1);
        }
        if (r.timer > r.interval) {
            e.shell.rollRunsScript = 1;
            r.timer = 0;
        }
    }
    if (r.ending) e.shell.rollRunsScript = 0;
}

void drawStaffRoll(Engine& e) {
    StaffRollState& r = roll(e);
    int b = 256;
    if (r.ending) b = 256 - ++r.ending;
    if (b <= 0) {
        finishRoll(e);
        return;
    }
    Graphics& g = e.graphics;
    const int ox = e.shell.drawOffsetX, oy = e.shell.drawOffsetY;
    const RollBackground& now = r.backgrounds[size_t(r.currentBackground)];
    const RollBackground& before = r.backgrounds[size_t(r.currentBackground ^ 1)];
    g.setBlendMode(BlendMode::Alpha, 255);
    if (before.graphic >= 0) g.draw(ox, oy, before.graphic, false);
    if (now.graphic >= 0) {
        g.setBlendMode(BlendMode::Alpha, b * now.alpha / 256);
        g.draw(ox, oy, now.graphic, false);
    }
    for (const RollLine& l : r.lines) {
        if (l.graphic < 0) continue;
        g.setBlendMode(BlendMode::Alpha, b * std::clamp(l.alpha, 0, 255) / 256);
        g.draw(ox + l.x + l.imageLeft, oy + l.y, l.graphic, true);
    }
    g.setBlendMode(BlendMode::Alpha, 255);
}

void staffRollPress(Engine& e, int) {
    if (readVar(e, kGameClearedFlag) != 0) roll(e).fast = 1;
}

void closeStaffRoll(Engine& e) {
    releaseEverything(e);
    roll(e).ending = 0;
    e.game.mode = ModePlay;
    e.vars.s[sysval::StaffRollMusic] = 0;
    e.shell.rollRunsScript = 0;
    UpdateMenuState(e, 3);
}

} // namespace qarn
