/*
 * Parses the lines of "seltree" into nodes and layout, splits descriptions and counts scenes.
 * parseSceneTree sorts each line by its prefix and collects problems for the caller to report. It
 * leaves seen false; the caller fills it in before countScenes, which reads it.
 */
#include "script/scene_tree_definition.h"

#include "platform/text_encoding.h"
#include "shell/fields.h"

namespace qarn {
namespace {

struct Mark {
    const char* bytes; // Shift-JIS, two bytes
    int32_t kind;
};
constexpr Mark kMarks[] = {
    {"\x81\x9C", NodeChapter}, // ●
    {"\x81\xA3", NodePageMark}, // ▲
    {"\x81\x9B", NodeEntry},   // ○
    {"\x81\x45", NodeScene},   // ・
};

// Calls line(text) for each piece of a description between "\N" markers
// (a Shift-JIS trail byte is never taken for the backslash).
template <class F> void splitDescription(std::string_view d, F line) {
    std::string piece;
    for (size_t i = 0; i < d.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(d[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        // Both bytes are copied together: in 83 5C 4E the 5C belongs to the character, so no split
        // happens at "\N". A lead byte at the very end is kept alone.
        if (lead && i + 1 < d.size()) {
            piece += d.substr(i, 2);
            ++i;
        } else if (c == '\\' && i + 1 < d.size() && (d[i + 1] == 'N' || d[i + 1] == 'n')) {
            line(std::move(piece));
            piece.clear();
            ++i;
        } else {
            piece += char(c);
        }
    }
    // The last piece is passed on even when empty, so an empty description yields one empty line.
    line(std::move(piece));
}

int markerCount(std::string_view d) {
    // Starts at -1 because there is one piece more than markers: "A\NB" has two pieces and gives
    // 1.
    int n = -1;
    splitDescription(d, [&](std::string) { ++n; });
    return n;
}

} // namespace

std::vector<std::string> descriptionLines(std::string_view d) {
    std::vector<std::string> lines;
    splitDescription(d, [&](std::string l) {
        if (int(lines.size()) < kMaxDescriptionLines) lines.push_back(std::move(l));
    });
    return lines;
}

SceneTreeDefinition parseSceneTree(const std::vector<std::string>& raw) {
    SceneTreeDefinition d;
    auto problem = [&](const char* why, const std::string& l) { d.problems.push_back({why, l}); };
    for (const std::string& rawLine : raw) {
        const std::string l = sjisUpper(rawLine);
        if (l.starts_with("EXIT:")) {
            // Field 0 is the keyword, so the values start at 1.
            d.exitX1 = getIntField(l, 1);
            d.exitY1 = getIntField(l, 2);
            d.exitX2 = getIntField(l, 3);
            d.exitY2 = getIntField(l, 4);
            continue;
        }
        if (l.starts_with("PAGE:")) {
            d.arrowPrev = {getIntField(l, 1), getIntField(l, 2)};
            d.arrowNext = {getIntField(l, 3), getIntField(l, 4)};
            for (int j = 0; j < kTreePageButtons; ++j)
                d.pageButton[size_t(j)] = {getIntField(l, 5 + 2 * j), getIntField(l, 6 + 2 * j)};
            continue;
        }
        if (l.starts_with("DESC")) {
            const char c = l.size() > 4 ? l[4] : '\0';
            // "DESC2" is level 1 and "DESC3" level 2; anything else after DESC means level 0.
            const int level = c == '2' ? 1 : c == '3' ? 2 : 0;
            for (int j = 0; j < kMaxDescriptionLines; ++j)
                d.descLayout[size_t(level)][size_t(j)] = {getIntField(l, 1 + 3 * j), getIntField(l, 2 + 3 * j),
                                                          getIntField(l, 3 + 3 * j)};
            continue;
        }
        int32_t kind = 0;
        for (const Mark& m : kMarks)
            if (l.starts_with(m.bytes)) kind = m.kind;
        if (kind == 0) continue;
        // Parsing goes on after the limit, so layout lines further down still count.
        if (int(d.nodes.size()) == kMaxTreeNodes) {
            problem("SELTREE ノードが700を超えた:", l);
            continue;
        }
        // Cuts the two-byte mark, which makes the flag number field 0.
        const std::string rest = l.substr(2);
        const std::string flagField = getField(rest, 0);
        const int32_t flag = getIntField(rest, 0);
        // The empty field is tested as text, whatever number getIntField makes of it.
        if (flagField.empty() || flag < 0 || flag > kMaxTreeFlag) {
            problem("SELTREE フラグ番号が範囲外:", l);
            continue;
        }
        SceneNode n;
        n.kind = kind;
        n.flag = flag;
        n.x = getIntField(rest, 1);
        n.y = getIntField(rest, 2);
        n.description = getField(rest, 3);
        n.target = getField(rest, 4);
        n.thumbnail = getField(rest, 5);
        n.thumbX = getIntField(rest, 6);
        n.thumbY = getIntField(rest, 7);
        // Five lines need four markers, so the fifth marker is the first to be reported; the node
        // is kept.
        if (markerCount(n.description) >= kMaxDescriptionLines) problem("SELTREE 説明が5行を超えた:", l);
        d.nodes.push_back(std::move(n));
    }
    return d;
}

void countScenes(std::vector<SceneNode>& nodes) {
    SceneNode* parent = nullptr;
    for (SceneNode& n : nodes) {
        // Cleared first, so a repeated call does not add to old counts.
        n.seenCount = n.totalCount = 0;
    }
    for (SceneNode& n : nodes) {
        // The parent is the nearest earlier node of another kind, so scenes after a page mark
        // count for the mark and not for the entry before it.
        if (n.kind < NodeScene) {
            parent = &n;
            continue;
        }
        // Scenes ahead of the first parent are counted nowhere.
        if (!parent) continue;
        parent->totalCount += 1;
        if (n.seen) parent->seenCount += 1;
    }
}

} // namespace qarn
