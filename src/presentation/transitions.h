// Transitions and screen effects: how a layer change reaches the screen
// (at once, in the same frame, or through a transition drawn from a capture
// of the screen shown before it), the screen shake and the masks of the
// rule transitions. The record is Engine::transition (transition_state.h).
//
// Effect numbers: -1 nothing; 0 the interpreter runs on in the same frame;
// 4 the frame is presented first; 1-3 fades; 5-10 rule dissolves through
// the MASK picture (5-7 soft, 8-10 hard edged); 11-14 blinds; 15, 16, 19-24
// soft dissolves through a generated mask; 17, 18 irises; 126 the MFADE
// dissolve; 127 a timed cross-fade, which every effect of 128 or more
// becomes with a total of (e - 127) x 100 ms. Other numbers end on their
// first frame. The speed selector S11 (0-4) changes the blinds, irises and
// mask dissolves and goes back to 0 when a transition ends.
//
// While a transition runs, mediaState holds the interpreter: 2 when a
// click may cut it short (S3 = 0), else 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presentation/transition_state.h"

namespace qarn {

struct Engine;
class Random;

// ---- Operations ----
// Runs effect number e after a layer change (the layer commands, UPDATE).
void updateScreen(Engine& e, int effect);
// MFADE: a dissolve of `time` ms (17 ms a frame) through the named picture,
// which becomes the rule image.
void maskedFade(Engine& e, int time, const std::string& name);
// MASK: the named picture becomes the rule image ("" releases it).
void loadTransitionMask(Engine& e, const std::string& name);
// MAKE_MASK: generates mask pattern `type` into the mask image.
void makeTransitionMask(Engine& e, int type);
// SHAKE: kind 1-4, amplitude in pixels, count (one step every third frame);
// mediaState is 1 until it ends.
void startShake(Engine& e, int kind, int amplitude, int count);
// XFADE changes nothing (its handler does nothing).

// The screen shake stops (a SHAKE command's wait ends with it).
void stopShake(Engine& e);
// The background jitter (shake type 4) of the given amplitude, running until
// stopped, without holding the script.
void startBackgroundJitter(Engine& e, int amplitude);

// ---- Per frame ----
// Works out this frame's shake offsets (before the layers are drawn) and
// returns the shake record that holds them.
const ShakeState& shakeOffsets(Engine& e);
// Advances and draws the running transition over the composed picture.
void drawTransition(Engine& e);

// ---- Ending and waiting ----
// Sets the running effect number; 0 ends the transition.
void setTransitionEffect(Engine& e, int effect);
// Deletes the capture of the screen (the player cut the transition short).
void deleteCapturedPicture(Engine& e);
// Ends the running transition: effect 0, mediaState 0, capture deleted,
// S11 = 0, the generated mask released.
void endTransition(Engine& e);
// Runs frames (sound, composition, present) until the transition ends.
void waitForTransition(Engine& e);
// The game area of the screen shown last as a new 32-bit image without
// alpha (the caller owns it), or -1.
int captureScreenImage(Engine& e);
// The rule graphics made again from their images after every graphic was
// deleted; the capture is gone.
void rebuildTransitionGraphics(Engine& e);

// ---- The arithmetic of the transitions (used above, tested alone) ----
// The progress an effect starts with (before the 128-and-more rewrite).
int32_t transitionStartProgress(int effect);
// One drawn frame's advance of effect `effect` at progress p (total t, speed
// s, lagFrames k): the new progress, whether this is the last frame and
// whether that frame is drawn. A falling progress that passes 0 is 0 for the
// last frame; the blinds draw their last frame with v at the bound minus 1.
// Effects without a drawing, and 126 and 127 with a total of 0, end at once
// without a draw.
struct TransitionAdvance {
    int32_t progress = 0;
    bool last = false;
    bool draws = true;
};
TransitionAdvance advanceTransition(int effect, int32_t progress, int32_t total, int speed, int lagFrames,
                                    int width, int height);
// The blinds' strip position v and the iris radius v for progress p at
// speed s, and the bound v must pass for the effect to end.
int transitionValue(int effect, int32_t progress, int speed);
int transitionBound(int effect, int width, int height);
// The extent of blind strip `index` (of `strip` pixels) at v: at most
// `strip`, nothing when not positive.
int blindStripExtent(int v, int index, int strip);
// The half-widths of a circle of radius r traced with the integer midpoint
// method: half[d] for the rows d = 0..r from the centre row (both sides).
std::vector<int> circleHalfWidths(int r);
// The rule border (0-255) of the dissolves and the blend alpha of the fades
// at progress p.
int transitionBorder(int effect, int32_t progress, int32_t total);
int transitionAlpha(int effect, int32_t progress, int32_t total);
// The mask pattern an effect generates (-1 none), and the pattern itself
// written into a width x height byte mask (row pitch = width).
int maskPatternOf(int effect);
void fillMaskPattern(uint8_t* mask, int width, int height, int type, Random& random);
// One frame of the shake: the offsets for this frame, then the count; true
// when the shake has just ended.
bool stepShake(ShakeState& s, Random& random);

} // namespace qarn
