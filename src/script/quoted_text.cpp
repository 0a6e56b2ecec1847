/*
 * Converts Shift-JIS bytes to a quoted text and back. quoteSjisText chooses one form for the whole
 * text, and unquoteSjisText reads both forms with one loop, collecting plain bytes in a run that
 * is converted as a unit.
 */
#include "script/quoted_text.h"

#include <cstdio>

#include "platform/plain_text.h"
#include "platform/text_encoding.h"

namespace qarn {

std::string quoteSjisText(std::string_view sjis) {
    std::string utf8 = toUtf8(sjis);
    // The way back is the test for loss: if it fails or gives other bytes, the byte form is used.
    auto back = fromUtf8(utf8);
    bool clean = back && *back == sjis;
    for (unsigned char c : sjis)
        if (c < 0x20 || c == 0x7F) clean = false;
    std::string_view shown = clean ? std::string_view(utf8) : sjis;
    std::string out = "\"";
    for (unsigned char c : shown) {
        // This works on single bytes in both forms. In the byte form the character 83 5C becomes
        // \x83 followed by \\, which reads back as the same two bytes.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (!clean && (c < 0x20 || c >= 0x7F)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::optional<std::string> unquoteSjisText(std::string_view v) {
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
    v = v.substr(1, v.size() - 2);
    std::string sjis;
    std::string run; // UTF-8 waiting for conversion
    auto flush = [&]() {
        auto converted = fromUtf8(run);
        if (!converted) return false;
        sjis += *converted;
        run.clear();
        return true;
    };
    for (size_t i = 0; i < v.size(); ++i) {
        // The outer quotes are gone by now, so a bare quote here is bad syntax.
        if (v[i] == '"') return std::nullopt;
        if (v[i] != '\\') {
            run += v[i];
            continue;
        }
        if (++i >= v.size()) return std::nullopt;
        if (v[i] == 'x') {
            if (i + 2 >= v.size()) return std::nullopt;
            int h = hexDigitValue(v[i + 1]), l = hexDigitValue(v[i + 2]);
            // The pending run must be converted before the byte is appended, or the output would
            // change order.
            if (h < 0 || l < 0 || !flush()) return std::nullopt;
            sjis += static_cast<char>(h * 16 + l);
            i += 2;
        } else if (v[i] == '"' || v[i] == '\\') {
            run += v[i];
        } else {
            return std::nullopt;
        }
    }
    if (!flush()) return std::nullopt;
    return sjis;
}

} // namespace qarn
