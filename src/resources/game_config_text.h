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
#include <vector>

namespace qarn {

enum class ConfigFieldType { Text, U8, I8, I16, U16, Hex32 };

struct ConfigField {
    std::string key;
    size_t offset;
    ConfigFieldType type;
    size_t count;   // array elements, or the byte size of a text
};

// Every named field, in the order of the text form.
const std::vector<ConfigField>& configFields();

// The text form of a configuration file (shorter input reads as zero-padded).
std::string configToText(std::string_view bytes);
// The 4096 bytes described by a text; nullopt with `error` set ("line N: ...")
// on a bad line. Fields not given stay zero.
std::optional<std::string> configFromText(std::string_view text, std::string& error);

} // namespace qarn
