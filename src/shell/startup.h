// Loading the settings before the platform starts, the ordered start-up
// sequence, and the new-game reset.
#pragma once

#include <string>

namespace qarn {

struct Engine;

// Reads "_CONFIG.QND" and the settings store. False when "_CONFIG.QND" is
// missing: the program then ends without a message.
bool loadSettings(Engine& engine);
// The start-up sequence; sets shell.quitRequested on a fatal problem.
void runStartup(Engine& engine);
// Developer mode (F5): mounts the game folder's archives again and starts
// over from the start script with them, as after start-up. False, with the
// running game unchanged, when the folder has no playable game now (`why`
// says what is wrong).
bool reloadGameFolder(Engine& engine, std::string* why = nullptr);
// Empties the game state for a new game.
void newGameReset(Engine& engine);

} // namespace qarn
