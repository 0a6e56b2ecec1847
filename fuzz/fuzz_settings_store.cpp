// Fuzzes the settings-store reader; what it keeps must survive a write and
// a read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qarn::SettingsFile f;
    f.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string once = f.serialize();
    qarn::SettingsFile g;
    g.parse(once);
    if (g.serialize() != once) __builtin_trap();
    return 0;
}
