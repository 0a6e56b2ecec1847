// The configuration screen's button table is made from two outside files:
// the game configuration and the system definition. Any configuration bytes
// (the first 4096 of the input) and any definition lines (the rest) give a
// table without a crash, every rectangle ordered; any settings the global
// data held come out in range, and the slider arithmetic never divides by 0.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_lines.h"
#include "resources/game_config.h"
#include "screens/config_screen.h"
#include "screens/system_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t head = std::min(size, qarn::kConfigFileSize);
    const qarn::GameConfig config = qarn::decodeGameConfig({reinterpret_cast<const char*>(data), head});
    qarn::SystemDefinition definition;
    qarn::readSystemLines(definition, qarn::fuzz::splitLines(data + head, size - head));
    const qarn::ConfigButtons table = qarn::buildConfigButtons(config, definition);
    for (const qarn::ConfigButton& b : table) {
        if (b.kind == 0) continue;
        if (b.x2 <= b.x1 || b.y2 <= b.y1) std::abort();
        for (int x : {b.x1 - 1, b.x1, (b.x1 + b.x2) / 2, b.x2}) {
            for (int knob : {0, 8, b.x2 - b.x1, b.x2 - b.x1 + 1}) {
                const int v = qarn::sliderValueAt(b.x1, b.x2, knob, x);
                if (v < 0 || v > 255) std::abort();
                if (qarn::sliderKnobX(b.x1, b.x2, knob, v) < b.x1) std::abort();
            }
            if (qarn::sliderLitWidth(b.x1, b.x2, definition.volumeKnob, x & 255) > b.x2 - b.x1) std::abort();
        }
    }
    std::array<int32_t, 100> g{};
    std::memcpy(g.data(), data, std::min(size, sizeof(g)));
    qarn::clampSettings(g);
    if (g[58] < 0 || g[58] > 255 || g[66] < 0 || g[66] > 4) std::abort();
    return 0;
}
