// The settings file that stands in for the registry: one text file in the
// registry-export syntax,
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Kestrune\QARN]
//   "QN_LOG_INIT"=dword:00000001
//   "FONT_NAME"="ＭＳ 明朝"
//
// Sections are key paths, values are 32-bit numbers (dword, eight hex digits)
// or texts. Texts are held as Shift-JIS inside the engine and stored as UTF-8
// in the file. Section and value names are only ever compared as text; they
// never become file-system paths.
//
// Reading is tolerant: a missing file, a truncated line, an unknown value
// type or a value of the other type all read as "not there", so the caller's
// default applies. Only a regular file of at most kMaxSettingsFileSize bytes
// is read; anything else is refused with a reason.
//
// The file is shared by every game and may be edited by hand, so writing
// keeps every line it does not change byte for byte: comments, value types
// the engine does not use (hex:, qword:, @=), names and texts Shift-JIS
// cannot hold, other sections. A value that is set rewrites its own line in
// place (the last one, when the name occurs twice); a new value is added
// after the last line of its section, a new section at the end. Writing
// replaces the file atomically.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qarn {

class SettingsFile {
public:
    using Value = std::variant<uint32_t, std::string>; // dword or Shift-JIS text

    // Default location: $XDG_CONFIG_HOME/qarn/settings.reg, or
    // ~/.config/qarn/settings.reg when XDG_CONFIG_HOME is not set.
    static std::string defaultPath();

    // Reads the file; a missing file gives an empty store. Returns whether a
    // file was read; a file that exists but is refused (not a regular file,
    // too large, unreadable) also gives an empty store, and `error` says why.
    bool load(const std::string& path, std::string* error = nullptr);
    // Parses the text of a file (UTF-8). Lines that do not parse are kept
    // but give no value.
    void parse(std::string_view text);
    // The file text: the lines read, with the values set since.
    std::string serialize() const;
    // Writes the file at the path given to load (creating its folder).
    bool save() const;
    bool saveTo(const std::string& path) const;
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }

    // Typed reads: nullopt when the value is missing or has the other type.
    std::optional<int32_t> dword(std::string_view section, std::string_view name) const;
    std::optional<std::string> text(std::string_view section, std::string_view name) const;
    int32_t dwordOr(std::string_view section, std::string_view name, int32_t fallback) const {
        return dword(section, name).value_or(fallback);
    }
    std::string textOr(std::string_view section, std::string_view name,
                       std::string_view fallback) const {
        auto t = text(section, name);
        return t ? *t : std::string(fallback);
    }

    void setDword(std::string_view section, std::string_view name, int32_t value);
    void setText(std::string_view section, std::string_view name, std::string_view sjis);
    // No value of a type the engine reads.
    bool empty() const;

private:
    // Section and value names compare without regard to ASCII case, as key
    // paths do.
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Entry {
        std::optional<Value> value; // nullopt: a type the engine does not read
        size_t line = 0;            // the line that holds it
        size_t prefix = 0;          // bytes of that line up to and with the '='
    };
    struct Section {
        size_t end = 0; // the line after the last non-blank line of its last block
        std::map<std::string, Entry, CaseLess> values;
    };
    const Value* find(std::string_view section, std::string_view name) const;
    void set(std::string_view section, std::string_view name, const Value& value);
    void index();

    // The file's lines, each with its own line end ("\n", "\r\n" or none at
    // the end of the file).
    std::vector<std::string> lines_;
    std::map<std::string, Section, CaseLess> sections_;
    std::string path_;
};

// Settings files larger than this are refused rather than read.
constexpr size_t kMaxSettingsFileSize = 4u << 20;

} // namespace qarn
