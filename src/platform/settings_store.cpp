/*
 * Keeps a settings file as its raw lines plus an index from section and value names to the line
 * that holds each value. Loading splits the text into lines and indexes them; lookups use the
 * index alone, and writing joins the lines again, so text the index could not read still comes
 * back out. A change edits the lines first and then brings the index into step, since its line
 * numbers go stale once a line is inserted or erased.
 */
#include "platform/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/file_read.h"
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
    // The cast matters where char is signed: bytes from 0x80 up would otherwise count as below
    // 0x20 and be replaced. The replaced codes do not occur as the second byte of a Shift-JIS
    // character, so none is split.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return out;
}

std::string trim(std::string_view s) { return std::string(trimBlanks(s)); }

// Reads a quoted text starting at s[i] == '"'; handles \\ and \" escapes.
// Returns the position after the closing quote, or npos when unterminated.
size_t readQuoted(std::string_view s, size_t i, std::string& out) {
    if (i >= s.size() || s[i] != '"') return std::string_view::npos;
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            // Besides the line feed and carriage return escapes, the backslash is dropped and the
            // character after it kept. A backslash that is the last byte of the input is taken
            // literally below, and the text then counts as unterminated.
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

// Inverse of readQuoted. Line breaks become escapes, because a raw one would split the entry over
// two lines at the next parse.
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

// A line ending in a backslash goes on in the next indented line (long hex
// values).
bool continues(std::string_view line, std::string_view next) {
    std::string t = trim(line.substr(0, line.size() - (line.ends_with('\n') ? 1 : 0)));
    // Asking for indentation keeps a line that merely ends in a backslash from swallowing an entry
    // or header that starts in the first column.
    return !t.empty() && t.back() == '\\' && !next.empty() && (next[0] == ' ' || next[0] == '\t');
}

} // namespace

// Compares as unsigned bytes, so the order does not depend on the signedness of char, and sorts a
// prefix before the longer name. Names equal under folding are one map key: "Font" and "FONT"
// reach the same entry.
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
    // A relative XDG_CONFIG_HOME is ignored like an unset one. Without HOME as well, the path is
    // relative to the current directory.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/qarn/settings.reg";
}

bool SettingsFile::load(const std::string& path, std::string* error) {
    // The path is kept and the old content dropped before reading, so after a failed load the
    // store is empty but save still has its target.
    path_ = path;
    lines_.clear();
    sections_.clear();
    FileReadError why;
    auto text = readRegularFile(path, kMaxSettingsFileSize, PastCap::Refuse, &why);
    if (!text) {
        if (error) *error = why.missing ? std::string() : why.message;
        return false;
    }
    parse(*text);
    return true;
}

void SettingsFile::parse(std::string_view text) {
    lines_.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines_.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    index();
}

// Rebuilds the index in one pass. A section header seen again adds to the same Section and moves
// its end to the later block; a repeated name overwrites its entry, so the last line wins.
void SettingsFile::index() {
    sections_.clear();
    Section* section = nullptr;
    for (size_t n = 0; n < lines_.size(); ++n) {
        const std::string& raw = lines_[n];
        std::string line = trim(std::string_view(raw).substr(0, raw.size() - (raw.ends_with('\n') ? 1 : 0)));
        const bool continuation = n > 0 && continues(lines_[n - 1], raw);
        // Without this, a new value could be inserted in the middle of a long hex value.
        if (continuation && section) section->end = n + 1;
        if (continuation || line.empty()) continue;
        // A comment may as well belong to what follows it: new values go
        // before it.
        if (line[0] == ';') continue;
        if (line[0] == '[') {
            // Cleared before the header is checked, so entries below an unreadable header are
            // skipped instead of landing in the section above.
            section = nullptr;
            if (line.size() < 2 || line.back() != ']') continue;
            auto name = fromUtf8(std::string_view(line).substr(1, line.size() - 2));
            if (!name) continue;
            section = &sections_[cleanName(*name)];
            section->end = n + 1;
            continue;
        }
        if (!section) continue;
        section->end = n + 1;
        if (line[0] != '"') continue;
        std::string nameUtf8;
        size_t i = readQuoted(line, 0, nameUtf8);
        if (i == std::string_view::npos || i >= line.size() || line[i] != '=') continue;
        auto name = fromUtf8(nameUtf8);
        if (!name) continue;
        // Recorded even when its value cannot be read: lookups then miss it, but set still finds
        // the line and replaces it in place.
        Entry entry;
        entry.line = n;
        // Measured on the raw line, so indentation counts: for "A"=dword:1 indented by two blanks,
        // the quoted name ends at 3 in the trimmed line and the prefix is 2 + 3 + 1 = 6 bytes.
        entry.prefix = raw.find_first_not_of(" \t\r") + i + 1;
        std::string_view rest = std::string_view(line).substr(i + 1);
        if (rest.substr(0, 6) == "dword:") {
            if (auto v = parseHex32(rest.substr(6))) entry.value = *v;
        } else if (!rest.empty() && rest[0] == '"') {
            std::string valueUtf8;
            size_t j = readQuoted(rest, 0, valueUtf8);
            if (j == rest.size()) // not unterminated, no trailing junk
                if (auto value = fromUtf8(valueUtf8)) entry.value = *value;
        }
        // Other value types (hex:, qword:...) are kept but not read.
        section->values[cleanName(*name)] = entry;
    }
}

std::string SettingsFile::serialize() const {
    std::string out;
    for (const std::string& l : lines_) out += l;
    return out;
}

bool SettingsFile::empty() const {
    for (const auto& [name, section] : sections_)
        for (const auto& [valueName, entry] : section.values)
            if (entry.value) return false;
    return true;
}

bool SettingsFile::save() const { return saveTo(path_); }

bool SettingsFile::saveTo(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    return writeFileAtomically(path, serialize());
}

// The pointer leads into the index, so it must not be held across a change to the store; dword and
// text copy the value out at once.
const SettingsFile::Value* SettingsFile::find(std::string_view section,
                                              std::string_view name) const {
    auto s = sections_.find(cleanName(section));
    if (s == sections_.end()) return nullptr;
    auto v = s->second.values.find(cleanName(name));
    if (v == s->second.values.end() || !v->second.value) return nullptr;
    return &*v->second.value;
}

std::optional<int32_t> SettingsFile::dword(std::string_view section, std::string_view name) const {
    const Value* v = find(section, name);
    if (!v) return std::nullopt;
    // The bits are kept, so ffffffff in the file reads as -1.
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

void SettingsFile::set(std::string_view sectionSjis, std::string_view nameSjis, const Value& value) {
    const std::string section = cleanName(sectionSjis), name = cleanName(nameSjis);
    std::string text;
    if (const uint32_t* d = std::get_if<uint32_t>(&value)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", *d);
        text = buf;
    } else {
        // Converted before quoting: a Shift-JIS character may have the backslash code 0x5C as its
        // second byte, which quote would take for a real backslash.
        text = quote(toUtf8(std::get<std::string>(value)));
    }
    // New lines take the line end the file already uses.
    const std::string eol = !lines_.empty() && lines_[0].ends_with("\r\n") ? "\r\n" : "\n";
    auto s = sections_.find(section);
    if (s != sections_.end()) {
        auto v = s->second.values.find(name);
        if (v != s->second.values.end()) {
            // An equal value leaves the line as typed: setting 1 over dword:1 does not turn it
            // into dword:00000001.
            if (v->second.value == value) return;
            const size_t n = v->second.line;
            // The lines that continued the old value go with it.
            size_t last = n;
            while (last + 1 < lines_.size() && continues(lines_[last], lines_[last + 1])) ++last;
            std::string& line = lines_[n];
            const size_t endLength = line.ends_with("\r\n") ? 2 : line.ends_with('\n') ? 1 : 0;
            line = line.substr(0, v->second.prefix) + text + line.substr(line.size() - endLength);
            // With no line removed, all line numbers still hold and updating this entry is enough.
            if (last == n) {
                v->second.value = value;
                return;
            }
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(n + 1),
                         lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
            index();
            return;
        }
    }
    // A last line without a line feed gets one first, or the new text would be glued onto it.
    auto endLine = [&](size_t n) {
        if (n > 0 && !lines_[n - 1].ends_with('\n')) lines_[n - 1] += eol;
    };
    const std::string entry = quote(toUtf8(name)) + "=" + text + eol;
    if (s != sections_.end()) {
        const size_t at = s->second.end;
        endLine(at);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        if (lines_.empty()) lines_.push_back(std::string(kHeader) + eol);
        endLine(lines_.size());
        lines_.push_back(eol);
        lines_.push_back("[" + toUtf8(section) + "]" + eol);
        lines_.push_back(entry);
    }
    index();
}

void SettingsFile::setDword(std::string_view section, std::string_view name, int32_t value) {
    set(section, name, static_cast<uint32_t>(value));
}

void SettingsFile::setText(std::string_view section, std::string_view name,
                           std::string_view sjis) {
    set(section, name, std::string(sjis));
}

} // namespace qarn
