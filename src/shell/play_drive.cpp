#include "shell/play_drive.h"

#include "engine.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "script/interpreter.h"
#include "script/system_values.h"
#include "sound/sound_channels.h"

namespace qarn {
namespace {

// Results of scriptStep besides these continue at once and count as free
// steps.
constexpr int kStepRan = 0;  // continue while the frame budget allows
constexpr int kStepStop = 1; // stop stepping for this frame
// However the script grants itself steps (extra steps, the step credit S29,
// commands that report no cost), a frame runs at most this many records,
// and the free steps look at the clock every kFreeStepsPerClockRead records.
constexpr int kMaxRecordsPerFrame = 8192;
constexpr int kFreeStepsPerClockRead = 16;
// Milliseconds of the 16-ms frame the interpreter may spend.
constexpr int kInterpreterBudgetMs = 12;

void runInterpreter(Engine& engine) {
    GameModeState& gm = engine.game;
    int records = 0;
    auto budgetSpent = [&](bool freeStep) {
        if (records >= kMaxRecordsPerFrame) return true;
        if (freeStep && records % kFreeStepsPerClockRead != 0) return false;
        return engine.platform.nowMs() > engine.shell.frameStartMs + kInterpreterBudgetMs;
    };
    for (;;) {
        int r = scriptStep(engine);
        ++records;
        if (gm.extraSteps > 0) {
            --gm.extraSteps;
            gm.yieldNow = 0;
            if (budgetSpent(true)) return;
            continue;
        }
        int32_t& stepCredit = engine.vars.s[sysval::StepCredit];
        if (stepCredit > 0) {
            --stepCredit;
            gm.yieldNow = 0;
            if (budgetSpent(true)) return;
            continue;
        }
        if (gm.yieldNow) {
            gm.yieldNow = 0;
            gm.extraSteps = 0;
            return;
        }
        if (gm.mediaState != MediaNone) return;
        if (r == kStepStop) return;
        if (budgetSpent(r != kStepRan)) return;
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
