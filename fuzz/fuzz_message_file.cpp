// The player's message file is outside data: any bytes give a speaker and
// at most two bounded lines of Shift-JIS text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screens/character_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const qarn::MessageFileText t =
        qarn::parseMessageFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (t.speaker.empty() || t.lines.size() > 2) std::abort();
    for (const auto& l : t.lines)
        if (l.size() > 256) std::abort();
    return 0;
}
