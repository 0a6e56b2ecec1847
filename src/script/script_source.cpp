/*
 * Collects script sources under upper-cased Shift-JIS names and prepares their text for compiling.
 * Text is split into lines, definition lines become macros, and macros are then replaced in a
 * source line. Names and paths are parallel lists, so an index found in one is used in the other.
 */
#include "script/script_source.h"

#include "platform/text_encoding.h"
#include "script/script_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qarn {

namespace fs = std::filesystem;

void ScriptSourceList::add(const std::string& path) {
    // File names are UTF-8 on disk; script names are Shift-JIS.
    std::string stem = fs::path(path).stem().string();
    // A name that does not convert keeps its original bytes.
    names.push_back(sjisUpper(fromUtf8(stem).value_or(stem)));
    paths.push_back(path);
}

void ScriptSourceList::addFolder(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    // A folder that cannot be read ends the loop without an exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        // The dot counts, so this takes one-character extensions such as ".S".
        if (ext.size() == 2) found.push_back(it->path().string());
    }
    // Directory order is unspecified. Sorting fixes which of two equal names find returns: the
    // first one added.
    std::sort(found.begin(), found.end());
    for (const auto& f : found) add(f);
}

std::optional<std::string> ScriptSourceList::find(std::string_view name) const {
    std::string key = sjisUpper(name);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) return paths[i];
    return std::nullopt;
}

std::string compiledPathFor(const std::string& sourcePath) {
    if (sourcePath.empty()) return "CMP";
    // Replaces the last character: "A.S" becomes "A.CMP".
    return sourcePath.substr(0, sourcePath.size() - 1) + "CMP";
}

std::vector<std::string> splitSourceLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final newline adds no empty line, but blank lines inside count, which keeps line numbers
    // right.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        lines.emplace_back(text.substr(start, len));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::optional<Macro> parseMacroLine(std::string_view line) {
    std::string s(line);
    size_t space = s.find(' ');
    // Makes a space separate like a tab: "#A 1" gives "#A" and "1".
    if (space != std::string::npos) s[space] = '\t';
    size_t tab = s.find('\t');
    if (tab == std::string::npos) return std::nullopt;
    return Macro{s.substr(0, tab), s.substr(tab + 1)};
}

std::vector<Macro> readGlobalMacros(const std::vector<std::string>& defLines) {
    std::vector<Macro> macros;
    // The first line is never read as a macro.
    for (size_t i = 1; i < defLines.size(); ++i) {
        if (defLines[i].empty() || defLines[i][0] != '#') continue;
        if (auto m = parseMacroLine(defLines[i])) macros.push_back(std::move(*m));
    }
    return macros;
}

void applyMacros(std::string& line, const std::vector<Macro>& macros) {
    for (const Macro& m : macros) {
        // Each macro replaces its first occurrence only, and later macros also see text inserted
        // by earlier ones.
        size_t p = findSjis(line, m.name);
        if (p != std::string::npos) line.replace(p, m.name.size(), m.replacement);
    }
}

} // namespace qarn
