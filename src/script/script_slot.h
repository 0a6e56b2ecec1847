// A code slot of the interpreter: the compiled script loaded into it, with
// its string table and labels. Four slots exist: 0 the main script, 1 the
// sub-script, 2 the definition files, 3 scratch for conditions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/compiled_file.h"

namespace qarn {

struct ArchiveTable;

constexpr int kScriptSlotCount = 4;
constexpr size_t kCodeBufferSize = 60000;

struct ScriptSlot {
    std::vector<uint8_t> code;            // kCodeBufferSize bytes once created
    int32_t codeLength = 0;               // bytes of code actually loaded
    std::vector<std::string> strings;     // string table (Shift-JIS)
    std::vector<std::string> labelNames;
    std::array<uint16_t, kMaxLabels> labelOffsets{};
    int32_t position = 0;                 // next record
    int32_t line = 0;                     // line of the record being executed
    std::string name;                     // upper-cased script name
    int32_t messageBase = 0;              // read-mark base of the loaded entry
    // One byte per code position, 1 where a record starts: built by the
    // interpreter when it loads the slot (or first runs it). A loader other
    // than the interpreter's loadScript must clear it.
    std::vector<uint8_t> recordStarts;
    // The archive entry the code was read from (none when it came elsewhere).
    const ArchiveTable* sourceTable = nullptr;
    int32_t sourceIndex = -1;

    // Allocates the code buffer (start-up step "バッファ作成").
    void create() { code.assign(kCodeBufferSize, 0); }
};

using ScriptSlots = std::array<ScriptSlot, kScriptSlotCount>;

} // namespace qarn
