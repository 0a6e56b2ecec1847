// The input step: polls the platform once a frame and hands dropped files,
// menu-bar choices, window-scale changes, pointer, buttons, wheel and keys to
// whichever screen is in front. The first handler that consumes an event ends
// the step; the rest of that frame's mode work is then skipped.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

struct Engine;

bool inputStep(Engine& engine);

bool onKeyDown(Engine& engine, int code);
bool onKeyUp(Engine& engine, int code);
bool onButtonDown(Engine& engine, int bits);
bool onButtonUp(Engine& engine, int bits);
void onMouseMove(Engine& engine);
bool onWheel(Engine& engine);

// The window-scale watch (input step 4): reacts to a window scale that the
// user changed, by the configuration's resize policy.
void watchWindowScale(Engine& engine);

// The game controller on the inputs of mouse and keyboard: A is the left
// button, B and Start the right button (the system menu); the d-pad is the
// arrow keys, the right shoulder Ctrl (skip while held), the left shoulder
// Page Up (the backlog), X the A key (auto mode), Y Space (hide the message
// window), Back Backspace (the backlog screen).
int padMouseButtons(int padButtons);
void addPadKeys(int padButtons, uint8_t table[256]);

// The script name a dropped file stands for: the base name without its
// folder (either separator) and without its extension.
std::string droppedScriptName(const std::string& path);

} // namespace qarn
