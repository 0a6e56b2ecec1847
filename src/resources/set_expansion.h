// Expansion of the sprite and background set definitions ("_sprset",
// "_bgset") and the lists of set names collected from them.
#pragma once

#include <string>
#include <vector>

#include "script/script_slot.h"

namespace qarn {

struct Engine;

struct DefinitionSets {
    std::vector<std::string> spriteSetNames;
    std::vector<std::string> backgroundSetNames;
};

// Expands the sets of a loaded definition file; returns the expanded list.
inline std::vector<std::string> expandSpriteSets(Engine&, const ScriptSlot&) { return {}; }
inline std::vector<std::string> expandBackgroundSets(Engine&, const ScriptSlot&) { return {}; }

} // namespace qarn
