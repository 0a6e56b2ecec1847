// Text for the terminal: names from archives and paths from the command
// line may hold control characters (a planted escape sequence would drive
// the terminal); they are shown escaped.
#pragma once

#include <string>
#include <string_view>

namespace qnd {

// UTF-8 text with every control character (C0, DEL, C1) and every byte
// that is not part of valid UTF-8 written as \xNN.
std::string printable(std::string_view utf8);

// A Shift-JIS name (an entry name, a script name) as printable UTF-8.
std::string printableSjis(std::string_view sjis);

// A path as printable text.
inline std::string printable(const std::string& path) { return printable(std::string_view(path)); }
inline std::string printable(const char* text) { return printable(std::string_view(text)); }

} // namespace qnd
