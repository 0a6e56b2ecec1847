// Rules of message text (Shift-JIS bytes): characters that may not begin a
// line, the opening brackets of the indent rule, bracketed inline tags, the
// automatic line breaking, the player-name substitution and the text a
// finished message leaves in the backlog. Nothing here touches the engine,
// so every rule can be tried on any bytes.
//
// A line break inside message text is the two characters "\n" (or "\N"):
// a backslash and the letter.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

// The code of the character at i (one byte below 256, else lead x 256 +
// trail) and its length in bytes. A lead byte without a trail byte (the
// last byte of the text) is a one-byte character of that byte value.
uint32_t sjisCodeAt(std::string_view text, size_t i, size_t& length);

// Characters that may not begin a line: closing punctuation and brackets,
// the prolonged sound mark, dashes, the iteration mark and the small kana.
bool mayBeginLine(uint32_t code);
// The opening brackets that keep their place at column 0 under the indent
// setting: "（", "「", "『", "【".
bool keepsIndentColumn(uint32_t code);

// The end of the tag opened by the "[" at `open`: the index of the next "]"
// that is not the trail byte of a double-byte character, or npos when the
// tag is not terminated.
size_t tagEnd(std::string_view text, size_t open);
// Whether a "\n" or "\N" marker starts at i.
bool lineBreakAt(std::string_view text, size_t i);

// The automatic line breaking: a width counter (2 with the indent setting,
// else 0) adds 2 for a double-byte character, 1 for a single-byte one and
// nothing for a tag; when it passes `width` (2C half-width units) at a
// character that may begin a line, "\n" goes before it, otherwise before the
// nearest earlier double-byte character that may begin a line (after the
// last break). The counter restarts after every break, inserted or written.
std::string insertLineBreaks(std::string_view line, int width, bool indent);

// Every "＄０" … "＄３" and then every "$0" … "$3" replaced by the player
// names 1 to 4.
std::string substitutePlayerNames(std::string_view text, const std::array<std::string, 4>& names);

// A finished message as the backlog keeps it: its lines joined by line
// breaks; every tag beginning exactly with "[cv " removed and its voice
// name appended to `voices` (comma-separated); doubled line breaks reduced;
// the "\n" and "\N" markers and every other tag removed.
std::string backlogText(const std::vector<std::string>& lines, std::string& voices);

} // namespace qarn
