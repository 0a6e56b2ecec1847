#include "qnd/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/text_encoding.h"

namespace qnd {
namespace {

// Length of the valid UTF-8 sequence at s[i] (no overlong forms, no
// surrogates), or 0.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
    const uint8_t c = b(0);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(k) & 0xC0) != 0x80) return 0;
    if (n == 2 && c < 0xC2) return 0;
    if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || c > 0xF4 || (c == 0xF4 && b(1) >= 0x90))) return 0;
    return n;
}

} // namespace

std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        size_t n = utf8Length(s, i);
        const bool control = c < 0x20 || c == 0x7F || (n == 2 && c == 0xC2 && static_cast<uint8_t>(s[i + 1]) < 0xA0);
        if (n == 0 || control) {
            const size_t bad = n == 0 ? 1 : n;
            for (size_t k = 0; k < bad; ++k) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<uint8_t>(s[i + k]));
                out += hex;
            }
            i += bad;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string printableSjis(std::string_view sjis) { return printable(qarn::toUtf8(sjis)); }

} // namespace qnd
