// Field splitting of definition lines and script operands, and the running
// checksum of the save files.
//
// Fields are separated by "," or ":" (both count the same). Only the blanks
// (space, tab) at the very start of the whole line are removed; blanks inside
// or at the end of a field stay part of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qarn {

// Field n (0-based); the empty text when the line has no such field.
std::string getField(std::string_view text, int n);
// As getField, but an empty text or a line that ends before field n begins
// yields "_EOL_"; a text of blanks only yields the empty text.
std::string getFieldOrEnd(std::string_view text, int n);
// Field n through parseInt; 0 when missing.
int32_t getIntField(std::string_view text, int n);
// Decimal, or hexadecimal after "$"; a leading "-" (before any "$") negates.
// Digits are read up to the first other character; other text gives 0.
int32_t parseInt(std::string_view text);
// Table-driven reflected CRC-32 (polynomial 0xEDB88320) over a block, with no
// inversion: the caller picks the start value and any final step.
uint32_t crcUpdate(const uint8_t* bytes, size_t length, uint32_t crc);

} // namespace qarn
