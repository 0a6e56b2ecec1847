// Fuzzes the configuration file decoder and its text form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/game_config.h"
#include "resources/game_config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qarn::GameConfig c = qarn::decodeGameConfig(bytes);
    if (c.screenWidth() < 1 || c.screenHeight() < 1) __builtin_trap();
    // The text form of any file reads back to the same bytes (zero-padded),
    // except that a base font size past the largest is refused as such.
    std::string text = qarn::configToText(bytes);
    std::string error;
    auto back = qarn::configFromText(text, error);
    if (size > 518 && data[518] > qarn::kMaxFontSize) {
        if (back || error.find("base_font_size") == std::string::npos) __builtin_trap();
    } else if (!back || qarn::configToText(*back) != text) {
        __builtin_trap();
    }
    // And arbitrary text never crashes the reader.
    qarn::configFromText(bytes, error);
    return 0;
}
