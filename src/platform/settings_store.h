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
// default applies. Writing replaces the file atomically (temporary file in
// the same folder, flushed, renamed over the old one).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qarn {

class SettingsFile {
public:
    using Value = std::variant<uint32_t, std::string>; // dword or Shift-JIS text

    // Default location: $XDG_CONFIG_HOME/qarn/settings.reg, or
    // ~/.config/qarn/settings.reg when XDG_CONFIG_HOME is not set.
    static std::string defaultPath();

    // Reads the file; a missing or unreadable file gives an empty store.
    // Returns whether a file was read.
    bool load(const std::string& path);
    // Parses the text of a file (UTF-8). Lines that do not parse are skipped.
    void parse(std::string_view text);
    // The file text for the current values.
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
    bool empty() const { return sections_.empty(); }

private:
    // Section names compare without regard to ASCII case, as key paths do.
    struct CaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    const Value* find(std::string_view section, std::string_view name) const;
    std::map<std::string, std::map<std::string, Value, CaseLess>, CaseLess> sections_;
    std::string path_;
};

} // namespace qarn
