#include "shell/play_drive.h"

#include "engine.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "script/interpreter.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Results of scriptStep besides these continue at once, without a look at
// the clock.
constexpr int kStepRan = 0;  // continue while the frame budget allows
constexpr int kStepStop = 1; // stop stepping for this frame
// Milliseconds of the 16-ms frame the interpreter may spend.
constexpr int kInterpreterBudgetMs = 12;

void runInterpreter(Engine& engine) {
    GameModeState& gm = engine.game;
    for (;;) {
        int r = scriptStep(engine);
        if (gm.extraSteps > 0) {
            --gm.extraSteps;
            gm.yieldNow = 0;
            continue;
        }
        int32_t& stepCredit = engine.vars.s[sysval::StepCredit];
        if (stepCredit > 0) {
            --stepCredit;
            gm.yieldNow = 0;
            continue;
        }
        if (gm.yieldNow) {
            gm.yieldNow = 0;
            gm.extraSteps = 0;
            return;
        }
        if (gm.mediaState != MediaNone) return;
        if (r == kStepStop) return;
        if (r != kStepRan) continue;
        if (engine.platform.nowMs() > engine.shell.frameStartMs + kInterpreterBudgetMs) return;
    }
}

// Auto mode on a click wait: count down, hold at 1 while the voice plays.
void autoAdvance(Engine& engine) {
    MessageWindowState& mw = engine.message;
    if (mw.typing || !mw.autoMode || mw.autoCountdown == 0) return;
    if (--mw.autoCountdown == 0 && voicePlaying(engine)) mw.autoCountdown = 1;
    if (mw.autoCountdown == 0) {
        if (engine.game.waitKind == WaitPageClick) endMessagePage(engine);
        engine.game.waitKind = WaitRunning;
    }
}

} // namespace

void playDrive(Engine& engine) {
    GameModeState& gm = engine.game;
    if (engine.message.skip) {
        if (gm.waitKind == WaitPageClick) {
            endMessagePage(engine);
            gm.waitKind = WaitRunning;
        } else if (gm.waitKind == WaitClick) {
            gm.waitKind = WaitRunning;
        }
    }
    switch (gm.waitKind) {
    case WaitRunning: runInterpreter(engine); break;
    case WaitPageClick:
    case WaitClick: autoAdvance(engine); break;
    case WaitVoice:
        if (!voicePlaying(engine)) gm.waitKind = WaitRunning;
        break;
    case WaitEffect:
        if (!effectPlaying(engine)) gm.waitKind = WaitRunning;
        break;
    case WaitVoiceAndEffect:
        if (!voicePlaying(engine) && !effectPlaying(engine)) gm.waitKind = WaitRunning;
        break;
    case WaitLayerFlag:
        if (!layerWaitFlag(engine)) gm.waitKind = WaitRunning;
        break;
    default: break;
    }
}

} // namespace qarn
