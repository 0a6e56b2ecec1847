/*
 * Cuts one field at a time out of a separated line, reads integers from such fields, and keeps a
 * running CRC. Every lookup scans the line again from its start, so no state is kept between
 * calls. The getters differ only in how they report a missing field.
 */
#include "shell/fields.h"

#include <array>

#include "platform/plain_text.h"

namespace qarn {
namespace {

constexpr bool isSeparator(char c) { return c == ',' || c == ':'; }
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view stripLeadingBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

// Finds field n. Returns false when the line ends before the field begins
// (fewer than n separators).
bool locateField(std::string_view line, int n, std::string_view& field) {
    size_t i = 0;
    while (n > 0) {
        while (i < line.size() && !isSeparator(line[i])) ++i;
        // "a," has an empty field 1, because its separator was found, but no field 2.
        if (i >= line.size()) return false;
        ++i;
        --n;
    }
    size_t end = i;
    while (end < line.size() && !isSeparator(line[end])) ++end;
    field = line.substr(i, end - i);
    return true;
}

constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Eight shifts, lowest bit first, give the effect of one whole byte, so crcUpdate needs a
        // single lookup per byte.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

} // namespace

std::string getField(std::string_view text, int n) {
    if (text.empty() || n < 0) return {};
    std::string_view field;
    if (!locateField(stripLeadingBlanks(text), n, field)) return {};
    return std::string(field);
}

std::string getFieldOrEnd(std::string_view text, int n) {
    if (text.empty() || n < 0) return "_EOL_";
    std::string_view line = stripLeadingBlanks(text);
    // Blanks only count as an empty line, not a missing field, whatever n is.
    if (line.empty()) return {};
    std::string_view field;
    if (!locateField(line, n, field)) return "_EOL_";
    return std::string(field);
}

int32_t getIntField(std::string_view text, int n) {
    if (text.empty()) return 0;
    return parseInt(getField(text, n));
}

int32_t parseInt(std::string_view text) {
    std::string_view s = stripLeadingBlanks(text);
    if (s.empty()) return 0;
    size_t i = 0;
    // The sign is read before the "$": "-$10" gives -16.
    const bool negative = s[i] == '-';
    if (negative) ++i;
    const bool hex = i < s.size() && s[i] == '$';
    if (hex) ++i;
    // Wraps like 32-bit arithmetic.
    const uint32_t value = static_cast<uint32_t>(readDigits(s, i, hex ? 16 : 10).value);
    // Negating as unsigned avoids signed overflow: "-2147483648" comes out exactly.
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// Passing the result back in as crc continues over the next block; a length of 0 returns crc
// unchanged.
uint32_t crcUpdate(const uint8_t* bytes, size_t length, uint32_t crc) {
    for (size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace qarn
