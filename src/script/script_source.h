// Script sources: the list that maps script names to source files, reading
// a source as lines, and the macros of "#" lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_folder.h" // readWholeFile

namespace qarn {

// Script names (upper case, no folder or extension) and the path of each
// script's source file. A script is found by its name.
struct ScriptSourceList {
    std::vector<std::string> names;
    std::vector<std::string> paths;

    // Adds a source file; its name is the file name without folder and
    // extension, upper-cased.
    void add(const std::string& path);
    // Every regular file of the folder with a one-letter extension (".S",
    // ".s", ...), in name order.
    void addFolder(const std::string& folder);
    // Path of the named script (the name is upper-cased), or nullopt.
    std::optional<std::string> find(std::string_view name) const;
};

// The compiled file's path: the source path with its last letter replaced
// by "CMP" (X.S gives X.CMP).
std::string compiledPathFor(const std::string& sourcePath);

// Splits text into lines at LF, dropping a CR before it; a last line
// without LF counts, an LF at the very end adds no empty line.
std::vector<std::string> splitSourceLines(std::string_view text);

// A macro: the name (with its "#") and the text that replaces it.
struct Macro {
    std::string name;
    std::string replacement;
};

// A "#" line as a macro definition: the first space becomes a tab; the text
// before the first tab is the name and the text after it the replacement.
// nullopt when the line holds no tab then.
std::optional<Macro> parseMacroLine(std::string_view line);

// The global macros of the definition source "_DEF": every line after the
// first that starts with "#".
std::vector<Macro> readGlobalMacros(const std::vector<std::string>& defLines);

// Replaces the first occurrence (at a character start, case-sensitive) of
// each macro name, in order; later macros see the result of earlier ones.
void applyMacros(std::string& line, const std::vector<Macro>& macros);

} // namespace qarn
