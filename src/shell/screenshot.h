// F12: the presented game picture saved as a PNG file in the player's
// pictures folder, $XDG_PICTURES_DIR/qarn/ (the environment, else the
// user-dirs.dirs file of the configuration folder), falling back to
// ~/Pictures/qarn/. Files are named by game and local time and written
// atomically; an existing file is never replaced.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace qarn {

struct Engine;
struct LocalDateTime;

// The folder screenshots go to, from these environment values (HOME,
// XDG_PICTURES_DIR, XDG_CONFIG_HOME) and the user-dirs.dirs text of the
// configuration folder (nullopt when there is none). Empty when no absolute
// folder can be named.
std::string screenshotFolder(const std::map<std::string, std::string>& environment,
                             const std::optional<std::string>& userDirsText);
// The same from the process environment and the file system.
std::string screenshotFolder();

// "GAME-YYYYMMDD-HHMMSS" with the game's name made a safe file name
// (UTF-8 kept, ASCII other than letters, digits, "-", "_" and "." replaced
// by "_"; "qarn" when nothing is left).
std::string screenshotBaseName(const std::string& gameNameSjis, const LocalDateTime& time);

// Saves the last presented picture. False when it could not be written:
// then the player is told why (standard error and the notice line).
bool saveScreenshot(Engine& engine);

} // namespace qarn
