// Small Shift-JIS aware text operations shared by the source reader and the
// command compiler. Searches match only at character starts, so a trail
// byte (the 0x5C of "ソ", the 0x40 of "ァ") is never taken for an ASCII mark.
#pragma once

#include <string>
#include <string_view>

namespace qarn {

// Position of `what` in `text` at a character start, at or after `from`;
// npos when absent.
size_t findSjis(std::string_view text, std::string_view what, size_t from = 0);
inline bool containsSjis(std::string_view text, std::string_view what) {
    return findSjis(text, what) != std::string_view::npos;
}
// Start of the last character of a non-empty text.
size_t lastCharStart(std::string_view text);
// The text without every occurrence of the given single-byte character
// (blank, tab: never trail bytes).
std::string removeByte(std::string_view text, char c);
// Cut at the first ";;", and at the first "//" when the text holds no "://".
std::string cutLineComments(std::string_view text);

} // namespace qarn
