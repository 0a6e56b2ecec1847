/*
 * Converts the fixed 4096-byte configuration image to editable lines and back, both directions
 * driven by the table from configFields(). Writing goes field by field, marks the bytes each field
 * covers, then dumps uncovered non-zero bytes as hex runs. Reading takes two passes: the lines are
 * first collected and checked for form, then their values are encoded into a zeroed buffer, fields
 * in table order and raw runs last. Each stored value keeps its line number so that errors of the
 * second pass still name the right line.
 */
#include "resources/game_config_text.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/plain_text.h"
#include "platform/text_encoding.h"
#include "resources/bytes.h"
#include "resources/game_config.h"
#include "script/quoted_text.h"

namespace qarn {
namespace {

using T = ConfigFieldType;

size_t elementSize(T t) {
    switch (t) {
    case T::U8: case T::I8: return 1;
    case T::I16: case T::U16: return 2;
    case T::Hex32: return 4;
    default: return 1;
    }
}

// For Text the count already is a byte size; for the others it counts elements, so twelve I16
// values take 24 bytes.
size_t byteSize(const ConfigField& f) { return f.type == T::Text ? f.count : f.count * elementSize(f.type); }

// Empty pieces are kept: "1,,2" gives three items and an empty value gives one empty item, so a
// missing number shows up in the caller's count or number check.
std::vector<std::string> splitCommas(std::string_view v) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t c = v.find(',', start);
        out.emplace_back(trimBlanks(v.substr(start, c == std::string_view::npos ? v.npos : c - start)));
        if (c == std::string_view::npos) break;
        start = c + 1;
    }
    return out;
}

// The 64-bit result holds both a negative I16 and a Hex32 up to 0xFFFFFFFF. Text has no numeric
// form and is refused.
bool parseNumber(const std::string& s, T type, int64_t& out) {
    int64_t lo = 0, hi = 0;
    switch (type) {
    case T::U8: lo = 0, hi = 255; break;
    case T::I8: lo = -128, hi = 127; break;
    case T::I16: lo = -32768, hi = 32767; break;
    case T::U16: lo = 0, hi = 65535; break;
    case T::Hex32: lo = 0, hi = 0xFFFFFFFFll; break;
    default: return false;
    }
    return parseWholeNumber(s, type == T::Hex32 ? 16 : 10, lo, hi, out);
}

// Fields the engine can use only within a narrower range than their type
// holds; the error says why.
std::string rangeError(const ConfigField& f, int64_t v) {
    // The U8 type alone would let 255 through; here 48 passes and 49 is refused.
    if (f.key == "base_font_size" && v > kMaxFontSize)
        return f.key + ": " + std::to_string(v) + " is larger than " + std::to_string(kMaxFontSize) +
               ", the largest font size in pixels that a message window can use on the smallest screen (640 x 480)";
    return {};
}

} // namespace

std::string configToText(std::string_view input) {
    // Working on a full-size zeroed copy lets the field reads below go without a length check;
    // input beyond 4096 bytes is ignored.
    std::string bytes(kConfigFileSize, '\0');
    std::copy_n(input.begin(), std::min(input.size(), kConfigFileSize), bytes.begin());
    std::vector<bool> covered(kConfigFileSize, false);
    std::string out = "# _CONFIG.QND\n";
    for (const ConfigField& f : configFields()) {
        for (size_t i = 0; i < byteSize(f); ++i) covered[f.offset + i] = true;
        out += f.key + " = ";
        if (f.type == T::Text) {
            std::string_view t(bytes.data() + f.offset, f.count);
            // A text that fills its field has no NUL; find then gives npos, which min brings down
            // to the field size.
            out += quoteSjisText(t.substr(0, std::min(t.find('\0'), t.size())));
        } else {
            for (size_t i = 0; i < f.count; ++i) {
                size_t at = f.offset + i * elementSize(f.type);
                if (i) out += ", ";
                char buf[24];
                switch (f.type) {
                case T::U8: std::snprintf(buf, sizeof buf, "%u", readU8(bytes, at)); break;
                // The cast restores the sign: byte 0xFF prints as -1.
                case T::I8: std::snprintf(buf, sizeof buf, "%d", static_cast<int8_t>(readU8(bytes, at))); break;
                case T::I16: std::snprintf(buf, sizeof buf, "%d", readI16(bytes, at)); break;
                case T::U16: std::snprintf(buf, sizeof buf, "%u", readU16(bytes, at)); break;
                default: std::snprintf(buf, sizeof buf, "%08x", readU32(bytes, at)); break;
                }
                out += buf;
            }
        }
        out += "\n";
    }
    // A run ends at a covered byte, at a zero byte or after 32 bytes. Uncovered bytes 05 07 00 09
    // from offset 3000 would give "raw.3000 = 05 07" and "raw.3003 = 09"; the zero needs no line
    // because reading starts from zeros.
    for (size_t i = 0; i < kConfigFileSize;) {
        if (covered[i] || bytes[i] == 0) {
            ++i;
            continue;
        }
        size_t j = i;
        std::string run;
        while (j < kConfigFileSize && !covered[j] && bytes[j] != 0 && j - i < 32) {
            char buf[4];
            // Four chars just hold a blank, two digits and the NUL. Without the unsigned cast a
            // byte above 0x7F could be sign-extended and print more than two digits.
            std::snprintf(buf, sizeof buf, "%s%02x", j == i ? "" : " ", static_cast<unsigned char>(bytes[j]));
            run += buf;
            ++j;
        }
        out += "raw." + std::to_string(i) + " = " + run + "\n";
        i = j;
    }
    return out;
}

std::optional<std::string> configFromText(std::string_view text, std::string& error) {
    // Field addresses serve as identity here and in the second pass, which relies on
    // configFields() returning the same vector each time.
    std::map<std::string, const ConfigField*> byKey;
    for (const ConfigField& f : configFields()) byKey[f.key] = &f;
    std::string bytes(kConfigFileSize, '\0');
    // Lines are applied in field order (then raw runs), whatever their order
    // in the text, so overlapping fields always resolve the same way.
    std::map<const ConfigField*, std::pair<int, std::string>> values;
    std::vector<std::pair<size_t, std::string>> raws;
    // Runs parallel to raws: entry r is the line number of raws[r].
    std::vector<int> rawLines;
    size_t pos = 0;
    int lineNo = 0;
    // Reads lineNo at the time of the call, so the second pass must set lineNo to the stored line
    // before it can fail.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    // The last line needs no newline: for "a=1", end becomes 3 and pos 4, which ends the loop. A
    // final newline only adds an empty line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(trimBlanks(text.substr(pos, end - pos)));
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits, so a quoted text may contain more of them.
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected KEY = VALUE");
        std::string key(trimBlanks(std::string_view(line).substr(0, eq)));
        std::string value(trimBlanks(std::string_view(line).substr(eq + 1)));
        if (key.rfind("raw.", 0) == 0) {
            size_t at = 0;
            if (!parseWholeNumber(std::string_view(key).substr(4), 10, 0, kConfigFileSize - 1, at))
                return fail("bad raw offset");
            raws.emplace_back(at, value);
            rawLines.push_back(lineNo);
            continue;
        }
        auto it = byKey.find(key);
        if (it == byKey.end()) return fail("unknown key '" + key + "'");
        if (values.count(it->second)) return fail("key '" + key + "' given twice");
        values[it->second] = {lineNo, value};
    }
    for (const ConfigField& f : configFields()) {
        auto it = values.find(&f);
        if (it == values.end()) continue;
        lineNo = it->second.first;
        const std::string& value = it->second.second;
        if (f.type == T::Text) {
            auto sjis = unquoteSjisText(value);
            if (!sjis)
                return fail(f.key + ": expected a quoted text that Shift-JIS can hold");
            // Exactly count bytes is allowed; the field then has no NUL, which configToText
            // handles.
            if (sjis->size() > f.count)
                return fail(f.key + ": text longer than " + std::to_string(f.count) + " bytes");
            // An overlapping field earlier in the table may have written here, so the whole field
            // is cleared before a shorter text goes in.
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(f.offset), f.count, '\0');
            std::copy(sjis->begin(), sjis->end(), bytes.begin() + static_cast<std::ptrdiff_t>(f.offset));
            continue;
        }
        std::vector<std::string> items = splitCommas(value);
        if (items.size() != f.count)
            return fail(f.key + ": expected " + std::to_string(f.count) + " values");
        for (size_t i = 0; i < f.count; ++i) {
            int64_t v;
            if (!parseNumber(items[i], f.type, v)) return fail(f.key + ": bad value '" + items[i] + "'");
            if (std::string why = rangeError(f, v); !why.empty()) return fail(why);
            size_t at = f.offset + i * elementSize(f.type);
            // The conversion keeps the two's complement bits: -2 becomes 0xFFFFFFFE, whose low 16
            // bits 0xFFFE are its I16 form.
            uint32_t u = static_cast<uint32_t>(v);
            if (elementSize(f.type) == 1) writeU8(bytes, at, u);
            else if (elementSize(f.type) == 2) writeU16(bytes, at, u);
            else writeU32(bytes, at, u);
        }
    }
    // Applied after the fields, so a raw run overwrites field bytes it touches, and a later run
    // overwrites an earlier one.
    for (size_t r = 0; r < raws.size(); ++r) {
        const auto& [at, value] = raws[r];
        lineNo = rawLines[r];
        size_t p = at;
        for (const std::string& tok : splitCommas(value)) {
            size_t i = 0;
            while (i < tok.size()) {
                if (tok[i] == ' ') {
                    ++i;
                    continue;
                }
                // Digits are taken in pairs, with blanks or commas optional between bytes: "0a0b"
                // is two bytes, while a lone "5" leaves l at -1 and fails.
                int h = hexDigitValue(tok[i]), l = i + 1 < tok.size() ? hexDigitValue(tok[i + 1]) : -1;
                if (h < 0 || l < 0) return fail("raw." + std::to_string(at) + ": bad hex byte");
                if (p >= kConfigFileSize) return fail("raw." + std::to_string(at) + ": past the end");
                bytes[p++] = static_cast<char>(h * 16 + l);
                i += 2;
            }
        }
    }
    return bytes;
}

} // namespace qarn
