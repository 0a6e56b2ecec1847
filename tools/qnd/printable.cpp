/*
 * Walks text one UTF-8 sequence at a time, copying readable sequences whole and escaping the rest
 * byte by byte. Shift-JIS names are converted first, then take the same path.
 */
#include "qnd/printable.h"

#include <cstdint>
#include <cstdio>

#include "platform/text_encoding.h"
#include "script/compile_warnings.h"

namespace qnd {

std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        size_t n = qarn::utf8SequenceLength(s, i);
        // C1 controls are two bytes in UTF-8: C2 85 becomes \xC2\x85, while C2 A0 is copied.
        const bool control = c < 0x20 || c == 0x7F || (n == 2 && c == 0xC2 && static_cast<uint8_t>(s[i + 1]) < 0xA0);
        if (n == 0 || control) {
            // An invalid byte has length 0, so step by one or the loop would never end.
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
