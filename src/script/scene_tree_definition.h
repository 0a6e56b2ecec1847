// The definition file "seltree" of the scene tree: page controls, the exit
// button, the description layout of each level, and the nodes in file
// order (chapters "●", page marks "▲", entries "○", scenes "・").
//
// Every line is upper-cased; fields are split at "," and ":". Limits, each
// enforced with a report: at most kMaxTreeNodes node lines (the rest are
// skipped), flag numbers within bank E (0-999; a node with another number
// is skipped), at most kMaxDescriptionLines lines in a description (the
// rest are not written). Lines of no known kind are ignored.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

inline constexpr int kMaxTreeNodes = 700;
inline constexpr int kMaxListedNodes = 50;
inline constexpr int kMaxDescriptionLines = 5;
inline constexpr int kTreePageButtons = 10;
inline constexpr int kTreeLevels = 3;
inline constexpr int32_t kMaxTreeFlag = 999;

enum SceneNodeKind : int32_t { NodeChapter = 1, NodePageMark = 2, NodeEntry = 3, NodeScene = 4 };

struct SceneNode {
    int32_t kind = 0;
    int32_t flag = 0;
    bool seen = false;
    int32_t x = 0, y = 0;
    std::string description, target, thumbnail;
    int32_t thumbX = 0, thumbY = 0;
    int32_t seenCount = 0, totalCount = 0;
};

struct TreePoint {
    int32_t x = 0, y = 0;
};

struct DescriptionLine {
    int32_t x = 0, y = 0, size = 0; // size 0: the message window's pitch
};

struct SceneTreeProblem {
    const char* whyUtf8 = "";
    std::string line; // Shift-JIS
};

struct SceneTreeDefinition {
    std::vector<SceneNode> nodes;
    std::array<std::array<DescriptionLine, kMaxDescriptionLines>, kTreeLevels> descLayout{};
    int32_t exitX1 = 0, exitY1 = 0, exitX2 = 0, exitY2 = 0;
    TreePoint arrowPrev, arrowNext;
    std::array<TreePoint, kTreePageButtons> pageButton{};
    std::vector<SceneTreeProblem> problems;
};

SceneTreeDefinition parseSceneTree(const std::vector<std::string>& lines);

// Walks the nodes with a current parent (any node that is not a scene):
// each scene adds 1 to its parent's totalCount, and to seenCount when seen.
void countScenes(std::vector<SceneNode>& nodes);

// A description split at every "\N" (any letter case), at most five lines.
std::vector<std::string> descriptionLines(std::string_view description);

} // namespace qarn
