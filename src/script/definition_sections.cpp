/*
 * Recognises the headers that open a definition section and prepares the lines inside one for the
 * string table. Neither function keeps state, so the caller must remember the current section and
 * pass it in.
 */
#include "script/definition_sections.h"

#include "platform/text_encoding.h"
#include "script/script_text.h"

namespace qarn {

std::optional<SectionKind> sectionHeader(std::string_view line) {
    if (line == "#RULE_SPR2" || line == "#RULE_BG2" || line == "#RULE_SPR" || line == "#RULE_BG")
        return SectionKind::SpriteAndBackground;
    if (line == "#RULE_MAP_OLD") return SectionKind::ClickMap;
    if (line == "#RULE_ETC") return SectionKind::General;
    if (line == "#RULE_ETC2") return SectionKind::GeneralKeepCase;
    if (line == "#RULE_VIEWER") return SectionKind::Viewer;
    if (line == "#RULE_DIC") return SectionKind::Dictionary;
    return std::nullopt;
}

std::optional<std::string> sectionEntry(SectionKind section, std::string_view line) {
    if (line.empty()) {
        if (section == SectionKind::Dictionary) return std::string();
        return std::nullopt;
    }
    if (line[0] == ';') return std::nullopt;
    std::string s = section == SectionKind::GeneralKeepCase ? std::string(line) : sjisUpper(line);
    s = cutLineComments(removeByte(s, '\t'));
    // A line can become empty only here, such as a tab followed by ";;note". It is dropped even in
    // a dictionary, which keeps only lines that were empty from the start.
    if (s.empty()) return std::nullopt;
    return s;
}

} // namespace qarn
