// Developer mode (--dev, or the settings store's developer value "QN_DEV"):
// the script errors that play otherwise discards are printed to standard
// error with script name and line, and shown in the window's notice line;
// F5 reloads the game folder.
#pragma once

#include <string>

namespace qarn {

struct Engine;
struct ScriptError;

// The line printed for one report, UTF-8: "qarn: NAME(LINE): MESSAGE" in the
// format of its kind, the line counted from 1. It holds only what the report holds (the script's
// name, line and message); control characters are dropped and a long
// message is cut to kMaxDevLineBytes at a character boundary.
constexpr size_t kMaxDevLineBytes = 400;
std::string devErrorLine(const ScriptError& error);

// Installs the reporting when developer mode is on.
void startDevReports(Engine& engine);

// F5: reloads the game folder and tells the game maker how it went.
void devReload(Engine& engine);

} // namespace qarn
