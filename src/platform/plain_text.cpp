/*
 * Reads numbers out of text byte by byte, moving one index forward. parseWholeNumber steps it over
 * white space, sign and prefix, lets readDigits carry it through the digits, and accepts only when
 * it lands on the end of the text.
 */
#include "platform/plain_text.h"

namespace qarn {
namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool isSpace(char c) { return isBlank(c) || c == '\n' || c == '\v' || c == '\f'; }

int digitValue(char c, unsigned base) {
    const int d = hexDigitValue(c);
    return d >= 0 && static_cast<unsigned>(d) < base ? d : -1;
}

} // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

DigitRun readDigits(std::string_view text, size_t& at, unsigned base) {
    DigitRun run;
    for (; at < text.size(); ++at) {
        const int d = digitValue(text[at], base);
        if (d < 0) break;
        const uint64_t next = run.value * base + static_cast<uint64_t>(d);
        // Tested by division, before the product could wrap. In base 10, 1844674407370955161
        // followed by 5 just fits, while a 6 lowers the bound to ...160 and sets the flag, which
        // later digits never clear.
        if (run.value > (UINT64_MAX - static_cast<uint64_t>(d)) / base) run.overflow = true;
        run.value = next;
        ++run.count;
    }
    return run;
}

std::optional<int64_t> parseWholeNumber(std::string_view text, unsigned base, int64_t lo, int64_t hi) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const std::string_view prefix = text.substr(i, 2);
    // The prefix is skipped only when a digit follows, so a bare "0x" reads as 0 with "x" left
    // over and is refused.
    if (base == 16 && (prefix == "0x" || prefix == "0X") && i + 2 < text.size() &&
        digitValue(text[i + 2], 16) >= 0)
        i += 2;
    const DigitRun run = readDigits(text, i, base);
    if (run.count == 0 || i != text.size() || run.overflow) return std::nullopt;
    constexpr uint64_t kLimit = uint64_t(1) << 63;
    if (run.value > (negative ? kLimit : kLimit - 1)) return std::nullopt;
    // Negating while unsigned keeps the magnitude 2^63, the lowest int64_t, from overflowing.
    const int64_t v = negative ? static_cast<int64_t>(0 - run.value) : static_cast<int64_t>(run.value);
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

} // namespace qarn
