// The game folder of a run: the one named, the current folder, or, when
// neither holds a game, the demo game that an install put beside the
// programs.
#pragma once

#include <filesystem>
#include <string>

#include "platform/game_folder.h"

namespace qarn {

// Points `folder` at `dir`, or at its game subfolder "ヴォルネルSE7" when
// that exists (the first step of loading the settings).
void openGameRoot(GameFolder& folder, const std::filesystem::path& dir);

// Whether `dir` holds a game: "_CONFIG.QND" in it or in its game subfolder.
bool folderHoldsGame(const std::filesystem::path& dir);

// The installed demo game: share/qarn/demo beside the running program's
// folder (an installed tree that was moved), else the configured install
// path; "" when neither holds a game.
std::string installedDemoFolder();

} // namespace qarn
