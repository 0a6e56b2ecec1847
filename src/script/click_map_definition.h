// The click-map definitions of "_MAP": a section ":NAME" of lines up to the
// next line beginning with ":", read into a plan that the click map then
// carries out (pictures, conditions, areas).
//
// Lines (fields separated by "," or ":"):
//   TYPE,t                       the map type 0-4 for the lines that follow
//   GPARTS,base,part1,part2,...  base picture and part pictures 1..29
//   GRA:...                      base, highlight and third pictures, effect
//   OBJ:condition,picture,x,y    the picture drawn into the base when true
//   anything else                an area; by type:
//     0: flag,x1,y1,x2,y2[,dx,dy]    flag "*" fades the highlight out slowly
//     1: x,y,part,dx,dy[,second]     the part's size gives the rectangle
//     2: x1,y1,x2,y2                 the third picture's rectangle goes into the base
//     3: x,y,normal[,highlighted,decided,disabled]
//     4: x1,y1,x2,y2                 a plain area over the base picture
//
// Areas and options. For types 0, 1, 2 and 4 area lines stand for the
// block's options in order, and the line of a disabled option is skipped,
// so the n-th area kept stands for the n-th listed option. For type 3 the
// n-th area line stands for option n itself: the area of a disabled option
// is kept (showing its disabled picture) but can never be chosen. Area
// lines past the block's options, past 30 areas, with missing fields, with
// rectangles that are empty, negative or beyond 16384, or with a part
// number outside 1..29 are reported and skipped; so is a TYPE outside 0-4.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/choice_state.h"

namespace qarn {

// Coordinates of areas and draw positions stay within this many pixels.
inline constexpr int32_t kMaxMapCoordinate = 16384;

enum class MapLineKind { Parts, Graphics, Condition, Area };

struct MapLine {
    MapLineKind kind = MapLineKind::Area;
    int32_t type = 0;                // the map type when the line was read
    // Parts: base, then parts 1..; Graphics: base, hover, third;
    // Condition: the picture; type-3 area: the four state pictures.
    std::vector<std::string> names;
    std::string condition;           // Condition
    int32_t x = 0, y = 0;            // Condition: where the picture goes
    MapArea area;                    // Area (x2, y2 of types 1 and 3 come from picture sizes)
};

struct MapProblem {
    const char* whyUtf8 = "";
    std::string line; // Shift-JIS
};

struct MapDefinition {
    bool found = false;
    int32_t effect = 1;
    bool fadeFlagAll = false;
    std::vector<MapLine> lines;
    std::vector<MapProblem> problems;
};

// The option facts the area lines are matched against.
struct MapOptions {
    int32_t count = 0;                    // options of the block
    std::span<const uint8_t> enabled;     // per option (at most 30)
};

// Reads the section ":" + name (name upper-cased) from the lines of the
// "_MAP" definition file.
MapDefinition parseClickMap(const std::vector<std::string>& lines, std::string_view name,
                            const MapOptions& options);

} // namespace qarn
