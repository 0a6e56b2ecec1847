// Small readers of plain text shared by every parser of the engine and the
// tool: the blanks around a piece of text, runs of digits and whole numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qarn {

// `text` without the blanks (space, tab, carriage return) at both ends.
std::string_view trimBlanks(std::string_view text);

// The value of a hexadecimal digit in either case, -1 for any other byte.
int hexDigitValue(char c);

// A run of digits read by readDigits. `value` wraps modulo 2^64 (so its low
// 32 bits are the number modulo 2^32); `overflow` tells that it wrapped.
struct DigitRun {
    uint64_t value = 0;
    size_t count = 0;
    bool overflow = false;
};

// Reads the digits of `base` (10 or 16; hexadecimal in either case) that
// stand at text[at], and moves `at` past them.
DigitRun readDigits(std::string_view text, size_t& at, unsigned base);

// The whole of `text` as one number: leading white space, an optional sign,
// then digits of `base` (10 or 16; hexadecimal may begin with "0x"). Nothing
// may follow. nullopt for any other text or a number outside [lo, hi].
std::optional<int64_t> parseWholeNumber(std::string_view text, unsigned base, int64_t lo, int64_t hi);

// As above, storing into `out`; false (and `out` unchanged) on failure.
template <typename Int>
bool parseWholeNumber(std::string_view text, unsigned base, int64_t lo, int64_t hi, Int& out) {
    const std::optional<int64_t> v = parseWholeNumber(text, base, lo, hi);
    if (v) out = static_cast<Int>(*v);
    return v.has_value();
}

} // namespace qarn
