// Scripted input for headless runs: one event a line, "FRAME ACTION ARGS",
// "#" starts a comment. Actions: move X Y; down|up|click B (left, right,
// middle; click = down at FRAME, up at FRAME+1); wheel N; keydown|keyup|key
// CODE (a key-code number or a name: esc, backspace, enter, space, ctrl,
// shift, up, down, pageup, pagedown, a-z, f1-f12; key = down at FRAME, up at
// FRAME+1); drop PATH; menu LABEL; text UTF8; focus on|off; shot PNG_PATH;
// scale FACTOR (the user resizes the window); pad BUTTON down|up (a game
// controller's button: a, b, x, y, back, start, lb, rb, up, down, left,
// right).
//
// A line may start with "next" (or "next+N") instead of a frame number: its
// action happens at the first pass, after the frames of the line before it
// and after the earlier "next" lines, at which the engine waits for the
// player (N passes after that point). The platform asks its wait probe at
// each pump; lines of both kinds mix freely.
#pragma once

#include <string>
#include <vector>

namespace qarn {

struct InputEvent {
    enum Kind { Move, Down, Up, Wheel, KeyDown, KeyUp, Drop, Menu, Text, Focus, Shot, Scale, PadDown, PadUp };
    long frame = 0;
    Kind kind = Move;
    int a = 0, b = 0;       // coordinates, button bits, wheel notches, key code, focus
    double factor = 0;      // scale
    std::string text;       // path, label, text
};

// A "next" line: its events carry frame offsets from the pass the wait was
// seen at (the delay N, and N + 1 for the release of click and key).
struct WaitedLine {
    int line = 0;          // line number in the file
    long notBefore = -1;   // the last frame of the numbered line just before, -1 none
    std::vector<InputEvent> events;
    std::string text;      // the line as written, for messages
};

struct ScriptedInput {
    std::vector<InputEvent> events; // sorted by frame, stable
    std::vector<WaitedLine> waited; // the "next" lines in file order
    std::string error;              // "line N: ..." when parsing failed
};

// Parses an events text. On a bad line, `error` names the line and events
// and waited are empty.
ScriptedInput parseScriptedInput(const std::string& text);

// The engine's key code for a key name or number, -1 when unknown.
int keyCodeFromName(const std::string& name);
// The pad:: bit of a controller button name, 0 when unknown.
int padButtonFromName(const std::string& name);

} // namespace qarn
