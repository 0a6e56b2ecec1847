// The global data file "save00.sav": read flags, seen flags, the reserved
// flag block, the global flags E, the settings G and the global bytes
// B20000+. Read once at start-up; written through the atomic file writer
// (a crash leaves the old or the new file, never a mix). A file whose size
// or checksum is wrong counts as empty; it is kept beside as
// "save00.sav.bad" before the first write replaces it.
#pragma once

#include <string>

#include "screens/save_files.h"

namespace qarn {

struct Engine;

struct GlobalDataState {
    bool loaded = false;   // the file was read (or started anew) in this run
    bool startedAnew = false; // no usable file: the settings took their defaults
    GlobalExtras extras;   // the head bytes and the reserved flag block
    bool damagedOnDisk = false; // the file on disk was refused and not yet kept aside
    std::string lastError; // why the last read or write failed ("" none)
};

// The path of the global data file in the save folder.
std::string globalDataPath(const Engine& e);
// Start-up: reads the file into the banks. Returns true when the global
// data is ready for this run (read, or started anew because the file is
// missing or damaged); false only when the save folder cannot be read.
bool loadGlobalData(Engine& e);
// SaveSlot(0): the flag blocks ORed into the file, settings and global
// bytes overwritten. Only when the global data was loaded in this run (a run
// that stopped before the load must not overwrite the player's progress).
// False when the write failed (the old file stays; the reason is kept).
bool storeGlobalData(Engine& e);
// The same with the flag blocks written exactly as in memory (flags cleared
// by a script are cleared on disk too).
bool RewriteGlobalData(Engine& e);

} // namespace qarn
