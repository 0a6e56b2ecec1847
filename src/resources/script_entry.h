// Loading a compiled script from the archives into a code slot.
//
// Entry layout (little-endian): 0-3 not read, 4-7 codeLength L (signed),
// 8-9 stringCount S, 10-11 labelCount K, 12-15 not read, 16.. the code, then
// K 16-bit label positions, then S NUL-ended strings and K NUL-ended label
// names. An entry that does not hold what its header claims (L outside
// 0-60000 or past the entry, more than 256 labels, positions outside the
// code, a string or name without its NUL) is refused as if it were missing.
#pragma once

#include <string>
#include <string_view>

#include "resources/archives.h"
#include "script/script_slot.h"

namespace qarn {

struct Engine;

// Decodes an entry (already unscrambled) into `slot`: code, codeLength,
// label table, strings and label names. The slot is unchanged when the entry
// is refused. Returns whether it was loaded.
bool decodeScriptEntry(std::string_view entry, ScriptSlot& slot);

// Whether an entry (already unscrambled) is a whole compiled script: what
// decodeScriptEntry accepts, with code that ends in the end byte 0. An entry
// unscrambled with the wrong key fails it.
bool looksLikeCompiledScript(std::string_view entry);

// Where a script of this name would be loaded from: append slots 9 down to 1
// (kind 0 only, plain), then script slots 2 down to 0 (scrambled).
struct ScriptEntryRef {
    const ArchiveTable* table = nullptr;
    int index = -1;
};
ScriptEntryRef findScriptEntry(const ArchiveSet& archives, std::string_view name);

// Reads and decodes the named script into `slot`. 0 loaded, 1 not found (or
// refused). The slot's messageBase is the entry's base.
int loadScriptEntry(const ArchiveSet& archives, std::string_view key, std::string_view name,
                    ScriptSlot& slot);
// True when the named script is in a scrambled archive but does not
// unscramble with `key` to a compiled script: the key is wrong (or the entry
// damaged). False when it is not there or loads.
bool scriptKeyLooksWrong(const ArchiveSet& archives, std::string_view key, std::string_view name);
// The same on the engine: its archives, its scramble key, its slot `slot`.
int loadScriptEntry(Engine& engine, std::string_view name, int slot);

} // namespace qarn
