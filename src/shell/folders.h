// The folders the engine works with, fixed at start-up: the game folder (all
// data is read through its resolver), the save folder, the private
// temporary folder and the optical-drive folder.
#pragma once

#include <filesystem>
#include <string>

#include "platform/game_folder.h"

namespace qarn {

struct GameFolders {
    GameFolder game;
    std::filesystem::path save;
    std::filesystem::path temp;   // private, mode 0700; empty until made
    std::string cdDir;            // file-system path (UTF-8); empty: none
};

} // namespace qarn
