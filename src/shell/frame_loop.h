// The engine's heartbeat: the pacing-mode choice, the main loop with its
// lag measurement, one logical frame, and the two frame helpers for loops
// that run outside the main loop.
//
// Game logic advances in 16-ms units whatever the display rate: displays of
// 59-119 Hz run one logical frame a pass, 29-58 Hz two, 24-28 Hz two or three,
// and 120 Hz or more (and below 24 Hz) one followed by a sleep. lagFrames
// counts whole 16-ms periods a pass overran, capped (10 before the present,
// 20 after it, 8 in modal frames) so that a long stall doesn't make
// animations jump.
#pragma once

#include <functional>

#include "shell/shell_state.h"

namespace qarn {

struct Engine;

// Reads the display's refresh rate (stored unclamped in S16), clamps it to at
// least 20 Hz and picks the pacing mode. Called at start-up and whenever the
// screen mode changes.
void choosePacingMode(Engine& engine);
PacingMode pacingModeFor(int refreshHz);

// One pass of the main loop (steps 1-7). `step` is the logical frame; the
// engine passes frameStep. Returns false when the loop must end (window
// closed, quit requested, or the headless frame limit reached).
bool mainLoopPass(Engine& engine, const std::function<void()>& step);
// Runs passes until one returns false.
void mainLoop(Engine& engine);

// One logical frame.
void frameStep(Engine& engine);

// Frame helpers for blocking loops (moves, fades, the viewer).
int modalFrame(Engine& engine);
int modalFlip(Engine& engine);

// Presents the back buffer of the engine's drawing target.
void presentFrame(Engine& engine);

} // namespace qarn
