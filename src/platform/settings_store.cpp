#include "platform/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/plain_text.h"
#include "platform/text_encoding.h"

namespace qarn {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Control characters would break the line syntax of the file; they are
// replaced in every name, both when storing and when looking up, so that a
// name always finds what was stored under it.
std::string cleanName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return out;
}

// Reads a quoted text starting at s[i] == '"'; handles \\ and \" escapes.
// Returns the position after the closing quote, or npos when unterminated.
size_t readQuoted(std::string_view s, size_t i, std::string& out) {
    if (i >= s.size() || s[i] != '"') return std::string_view::npos;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            char e = s[++i];
            out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else if (c == '"') {
            return i + 1;
        } else {
            out += c;
        }
    }
    return std::string_view::npos;
}

std::string quote(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out + "\"";
}

// Exactly the one to eight hex digits of a "dword:" value.
std::optional<uint32_t> parseHex32(std::string_view s) {
    size_t end = 0;
    const DigitRun run = readDigits(s, end, 16);
    if (run.count == 0 || end != s.size() || s.size() > 8) return std::nullopt;
    return static_cast<uint32_t>(run.value);
}

} // namespace

bool SettingsFile::CaseLess::operator()(const std::string& a, const std::string& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

std::string SettingsFile::defaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/qarn/settings.reg";
}

bool SettingsFile::load(const std::string& path) {
    path_ = path;
    sections_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    parse(text.str());
    return true;
}

void SettingsFile::parse(std::string_view text) {
    std::string section;
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(trimBlanks(text.substr(pos, end - pos)));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            inSection = false;
            if (line.back() != ']' || line.size() < 3) continue;
            auto name = fromUtf8(std::string_view(line).substr(1, line.size() - 2));
            if (!name) continue;
            section = cleanName(*name);
            inSection = true;
            continue;
        }
        if (!inSection || line[0] != '"') continue;
        std::string nameUtf8;
        size_t i = readQuoted(line, 0, nameUtf8);
        if (i == std::string_view::npos || i >= line.size() || line[i] != '=') continue;
        auto name = fromUtf8(nameUtf8);
        if (!name || name->empty()) continue;
        std::string_view rest = std::string_view(line).substr(i + 1);
        if (rest.substr(0, 6) == "dword:") {
            auto v = parseHex32(rest.substr(6));
            if (v) sections_[section][cleanName(*name)] = *v;
        } else if (!rest.empty() && rest[0] == '"') {
            std::string valueUtf8;
            size_t j = readQuoted(rest, 0, valueUtf8);
            if (j != rest.size()) continue; // unterminated or trailing junk
            auto value = fromUtf8(valueUtf8);
            if (value) sections_[section][cleanName(*name)] = *value;
        }
        // Other value types (hex:, qword:...) are not used by the engine.
    }
}

std::string SettingsFile::serialize() const {
    std::string out(kHeader);
    out += "\n";
    for (const auto& [section, values] : sections_) {
        out += "\n[" + toUtf8(section) + "]\n";
        for (const auto& [name, value] : values) {
            out += quote(toUtf8(name)) + "=";
            if (const uint32_t* d = std::get_if<uint32_t>(&value)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", *d);
                out += buf;
            } else {
                out += quote(toUtf8(std::get<std::string>(value)));
            }
            out += "\n";
        }
    }
    return out;
}

bool SettingsFile::save() const { return saveTo(path_); }

bool SettingsFile::saveTo(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    return writeFileAtomically(path, serialize());
}

const SettingsFile::Value* SettingsFile::find(std::string_view section,
                                              std::string_view name) const {
    auto s = sections_.find(cleanName(section));
    if (s == sections_.end()) return nullptr;
    auto v = s->second.find(cleanName(name));
    return v == s->second.end() ? nullptr : &v->second;
}

std::optional<int32_t> SettingsFile::dword(std::string_view section, std::string_view name) const {
    const Value* v = find(section, name);
    if (!v) return std::nullopt;
    if (const uint32_t* d = std::get_if<uint32_t>(v)) return static_cast<int32_t>(*d);
    return std::nullopt;
}

std::optional<std::string> SettingsFile::text(std::string_view section,
                                              std::string_view name) const {
    const Value* v = find(section, name);
    if (!v) return std::nullopt;
    if (const std::string* t = std::get_if<std::string>(v)) return *t;
    return std::nullopt;
}

void SettingsFile::setDword(std::string_view section, std::string_view name, int32_t value) {
    sections_[cleanName(section)][cleanName(name)] = static_cast<uint32_t>(value);
}

void SettingsFile::setText(std::string_view section, std::string_view name,
                           std::string_view sjis) {
    sections_[cleanName(section)][cleanName(name)] = std::string(sjis);
}

} // namespace qarn
