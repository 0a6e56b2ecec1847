// Expansion of the sprite and background set definitions ("_sprset",
// "_bgset") and the lists of set names collected from them.
//
// A set is a line "#" + name followed by its member lines (a picture name,
// optionally "," x "," y). The definition files may describe sets as blocks
// ("{" ... "}") of bodies, faces, parts and second parts, which expand into
// every combination; "PREFIX:" lines give the set-name prefix and the
// picture prefix of the blocks that follow and build the prefix table used
// for costume changes. Lines between "PASS_START" and "PASS_END" are left
// out, lines holding "//" or beginning with ";" are comments, and any other
// line outside a block is copied as it is, so hand-written sets mix with
// generated ones. Every line is upper-cased first.
#pragma once

#include <string>
#include <vector>

#include "script/script_slot.h"

namespace qarn {

struct Engine;

// A set-name prefix and the body names of the blocks that followed it.
struct SetPrefix {
    std::string name;
    std::vector<std::string> bodies;
};

struct DefinitionSets {
    std::vector<std::string> spriteSets;      // the expanded "_sprset"
    std::vector<std::string> backgroundSets;  // the expanded "_bgset"
    std::vector<SetPrefix> prefixes;          // sprite prefixes, then background ones
    std::vector<std::string> spriteSetNames;
    std::vector<std::string> backgroundSetNames;
};

// Expands `lines` into the background-set list (isBackground) or the
// sprite-set list; the sprite file first starts a new prefix table.
void expandSets(DefinitionSets& sets, const std::vector<std::string>& lines, bool isBackground);

// The start-up steps: expand the definition file loaded into `slot` (its
// lines are the slot's string table) and return the expanded list.
std::vector<std::string> expandSpriteSets(Engine& e, const ScriptSlot& slot);
std::vector<std::string> expandBackgroundSets(Engine& e, const ScriptSlot& slot);

} // namespace qarn
