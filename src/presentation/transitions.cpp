// Transitions and screen effects on the engine: starting an effect with its
// capture of the screen, drawing the running one each frame, ending it, the
// rule image and the generated mask, and the shake.
#include "presentation/transitions.h"

#include <algorithm>

#include "engine.h"
#include "presentation/composition.h"
#include "resources/picture_loader.h"
#include "script/interpreter_record.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "shell/frame_loop.h"

namespace qarn {
namespace {

// Soft edge of the dissolves; 1 is the hard edge of effects 8-10.
constexpr int kSoftRange = 64;
constexpr int kHardRange = 1;

// Drawing adds x and y on the screen side only; positions inside the capture count from 0, so the
// two coordinate systems differ by this origin.
struct Area {
    int x, y, w, h;
};

// The game area of the screen: the screen origin and the screen size.
Area gameArea(const Engine& e) {
    return {e.shell.drawOffsetX, e.shell.drawOffsetY, e.shell.screenWidth, e.shell.screenHeight};
}

int speedOf(const Engine& e) { return e.vars.s[sysval::TransitionSpeed]; }

// A negative handle means nothing is held. The handle goes to -1 after the delete, so a second
// release does nothing and a new graphic can take the slot.
void releaseGraphic(Engine& e, int& handle) {
    if (handle >= 0) e.graphics.deleteGraphic(handle);
    handle = -1;
}

void releaseImage(Engine& e, int& handle) {
    if (handle >= 0) e.graphics.deleteImage(handle);
    handle = -1;
}

// The image stays beside its graphic while the mask is in use, because rebuildTransitionGraphics
// needs the pixels to make the graphic again.
void releaseMask(Engine& e) {
    releaseGraphic(e, e.transition.maskGraphic);
    releaseImage(e, e.transition.maskImage);
}

void releaseRuleImage(Engine& e) {
    TransitionState& t = e.transition;
    releaseGraphic(e, t.ruleGraphic);
    releaseImage(e, t.ruleImage);
    t.ruleName.clear();
}

// A screen-size graphic holding the game area of the back buffer (the
// picture presented last); a failure is tried once more, then -1.
int captureGraphic(Engine& e) {
    const Area a = gameArea(e);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int graphic = e.graphics.makeGraphic(a.w, a.h, false);
        // Both the creation and the copy must succeed. A graphic whose copy failed is deleted
        // below before the next attempt, so no handle is lost.
        if (graphic >= 0 && e.graphics.copyScreenToGraphic(a.x, a.y, a.x + a.w, a.y + a.h, graphic) == 0)
            return graphic;
        if (graphic >= 0) e.graphics.deleteGraphic(graphic);
    }
    return -1;
}

// The start shared by the effects and MFADE: the capture, the frame ends,
// and the interpreter is held.
void beginTransition(Engine& e, int effect, int32_t progress, int32_t total) {
    TransitionState& t = e.transition;
    e.vars.s[sysval::TransitionCut] = 0;
    // The old capture goes first, because the next line overwrites its handle.
    deleteCapturedPicture(e);
    t.capture = captureGraphic(e);
    e.game.extraSteps = 0;
    e.game.yieldNow = 1;
    t.effect = effect;
    // The start value depends on the effect: the timed ones, 126 and 127, start at their total and
    // the others at transitionStartProgress.
    t.progress = progress;
    t.total = total;
    e.game.mediaState = e.vars.s[sysval::NoShortening] != 0 ? MediaUnskippable : MediaSkippableFade;
}

// Blinds: strips of the capture, one per 32-pixel column (11 from the left,
// 13 from the right) or 24-pixel row (12 from the top, 14 from the bottom).
int drawBlinds(Engine& e, int effect, int v, Area a, int capture) {
    Graphics& g = e.graphics;
    int result = 0;
    const bool columns = effect == 11 || effect == 13, mirrored = effect == 13 || effect == 14;
    // An 800-pixel width gives 25 columns of 32; a 600-pixel height gives 25 rows of 24.
    const int strip = columns ? 32 : 24, count = (columns ? a.w : a.h) / strip;
    const int length = columns ? a.w : a.h;
    for (int i = 0; i < count; ++i) {
        const int extent = blindStripExtent(v, i, strip);
        if (extent <= 0) continue;
        // Mirrored strips are anchored at their far edge and grow backwards. With length 800 and
        // extent 10, strip 0 starts at 790 and strip 1 at 758. The same offset is used in the
        // capture, so the old picture does not move while it is being cut.
        const int from = mirrored ? length - strip * i - extent : strip * i;
        result |= columns ? g.drawRect(a.x + from, a.y, from, 0, extent, a.h, capture, false)
                          : g.drawRect(a.x, a.y + from, 0, from, a.w, extent, capture, false);
    }
    return result;
}

// The capture's part of the rows y0 <= y < y1 between x0 and x1.
int drawSpan(Engine& e, Area a, int capture, int x0, int x1, int y0, int y1) {
    // The clamping lets drawIris pass spans that run off the screen. An empty span returns 0,
    // which counts as success.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, a.w);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, a.h);
    if (x1 <= x0 || y1 <= y0) return 0;
    return e.graphics.drawRect(a.x + x0, a.y + y0, x0, y0, x1 - x0, y1 - y0, capture, false);
}

// Iris: 17 opens (the capture outside a circle of radius v), 18 closes (the
// capture inside a circle of radius 3W/5 - v).
int drawIris(Engine& e, int effect, int v, Area a, int capture) {
    const int cx = a.w / 2, cy = a.h / 2;
    const int r = effect == 17 ? v : transitionBound(effect, a.w, a.h) - v;
    // A closing circle whose radius has fallen below 0 leaves nothing of the capture to draw, and
    // circleHalfWidths has no rows for it.
    if (r < 0) return 0;
    const std::vector<int> half = circleHalfWidths(r);
    int result = 0;
    // The rows wholly above and below the circle go out as two large rectangles. With a height of
    // 600 and r = 100, these are rows 0-199 and 401-599, leaving rows 200-400 to the loop.
    if (effect == 17) {
        result |= drawSpan(e, a, capture, 0, a.w, 0, cy - r);
        result |= drawSpan(e, a, capture, 0, a.w, cy + r + 1, a.h);
    }
    // The limits keep y on the screen, and the distance from cy never exceeds r, so the index
    // stays within the r + 1 half-widths.
    for (int y = std::max(cy - r, 0); y <= std::min(cy + r, a.h - 1); ++y) {
        const int hw = half[size_t(std::abs(y - cy))];
        if (effect == 17) {
            result |= drawSpan(e, a, capture, 0, cx - hw, y, y + 1);
            result |= drawSpan(e, a, capture, cx + hw, a.w, y, y + 1);
        } else {
            result |= drawSpan(e, a, capture, cx - hw, cx + hw, y, y + 1);
        }
    }
    return result;
}

// Draws the capture for the running effect at its progress; the result of
// the draws (-1 when one failed).
int drawCapture(Engine& e, bool last) {
    // The capture is the old picture and goes over the new one already composed, so the new
    // picture appears wherever the capture is transparent or left out.
    const TransitionState& t = e.transition;
    Graphics& g = e.graphics;
    const Area a = gameArea(e);
    const int effect = t.effect;
    g.setDrawTargetBackBuffer();
    g.setBlendMode(BlendMode::Alpha, 255);
    int result = 0;
    if ((effect >= 1 && effect <= 3) || effect == 127) {
        g.setBlendMode(BlendMode::Alpha, transitionAlpha(effect, t.progress, t.total));
        result = g.draw(a.x, a.y, t.capture, false);
    } else if ((effect >= 5 && effect <= 10) || effect == 126) {
        const int range = effect >= 8 && effect <= 10 ? kHardRange : kSoftRange;
        result = g.drawRule(a.x, a.y, t.capture, false, t.ruleGraphic,
                            transitionBorder(effect, t.progress, t.total), range);
    } else if (maskPatternOf(effect) >= 0) {
        result = g.drawRule(a.x, a.y, t.capture, false, t.maskGraphic,
                            transitionBorder(effect, t.progress, t.total), kSoftRange);
    } else if (effect >= 11 && effect <= 14) {
        int v = transitionValue(effect, t.progress, speedOf(e));
        if (last) v = transitionBound(effect, a.w, a.h) - 1;
        result = drawBlinds(e, effect, v, a, t.capture);
    } else if (effect == 17 || effect == 18) {
        result = drawIris(e, effect, transitionValue(effect, t.progress, speedOf(e)), a, t.capture);
    }
    // The fades change the blend alpha, so it is put back for whatever is drawn next.
    g.setBlendMode(BlendMode::Alpha, 255);
    return result;
}

} // namespace

void updateScreen(Engine& e, int effect) {
    GameModeState& gm = e.game;
    if (effect < 0) return;
    if (effect == 0) {
        gm.yieldNow = 0;
        gm.extraSteps = 1;
        return;
    }
    if (effect == 4) {
        gm.extraSteps = 0;
        gm.yieldNow = 1;
        return;
    }
    // Effects 0 and 4 are settled above, so shortening does not touch them. From here on a skipped
    // effect returns without a capture and leaves extraSteps and yieldNow as they were.
    if (e.vars.s[sysval::NoShortening] == 0 && (skipping(e) || e.vars.g[setting::ShortenEffects] != 0)) return;
    if (effect >= 128) {
        // Effect 128 lasts 100 ms and effect 137 lasts 1000 ms. Progress starts at the total
        // because it counts down.
        const int32_t total = (effect - 127) * 100;
        beginTransition(e, 127, total, total);
        return;
    }
    beginTransition(e, effect, transitionStartProgress(effect), 0);
    if (const int type = maskPatternOf(effect); type >= 0) makeTransitionMask(e, type);
}

void maskedFade(Engine& e, int time, const std::string& name) {
    // Unlike updateScreen, this path has no test for skipping. The rule graphic is replaced before
    // the effect starts, since drawCapture reads it in each drawn frame.
    loadTransitionMask(e, name);
    beginTransition(e, 126, time, time);
}

void loadTransitionMask(Engine& e, const std::string& name) {
    // The old rule image goes before the name is looked at, so an empty name or a failed load
    // leaves no rule image and an empty ruleName.
    releaseRuleImage(e);
    if (name.empty()) return;
    TransitionState& t = e.transition;
    t.ruleImage = loadPicture(e, name);
    if (t.ruleImage < 0) return;
    t.ruleGraphic = e.graphics.makeRuleGraphicFromImage(t.ruleImage);
    t.ruleName = name;
}

void makeTransitionMask(Engine& e, int type) {
    releaseMask(e);
    TransitionState& t = e.transition;
    Graphics& g = e.graphics;
    const Area a = gameArea(e);
    t.maskImage = g.makePaletteImage(a.w, a.h);
    if (t.maskImage < 0) return;
    // Each entry repeats its index in all four bytes, for example 128 becomes 0x80808080, so a
    // byte written by fillMaskPattern is directly the grey level of the mask.
    for (uint32_t i = 0; i < 256; ++i) g.setPaletteEntry(t.maskImage, int(i), i << 24 | i << 16 | i << 8 | i);
    fillMaskPattern(g.imagePixels(t.maskImage), a.w, a.h, type, e.random);
    // The graphic is made after the pattern is written because it takes its content from the
    // image's pixels.
    t.maskGraphic = g.makeRuleGraphicFromImage(t.maskImage);
}

void startShake(Engine& e, int kind, int amplitude, int count) {
    ShakeState& s = e.transition.shake;
    s = ShakeState{};
    s.type = kind;
    s.amplitude = amplitude;
    // At least one step is kept, so a count of 0 still runs and ends. stopShake also relies on a
    // positive count to recognise a shake that holds the script.
    s.count = s.initialCount = std::max(count, 1);
    e.game.mediaState = MediaUnskippable;
}

void stopShake(Engine& e) {
    ShakeState& s = e.transition.shake;
    // A counted shake is a SHAKE command's, which holds the script.
    if (s.type != 0 && s.count > 0 && e.game.mediaState == MediaUnskippable) e.game.mediaState = MediaNone;
    s = ShakeState{};
}

// The count keeps its default and mediaState is left alone, which is what separates the jitter
// from startShake.
void startBackgroundJitter(Engine& e, int amplitude) {
    ShakeState& s = e.transition.shake;
    s = ShakeState{};
    s.type = 4;
    s.amplitude = amplitude;
}

const ShakeState& shakeOffsets(Engine& e) {
    // Each call moves the shake on by one frame, so a second call in the same frame would speed it
    // up.
    if (stepShake(e.transition.shake, e.random)) e.game.mediaState = MediaNone;
    return e.transition.shake;
}

void drawTransition(Engine& e) {
    TransitionState& t = e.transition;
    if (t.effect == 0) return;
    if (e.game.systemMenuState == kSystemMenuOpen) {
        endTransition(e);
        return;
    }
    // Progress moves before the drawing, so the first frame drawn already shows the first step.
    const TransitionAdvance step = advanceTransition(t.effect, t.progress, t.total, speedOf(e), e.shell.lagFrames,
                                                     e.shell.screenWidth, e.shell.screenHeight);
    t.progress = step.progress;
    // A failed draw ends effects 1 and 3 at once; the others carry on to their last frame.
    if (step.draws && drawCapture(e, step.last) != 0 && (t.effect == 1 || t.effect == 3)) {
        endTransition(e);
        return;
    }
    if (step.last) endTransition(e);
}

// A non-zero number only replaces the effect: no capture is taken, and progress and total stay as
// they are.
void setTransitionEffect(Engine& e, int effect) {
    if (effect == 0)
        endTransition(e);
    else
        e.transition.effect = effect;
}

void deleteCapturedPicture(Engine& e) { releaseGraphic(e, e.transition.capture); }

void endTransition(Engine& e) {
    e.transition.effect = 0;
    e.game.mediaState = MediaNone;
    deleteCapturedPicture(e);
    e.vars.s[sysval::TransitionSpeed] = 0;
    // Only the generated mask goes. The rule image set by MASK stays for later dissolves.
    releaseMask(e);
}

void waitForTransition(Engine& e) {
    while (e.transition.effect != 0 && e.shell.quitRequested == 0) {
        e.shell.frameStartMs = e.platform.nowMs();
        // After a quit the current frame is still finished, then the loop stops even if the
        // transition has not ended.
        if (e.platform.pump() == -1) e.shell.quitRequested = 1;
        composeFrame(e);
        modalFlip(e);
        ++e.shell.frameCounter;
    }
}

int captureScreenImage(Engine& e) {
    const Area a = gameArea(e);
    const int image = e.graphics.makeImage(a.w, a.h, false);
    if (image >= 0) e.graphics.copyScreenToImage(a.x, a.y, a.x + a.w, a.y + a.h, image);
    return image;
}

void rebuildTransitionGraphics(Engine& e) {
    TransitionState& t = e.transition;
    // The capture has no image behind it and cannot be remade. The handles are overwritten without
    // a delete because the graphics they named are already gone.
    t.capture = -1;
    t.ruleGraphic = t.ruleImage >= 0 ? e.graphics.makeRuleGraphicFromImage(t.ruleImage) : -1;
    t.maskGraphic = t.maskImage >= 0 ? e.graphics.makeRuleGraphicFromImage(t.maskImage) : -1;
}

} // namespace qarn
