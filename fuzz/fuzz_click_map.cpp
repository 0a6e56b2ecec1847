// "_MAP" definition lines are outside data: any lines, for any option
// flags, are read without a crash and give areas inside the bounds.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "script/click_map_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes: the option count and the enabled flags.
    const int32_t count = data[0] % 40;
    std::array<uint8_t, qarn::kMaxListedOptions> enabled{};
    for (size_t k = 0; k < enabled.size(); ++k) enabled[k] = (data[1] >> (k % 8)) & 1;
    const std::vector<std::string> lines = qarn::fuzz::splitLines(data + 2, size - 2);
    const std::string name = lines.size() > 1 && !lines[0].empty() ? lines[0].substr(1) : "M";
    const qarn::MapDefinition d = qarn::parseClickMap(lines, name, {count, enabled});
    size_t areas = 0;
    for (const qarn::MapLine& m : d.lines) {
        if (m.kind != qarn::MapLineKind::Area) continue;
        ++areas;
        const qarn::MapArea& a = m.area;
        if (a.x1 < 0 || a.x2 > qarn::kMaxMapCoordinate || a.x2 <= a.x1 || a.y2 <= a.y1 ||
            a.part < 0 || a.part > qarn::kMaxMapParts || a.option >= count)
            std::abort();
    }
    if (areas > size_t(qarn::kMaxMapAreas)) std::abort();
    return 0;
}
