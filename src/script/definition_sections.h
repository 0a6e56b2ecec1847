// Definition sections of a source file: a header line switches the file
// into a section, whose lines are kept as data in the string table instead
// of becoming code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qarn {

enum class SectionKind {
    None = 0,
    SpriteAndBackground, // "#RULE_SPR2", "#RULE_BG2", "#RULE_SPR", "#RULE_BG"
    ClickMap,            // "#RULE_MAP_OLD"
    General,             // "#RULE_ETC"
    GeneralKeepCase,     // "#RULE_ETC2"
    Viewer,              // "#RULE_VIEWER"
    Dictionary,          // "#RULE_DIC": empty lines kept
};

// The section a line equal (exactly, case-sensitive) to a header opens.
std::optional<SectionKind> sectionHeader(std::string_view line);

// What a line inside a section adds to the string table, or nullopt when it
// is dropped: empty lines (kept as empty texts in a dictionary) and lines
// beginning with ";" are dropped; others are upper-cased (not in
// "#RULE_ETC2"), lose their tabs and are cut at ";;" and at "//" (unless they
// hold "://").
std::optional<std::string> sectionEntry(SectionKind section, std::string_view line);

} // namespace qarn
