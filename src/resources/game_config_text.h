// A readable text form of "_CONFIG.QND" for the game maker's tool: one line
// "key = value" per field of the file layout, in file order. Texts are
// quoted UTF-8 (\" \\ and \xNN escapes), numbers decimal (text colours
// hexadecimal), arrays and rectangles comma-separated. Bytes that no field
// covers are written as "raw.OFFSET = hex bytes" runs when non-zero, so the
// text holds the whole file. "#" starts a comment line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "resources/game_config.h" // the fields: configFields()

namespace qarn {

// The text form of a configuration file (shorter input reads as zero-padded).
std::string configToText(std::string_view bytes);
// The 4096 bytes described by a text; nullopt with `error` set ("line N: ...")
// on a bad line. Fields not given stay zero.
std::optional<std::string> configFromText(std::string_view text, std::string& error);

} // namespace qarn
