/*
 * Drives the program pass by pass: stamp the start time, run the logical step, pump the platform,
 * measure the lag, present. The step plays sound, takes input, lets a timed wait or the screen in
 * front advance, and composes the picture that the pass then presents. The lag of one pass reaches
 * the next through shell.lagFrames, which shortens timed waits by the time lost. Blocking loops
 * inside a step draw their frames with the modal helpers, which share this state.
 */
#include "shell/frame_loop.h"

#include "engine.h"
#include "presentation/composition.h"
#include "presentation/window_parts.h"
#include "presentation/backlog.h"
#include "presentation/manga_symbols.h"
#include "presentation/staff_roll.h"
#include "screens/config_screen.h"
#include "screens/extras_viewer.h"
#include "script/interpreter.h"
#include "script/system_values.h"
#include "shell/input_dispatch.h"
#include "shell/play_drive.h"
#include "sound/sound_channels.h"

namespace qarn {

// The limits are tested from the top down: 144 gives Double, 75 HighRate, 59 and 60 Sixty, 50
// Thirty, 24 Cinema.
PacingMode pacingModeFor(int hz) {
    if (hz >= 120) return PacingMode::Double;
    if (hz >= 61) return PacingMode::HighRate;
    if (hz >= 59) return PacingMode::Sixty;
    if (hz >= 29) return PacingMode::Thirty;
    if (hz >= 24) return PacingMode::Cinema;
    return PacingMode::Slow;
}

void choosePacingMode(Engine& engine) {
    int reported = engine.platform.refreshRate();
    engine.vars.s[sysval::PacingReport] = reported;
    ShellState& sh = engine.shell;
    // The floor keeps a reported 0 from dividing by zero below; 60 Hz gives 16 ms, since the
    // division drops the rest.
    sh.refreshHz = reported < 20 ? 20 : reported;
    sh.msPerRefresh = 1000 / sh.refreshHz;
    sh.pacingMode = pacingModeFor(sh.refreshHz);
}

namespace {

int32_t elapsed(Engine& engine) { return engine.platform.nowMs() - engine.shell.frameStartMs; }

// The measurement after the present in modes 0 and 5: a short pass sleeps as
// long again, a long one adds its whole periods to lagFrames.
void afterPresentTail(Engine& engine) {
    ShellState& sh = engine.shell;
    int32_t e = elapsed(engine);
    // A pass of 5 ms sleeps 5 more, one of exactly 16 does nothing, and one of 40 adds 2 to the
    // lag already counted.
    if (e > 1 && e < 16) engine.platform.sleepMs(e);
    if (e > 16) {
        sh.lagFrames += e / 16;
        if (sh.lagFrames > 20) sh.lagFrames = 0;
    }
}

// The measurement of modes 3 and 4 after their extra logical frames.
void multiFrameLag(Engine& engine) {
    ShellState& sh = engine.shell;
    int32_t lag = elapsed(engine) / 16;
    // One period is allowed for the extra step: 50 ms is 3 periods and counts as a lag of 2.
    if (lag > 0) lag -= 1;
    if (lag > 20) lag = 0;
    sh.lagFrames = lag;
}

} // namespace

bool mainLoopPass(Engine& engine, const std::function<void()>& step) {
    ShellState& sh = engine.shell;
    sh.frameStartMs = engine.platform.nowMs();
    step();
    if (engine.platform.pump() == -1) {
        sh.quitRequested = 1; // the window was closed, or a quit signal came
        return false;
    }
    sh.lagFrames = elapsed(engine) / 16;
    // A stall of 176 ms or more counts as no lag at all, not as 10.
    if (sh.lagFrames > 10) sh.lagFrames = 0;
    switch (sh.pacingMode) {
    case PacingMode::Double:
    case PacingMode::Slow:
        presentFrame(engine);
        afterPresentTail(engine);
        break;
    case PacingMode::HighRate:
    case PacingMode::Sixty:
        presentFrame(engine);
        break;
    case PacingMode::Thirty:
        // Cleared so that the extra step takes just 16 ms off a timed wait.
        sh.lagFrames = 0;
        step();
        multiFrameLag(engine);
        presentFrame(engine);
        break;
    case PacingMode::Cinema:
        sh.lagFrames = 0;
        step();
        // Every fourth pass runs a third step: 9 steps in 4 passes, or 54 a second at 24 Hz.
        if (sh.frameCounter % 4 == 3) step();
        multiFrameLag(engine);
        presentFrame(engine);
        break;
    }
    sh.frameCounter += 1;
    if (sh.quitRequested) return false;
    // A negative limit means none; the test follows the pass, so a limit of 0 still runs one.
    if (engine.options.frames >= 0 && sh.frameCounter >= engine.options.frames) return false;
    return true;
}

void mainLoop(Engine& engine) {
    auto step = [&engine] { frameStep(engine); };
    while (mainLoopPass(engine, step)) {
    }
}

void frameStep(Engine& engine) {
    GameModeState& gm = engine.game;
    soundFrame(engine);
    bool consumed = inputStep(engine);
    if (!consumed) {
        int32_t& timedWait = timedWaitMs(engine);
        if (timedWait != 0) {
            timedWait -= 16 + 16 * engine.shell.lagFrames;
            // Only 0 means no wait; a negative rest would keep the mode work below blocked.
            if (timedWait < 0) timedWait = 0;
        } else if (gm.mediaState == MediaNone && gm.confirmOpen == 0 && gm.systemMenuState != kSystemMenuOpen) {
            // previousOverlay is updated just after, so the redraw happens once when an overlay
            // closes.
            if (gm.overlay == OverlayNone && engine.shell.previousOverlay != OverlayNone)
                redrawWindowParts(engine);
            engine.shell.previousOverlay = gm.overlay;
            switch (gm.overlay) {
            case OverlayBacklog: backlogScreenFrame(engine); break;
            case OverlayConfig: configScreenFrame(engine); break;
            case OverlayHidden:
            case OverlayPanic:
            case OverlayWindowBacklog: break;
            case OverlaySaveLoad: SaveScreenHover(engine); break;
            default:
                switch (gm.mode) {
                case ModePlay:
                    playDrive(engine);
                    runSyncEvents(engine);
                    symbolFrame(engine);
                    break;
                case ModeChoice:
                case ModeBattle: symbolFrame(engine); break;
                case ModeViewer: viewerFrame(engine); break;
                case ModeStaffRoll:
                    if (engine.shell.rollRunsScript) scriptStep(engine);
                    staffRollFrame(engine);
                    break;
                default: break; // click map and scene tree work from events only
                }
            }
        }
    }
    composeFrame(engine);
}

namespace {

int modalLag(Engine& engine) {
    int32_t e = elapsed(engine);
    int lag = e < 16 ? 0 : e / 16;
    if (lag > 8) lag = 0;
    engine.shell.lagFrames = lag;
    return lag;
}

} // namespace

int modalFrame(Engine& engine) {
    // Restamping each frame keeps the main loop from counting a whole blocking loop as lag.
    engine.shell.frameStartMs = engine.platform.nowMs();
    // A blocking loop keeps the window alive; a window closed meanwhile ends
    // the program once the loop returns to the main loop.
    if (engine.platform.pump() == -1) engine.shell.quitRequested = 1;
    inputStep(engine);
    soundFrame(engine);
    composeFrame(engine);
    int lag = modalLag(engine);
    presentFrame(engine);
    return lag;
}

// Neither stamps the time nor composes: the lag runs from the last stamp, and the picture must
// already be drawn.
int modalFlip(Engine& engine) {
    soundFrame(engine);
    int lag = modalLag(engine);
    presentFrame(engine);
    return lag;
}

} // namespace qarn
