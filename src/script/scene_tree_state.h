// The scene tree's record in the engine: the nodes and layout read from
// "seltree", the view shown now, its pictures, and the script position and
// view remembered for "CONTINUE" (kept for the whole run, never saved).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/choice_state.h"
#include "script/scene_tree_definition.h"

namespace qarn {

// An owned pixel image with the graphic made from it.
using TreePicture = ChoicePicture;

// SceneTreeState::hover beyond the listed nodes.
enum TreeHover : int32_t { HoverExit = 100, HoverPrevPage = 101, HoverNextPage = 102, HoverPageButton = 103 };

struct SceneTreeState {
    SceneTreeDefinition def;
    bool open = false;
    int32_t viewLevel = 0;
    std::array<int32_t, kTreeLevels> selection{};
    int32_t page = 0;
    int32_t pageCount = 0;
    std::vector<int32_t> listed; // node indices of the view, at most 50
    int32_t hover = 0;
    int32_t nodeWidth = 0, nodeHeight = 0;
    TreePicture background, highlight, mask;
    TreePicture exit, exitLit;
    std::array<TreePicture, 4> arrows;                    // PG_L, PG_L_ONM, PG_R, PG_R_ONM
    std::array<TreePicture, 2 * kTreePageButtons> pages;  // PG_Pn, then PG_Pn_ONM
    std::string savedScript;
    int32_t savedBlockDepth = 0, savedPosition = 0;
    int32_t savedLevel = 0;
    std::array<int32_t, kTreeLevels> savedSelection{};
    int32_t savedPage = 0;
};

} // namespace qarn
