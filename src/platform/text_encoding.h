// Text encodings at the platform edge and the Shift-JIS helpers.
//
// Inside the engine every text is Shift-JIS (CP932) bytes held in
// std::string. Conversion to and from UTF-8 happens only where text leaves
// or enters the engine: file names, the window title, fonts, message boxes,
// text input and state dumps. The built-in Simplified Chinese menu texts are
// GBK and convert through the same functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qarn {

enum class Codepage { Cp932, Gbk };

// Lead bytes of a double-byte Shift-JIS character: 0x81-0x9F and 0xE0-0xFC.
constexpr bool isSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Upper-cases ASCII letters only; trail bytes of double-byte characters are
// never changed.
std::string sjisUpper(std::string_view text);

// Length in bytes of the character starting at text[i] (1 or 2; 1 at the
// end of the text when a lead byte has no trail byte).
size_t sjisCharLength(std::string_view text, size_t i);

// Converts bytes of the given code page to UTF-8. Invalid sequences become
// U+FFFD so that the result is always valid UTF-8.
std::string toUtf8(std::string_view bytes, Codepage from = Codepage::Cp932);

// Converts UTF-8 to the code page; nullopt when a character cannot be held
// (or the input is not valid UTF-8).
std::optional<std::string> fromUtf8(std::string_view utf8, Codepage to = Codepage::Cp932);

// Shift-JIS bytes of a UTF-8 text literal in the engine's own source (the
// messages and labels it writes). A literal CP932 cannot hold is kept as
// written.
std::string sjisLiteral(const char* utf8);

// Byte offset of the first UTF-8 character that the code page cannot hold,
// or npos when the whole text converts.
size_t firstUnconvertible(std::string_view utf8, Codepage to = Codepage::Cp932);

} // namespace qarn
