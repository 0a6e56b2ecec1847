// Shift-JIS texts in the readable forms the tools write (the listing of
// compiled scripts, the text form of the configuration): a quoted UTF-8
// text, with \" and \\ for the quote and the backslash. A text that does
// not convert to UTF-8 and back unchanged, or holds a control byte, is
// written byte for byte instead, every byte outside 0x20-0x7E as \xNN.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qarn {

std::string quoteSjisText(std::string_view sjis);

// The Shift-JIS bytes of a quoted text: UTF-8 runs are converted, each
// \xNN is one byte; nullopt on bad syntax or UTF-8 that Shift-JIS cannot
// hold.
std::optional<std::string> unquoteSjisText(std::string_view quoted);

} // namespace qarn
