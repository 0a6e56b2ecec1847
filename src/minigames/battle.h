// The battle mini-game (game mode 4): MAP name starts a one-on-one battle
// against the opponent of "mapctrl"; the screen draws itself in the
// composition, input comes from the dispatcher, and the result goes into
// V100 (1 won, 2 lost) when the battle ends and play goes on.
#pragma once

#include <string>

namespace qarn {

struct Engine;

// A mouse button pressed or released in mode 4 (bits: 1 left, 2 right).
void battlePress(Engine& e, int bits);
void battleRelease(Engine& e, int bits);
// The pointer moved in mode 4: the hovered button.
void battleMove(Engine& e);
// The wheel in mode 4: the battle has no use for it (consumed).
void battleWheel(Engine& e);
// Ends the battle: every battle picture released, the stage empty, play.
void closeBattle(Engine& e);

// MAP: start the battle with the named opponent.
void startBattle(Engine& e, const std::string& name);
// The frame of mode 4, drawn by the composition in place of the layers.
void battleFrame(Engine& e);
// Every battle graphic made again from its pixel image (start, and the
// rebuild of all graphics).
void remakeBattleGraphics(Engine& e);

// The state dump's "battle" entry (one line ending in ",\n").
void appendBattleState(std::string& out, const Engine& e);

// Start-up preparation of the battle.
void initBattle(Engine& e);

} // namespace qarn
