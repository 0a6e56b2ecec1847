// The staff roll (game mode 7): the script's text lines rise from y 600
// and fade out near the top of the screen, over two cross-fading
// backgrounds. The script is paced by the ready flag
// (ShellState::rollRunsScript): the frame loop runs one interpreter step
// per frame while it is set, and each text line clears it until the next
// interval has passed. ROLLMODE 0 fades everything out over 255 frames and
// returns to play.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

struct Engine;

struct RollLine {
    int image = -1, graphic = -1; // owned; -1 for an empty slot
    int32_t x = 0, y = 0, alpha = 0;
    // The picture holds only the part of the line that can be on the
    // screen: its left edge lies this far right of x.
    int32_t imageLeft = 0;
    std::string text; // kept for the state dump
};

struct RollBackground {
    std::string name;
    int image = -1;   // the store's pixel image, held while shown
    int graphic = -1; // owned
    int32_t alpha = 0;
};

struct StaffRollState {
    int32_t centreX = 0, lineHeight = 40, interval = 0, timer = 0;
    int32_t fast = 0, ending = 0, paused = 0;
    std::vector<RollLine> lines; // a ring of screen height / line height + 10
    int32_t current = 0;
    std::array<RollBackground, 2> backgrounds;
    int32_t currentBackground = 0;
};

// The lines start here whatever the screen height.
constexpr int kRollStartY = 600;

// ROLLMODE on: centre x, interval (x 10 ms units of 166 per frame), line height.
void startStaffRoll(Engine& e, int centreX, int interval, int lineHeight);
// ROLLMODE 0: the fade-out starts.
void stopStaffRoll(Engine& e);
// A text line, an empty line, the next background (GRA, BG), a pause (SLEEP).
void addRollLine(Engine& e, const std::string& text);
void addRollEmptyLine(Engine& e);
void setRollBackground(Engine& e, const std::string& name);
void pauseRoll(Engine& e, int ms);
// The frame's advance (frame loop) and drawing (composition).
void staffRollFrame(Engine& e);
void drawStaffRoll(Engine& e);
// A click: thirty times faster, once the game has been cleared (E999).
void staffRollPress(Engine& e, int buttons);
// Releases everything and returns to play (a game loaded during the roll,
// or the return to play).
void closeStaffRoll(Engine& e);

} // namespace qarn
