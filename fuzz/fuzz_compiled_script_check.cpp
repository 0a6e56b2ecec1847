// Fuzzes the quick compiled-script test: whatever it accepts, the full
// reader of compiled scripts accepts too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/script_entry.h"
#include "script/compiled_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (qarn::looksLikeCompiledScript(bytes) && !qarn::parseCompiledScript(bytes)) __builtin_trap();
    return 0;
}
