// The choice screen and the click map: what a choice command leaves for
// them (per block depth the listed options with their entry positions, the
// enabled flag of each option, the cancel target) and what they show while
// open (choice frames, hover, the decide animation, the click map's
// pictures and areas). The interpreter fills the first part; the choice
// screen (script/choices.cpp) and the click map (script/click_map.cpp) own
// the rest. Every handle is -1 for none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

// Run-time block depths the interpreter keeps tables for: ten call levels
// of scripts with up to nine nested blocks each, and a little room.
inline constexpr int kMaxBlockDepth = 100;
// Options listed per depth, and option flags per block.
inline constexpr int kMaxListedOptions = 30;
// Areas of one click map, and its part pictures (numbered 1..29).
inline constexpr int kMaxMapAreas = 30;
inline constexpr int kMaxMapParts = 29;

struct ListedOption {
    std::string text;    // Shift-JIS
    int32_t entry = 0;   // code position where the option's body starts
};

// A pixel image with the graphic made from it.
struct ChoicePicture {
    int image = -1;
    int graphic = -1;
    int width = 0, height = 0;
};

// One shown choice: its place and its text in the normal and the
// highlighted colour.
struct ChoiceFrame {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // x2, y2 exclusive
    ChoicePicture text, hoverText;
};

// State pictures of a type-3 area.
enum AreaPicture : int { AreaNormal = 0, AreaHighlighted = 1, AreaDecided = 2, AreaDisabled = 3 };

struct MapArea {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // x2, y2 exclusive
    int32_t dx = 0, dy = 0;                 // where the highlight is drawn
    int32_t part = 0, secondPart = 0;       // type 1: part pictures (1..29, 0 none)
    bool fade = false;                      // the highlight fades out slowly
    // The listed option the area stands for (0-based), -1 when it stands
    // for a disabled option (type 3 only; such an area cannot be hovered).
    int32_t listedIndex = 0;
    int32_t option = 0;                     // option number in the block (0-based)
    std::array<ChoicePicture, 4> pictures;  // type 3: by AreaPicture
};

struct ChoiceState {
    // ---- Filled by the choice command ----
    std::array<std::vector<ListedOption>, kMaxBlockDepth + 1> listed;
    std::array<uint8_t, kMaxListedOptions> optionEnabled{};
    int32_t optionCount = 0;    // options of the block (listed or not)
    int32_t cancelTarget = 0;   // entry of the block's "CANCEL" option, 0 none

    // ---- The open choice or click map ----
    int32_t depth = 0;          // the block depth whose options are shown
    // The code slot that ran the choice command (0 the main script, 1 a
    // CALL2 sub-script): the chosen entry is a position in its code.
    int32_t slot = 0;
    int32_t count = 0;          // choices or areas shown
    int32_t hover = 0;          // 1-based choice or area under the pointer, 0 none
    int32_t decided = 0;        // the choice or area that was clicked
    int32_t decideTimer = 0;    // frames left of the decide animation
    std::vector<ChoiceFrame> frames;
    ChoicePicture frame, frameHover; // "sys_sel", "sys_sel2" (may be missing)

    int32_t mapType = 0;        // 0-4
    std::string mapName;        // upper-cased, as CLICKMAP named it
    ChoicePicture mapBase, mapHover, mapThird;
    std::array<ChoicePicture, kMaxMapParts + 1> mapParts; // 1..29
    std::vector<MapArea> areas;
    std::array<int32_t, kMaxMapAreas> areaFade{}; // highlight level 0-16
    bool fadeFlagAll = false;
    bool partsAllowed = false;  // no base picture: the window parts keep working
};

} // namespace qarn
