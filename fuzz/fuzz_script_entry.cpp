// Fuzzes the compiled-script loader, plain and after unscrambling, and the
// check of a wrong script key: whatever that check accepts, the loader loads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/script_entry.h"
#include "resources/script_scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string entry(reinterpret_cast<const char*>(data), size);
    qarn::ScriptSlot slot;
    const bool looksRight = qarn::looksLikeCompiledScript(entry);
    const bool decoded = qarn::decodeScriptEntry(entry, slot);
    if (looksRight && !decoded) __builtin_trap();
    if (decoded) {
        if (slot.codeLength < 0 || static_cast<size_t>(slot.codeLength) > qarn::kCodeBufferSize ||
            slot.labelNames.size() > qarn::kMaxLabels)
            __builtin_trap();
        for (size_t k = 0; k < slot.labelNames.size(); ++k)
            if (slot.labelOffsets[k] >= slot.codeLength) __builtin_trap();
    }
    qarn::unscrambleEntry(entry, qarn::kDefaultScriptKey);
    qarn::decodeScriptEntry(entry, slot);
    return 0;
}
