// Loading the settings before the platform starts, the ordered start-up
// sequence, and the new-game reset.
#pragma once

namespace qarn {

struct Engine;

// Reads "_CONFIG.QND" and the settings store. False when "_CONFIG.QND" is
// missing: the program then ends without a message.
bool loadSettings(Engine& engine);
// The start-up sequence; sets shell.quitRequested on a fatal problem.
void runStartup(Engine& engine);
// Empties the game state for a new game.
void newGameReset(Engine& engine);

} // namespace qarn
