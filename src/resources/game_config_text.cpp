#include "resources/game_config_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/text_encoding.h"
#include "resources/bytes.h"
#include "resources/game_config.h"
#include "script/quoted_text.h"

namespace qarn {
namespace {

using T = ConfigFieldType;

void add(std::vector<ConfigField>& f, std::string key, size_t at, T type, size_t count = 1) {
    f.push_back({std::move(key), at, type, count});
}

void addRect(std::vector<ConfigField>& f, int number, size_t at) {
    add(f, "button_" + std::to_string(number), at, T::I16, 4);
}

std::vector<ConfigField> buildFields() {
    std::vector<ConfigField> f;
    add(f, "game_name", 0, T::Text, 64);
    add(f, "game_title", 64, T::Text, 64);
    add(f, "settings_key", 128, T::Text, 32);
    add(f, "settings_section", 160, T::Text, 32);
    for (int i = 0; i < 4; ++i)
        add(f, "player_name_" + std::to_string(i + 1), 192 + 16 * static_cast<size_t>(i), T::Text, 16);
    add(f, "music_rates", 384, T::U16, 32);
    add(f, "custom_width", 512, T::I16);
    add(f, "custom_height", 514, T::I16);
    add(f, "default_font", 516, T::U8);
    add(f, "prefer_meiryo", 517, T::U8);
    add(f, "base_font_size", 518, T::U8);
    add(f, "size_code", 520, T::U8);
    add(f, "text_option_522", 522, T::U8);
    add(f, "derive_columns_lines", 523, T::U8);
    add(f, "text_wait_mode", 524, T::U8);
    add(f, "name_option_525", 525, T::U8);
    add(f, "name_bracket_mode", 526, T::U8);
    add(f, "resize_policy", 527, T::U8);
    add(f, "normal_window", 528, T::I16, 12);
    add(f, "sprite_vertical_mode", 552, T::U8);
    add(f, "sprite_scale_percent", 553, T::U8);
    add(f, "sprite_base_line_percent", 554, T::U8);
    add(f, "face_align_x", 555, T::U8);
    add(f, "face_align_y", 556, T::U8);
    add(f, "face_base_x", 557, T::I8);
    add(f, "face_base_y", 558, T::I8);
    add(f, "face_text_indent", 559, T::U8);
    add(f, "full_window", 560, T::I16, 12);
    add(f, "message_value_584", 584, T::U8);
    add(f, "message_value_585", 585, T::U8);
    add(f, "sprite_vertical_offset", 586, T::I16);
    add(f, "click_mark_ping_pong", 588, T::U8);
    add(f, "click_mark_images", 589, T::U8);
    add(f, "click_mark_frames", 590, T::U8);
    add(f, "name_face_option", 591, T::U8);
    add(f, "name_plate", 592, T::I16, 8);
    add(f, "system_menu_option", 609, T::U8);
    add(f, "config_screen_option", 610, T::U8);
    add(f, "use_diamond", 612, T::U8);
    add(f, "config_layout", 613, T::U8);
    add(f, "window_parts_option", 614, T::U8);
    add(f, "text_option_615", 615, T::U8);
    add(f, "click_mark_x", 616, T::I16);
    add(f, "click_mark_y", 618, T::I16);
    add(f, "quick_button_option_622", 622, T::U8);
    add(f, "quick_button_option_623", 623, T::U8);
    add(f, "quick_buttons", 624, T::I16, 32);
    add(f, "sprite_group_layout_mode", 704, T::U8);
    add(f, "sprite_group_x", 706, T::I16, 15);
    addRect(f, 72, 736);
    addRect(f, 230, 744);
    for (int i = 0; i < 32; ++i) addRect(f, i, 760 + 8 * static_cast<size_t>(i));
    addRect(f, 71, 1016);
    for (int i = 0; i < 16; ++i) {
        size_t at = 1024 + 12 * static_cast<size_t>(i);
        add(f, "button_" + std::to_string(32 + i) + "_name", at, T::Text, 4);
        addRect(f, 32 + i, at + 4);
    }
    for (int g = 0; g < 4; ++g) {
        size_t at = 1216 + 34 * static_cast<size_t>(g);
        add(f, "game_option_" + std::to_string(g) + "_variable", at, T::U16);
        for (int k = 0; k < 4; ++k) addRect(f, 48 + 4 * g + k, at + 2 + 8 * static_cast<size_t>(k));
    }
    for (int i = 0; i < 7; ++i) addRect(f, 82 + i, 1352 + 8 * static_cast<size_t>(i));
    for (int i = 0; i < 7; ++i) addRect(f, 64 + i, 1408 + 8 * static_cast<size_t>(i));
    // The sound option is the low byte of button 275's x: it comes after the
    // rectangle so that it wins when both are given.
    addRect(f, 275, 1464);
    add(f, "sound_option", 1464, T::U8);
    add(f, "save_panel", 1472, T::I16, 8);
    add(f, "save_tabs", 1488, T::I16, 6);
    add(f, "save_option", 1500, T::U8);
    add(f, "save_thumbnail", 1504, T::I16, 4);
    add(f, "save_close_delete", 1512, T::I16, 8);
    const char* grid[] = {"save_columns", "save_rows", "save_pages", "save_auto_page",
                          "save_quick_page", "save_column_major", "save_summary_wrap",
                          "save_summary_pitch"};
    for (size_t i = 0; i < 8; ++i) add(f, grid[i], 1528 + i, T::U8);
    add(f, "default_opacity", 1544, T::U8);
    add(f, "old_volumes", 1545, T::U8, 5);
    add(f, "confirm_adjust", 1552, T::I16, 7);
    const std::pair<const char*, size_t> defaults[] = {
        {"default_screen_mode", 1568}, {"default_right_button", 1569},
        {"default_voice_continues", 1570}, {"default_read_text_colour", 1571},
        {"default_skip_after_choice", 1572}, {"default_wheel_backlog_screen", 1573},
        {"default_sound_global", 1574}, {"default_window_red", 1576},
        {"default_window_green", 1577}, {"default_window_blue", 1578},
        {"default_auto_speed", 1579}, {"default_text_speed", 1580}, {"default_skip_mode", 1581}};
    for (const auto& [key, at] : defaults) add(f, key, at, T::U8);
    add(f, "sound_values", 1584, T::U8, 16);
    for (int i = 0; i < 9; ++i) addRect(f, 73 + i, 1600 + 8 * static_cast<size_t>(i));
    add(f, "config_plus_minus", 1672, T::I16, 6);
    add(f, "save_buttons", 1696, T::I16, 24);
    add(f, "save_text_positions", 1744, T::I16, 6);
    add(f, "save_summary_font_size", 1758, T::U8);
    add(f, "save_date_font_size", 1759, T::U8);
    add(f, "latest_marker_x", 1760, T::I16);
    add(f, "latest_marker_y", 1762, T::I16);
    addRect(f, 228, 1776);
    addRect(f, 229, 1784);
    add(f, "backlog_layout", 1792, T::I16, 14);
    add(f, "backlog_option", 1820, T::U8);
    add(f, "text_colours", 1824, T::Hex32, 8);
    add(f, "key_locks", 1856, T::U8, 6);
    add(f, "choice_value_1872", 1872, T::I16);
    add(f, "choice_value_1874", 1874, T::I16);
    add(f, "choice_value_1876", 1876, T::U8);
    addRect(f, 231, 1888);
    addRect(f, 232, 1896);
    for (int i = 0; i < 4; ++i) addRect(f, 233 + i, 1904 + 8 * static_cast<size_t>(i));
    for (int i = 0; i < 3; ++i) addRect(f, 237 + i, 1936 + 8 * static_cast<size_t>(i));
    add(f, "voice_filter_volumes", 2016, T::U8, 32);
    return f;
}

size_t elementSize(T t) {
    switch (t) {
    case T::U8: case T::I8: return 1;
    case T::I16: case T::U16: return 2;
    case T::Hex32: return 4;
    default: return 1;
    }
}

size_t byteSize(const ConfigField& f) { return f.type == T::Text ? f.count : f.count * elementSize(f.type); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

std::vector<std::string> splitCommas(std::string_view v) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t c = v.find(',', start);
        out.push_back(trim(v.substr(start, c == std::string_view::npos ? v.npos : c - start)));
        if (c == std::string_view::npos) break;
        start = c + 1;
    }
    return out;
}

bool parseNumber(const std::string& s, T type, int64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long v = (type == T::Hex32) ? std::strtoll(s.c_str(), &end, 16) : std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || end == s.c_str()) return false;
    int64_t lo = 0, hi = 0;
    switch (type) {
    case T::U8: lo = 0, hi = 255; break;
    case T::I8: lo = -128, hi = 127; break;
    case T::I16: lo = -32768, hi = 32767; break;
    case T::U16: lo = 0, hi = 65535; break;
    case T::Hex32: lo = 0, hi = 0xFFFFFFFFll; break;
    default: return false;
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

} // namespace

const std::vector<ConfigField>& configFields() {
    static const std::vector<ConfigField> fields = buildFields();
    return fields;
}

std::string configToText(std::string_view input) {
    std::string bytes(kConfigFileSize, '\0');
    std::copy_n(input.begin(), std::min(input.size(), kConfigFileSize), bytes.begin());
    std::vector<bool> covered(kConfigFileSize, false);
    std::string out = "# _CONFIG.QND\n";
    for (const ConfigField& f : configFields()) {
        for (size_t i = 0; i < byteSize(f); ++i) covered[f.offset + i] = true;
        out += f.key + " = ";
        if (f.type == T::Text) {
            std::string_view t(bytes.data() + f.offset, f.count);
            out += quoteSjisText(t.substr(0, std::min(t.find('\0'), t.size())));
        } else {
            for (size_t i = 0; i < f.count; ++i) {
                size_t at = f.offset + i * elementSize(f.type);
                if (i) out += ", ";
                char buf[24];
                switch (f.type) {
                case T::U8: std::snprintf(buf, sizeof buf, "%u", readU8(bytes, at)); break;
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
    for (size_t i = 0; i < kConfigFileSize;) {
        if (covered[i] || bytes[i] == 0) {
            ++i;
            continue;
        }
        size_t j = i;
        std::string run;
        while (j < kConfigFileSize && !covered[j] && bytes[j] != 0 && j - i < 32) {
            char buf[4];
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
    std::map<std::string, const ConfigField*> byKey;
    for (const ConfigField& f : configFields()) byKey[f.key] = &f;
    std::string bytes(kConfigFileSize, '\0');
    // Lines are applied in field order (then raw runs), whatever their order
    // in the text, so overlapping fields always resolve the same way.
    std::map<const ConfigField*, std::pair<int, std::string>> values;
    std::vector<std::pair<size_t, std::string>> raws;
    std::vector<int> rawLines;
    size_t pos = 0;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected KEY = VALUE");
        std::string key = trim(std::string_view(line).substr(0, eq));
        std::string value = trim(std::string_view(line).substr(eq + 1));
        if (key.rfind("raw.", 0) == 0) {
            char* e = nullptr;
            unsigned long at = std::strtoul(key.c_str() + 4, &e, 10);
            if (*e != '\0' || e == key.c_str() + 4 || at >= kConfigFileSize) return fail("bad raw offset");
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
            if (sjis->size() > f.count)
                return fail(f.key + ": text longer than " + std::to_string(f.count) + " bytes");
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
            size_t at = f.offset + i * elementSize(f.type);
            uint32_t u = static_cast<uint32_t>(v);
            if (elementSize(f.type) == 1) writeU8(bytes, at, u);
            else if (elementSize(f.type) == 2) writeU16(bytes, at, u);
            else writeU32(bytes, at, u);
        }
    }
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
                int h = hexDigit(tok[i]), l = i + 1 < tok.size() ? hexDigit(tok[i + 1]) : -1;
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
