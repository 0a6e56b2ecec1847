// Symbol blocks are outside data: any block compiles into a program that
// the machine runs and the composition draws without a crash, an overrun or
// a hang. The first byte picks the slot, skip mode and the frame lag; the
// rest is the block (lines separated by '\n') under the label ":F".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine.h"
#include "fuzz_lines.h"
#include "fuzz_engine.h"
#include "presentation/manga_symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qarn::Engine& e = qarn::fuzz::sharedEngine(320, 240);
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    const int slot = flags % qarn::kSymbolSlots;
    e.message.skip = (flags >> 3) & 1;
    e.shell.lagFrames = (flags >> 4) & 3;
    e.game.symbolState = 0;

    std::vector<std::string> lines = qarn::fuzz::splitLines(data + 1, size - 1);
    lines.insert(lines.begin(), ":F");
    qarn::applySymbolDefinition(e, lines, "F", slot, (flags >> 6) & 1);

    // No archives: give the frames small pictures so that every draw path runs.
    qarn::SymbolSlot& s = e.symbols.slots[static_cast<size_t>(slot)];
    if (s.frameCount < 0 || s.frameCount > qarn::kSymbolFrames) __builtin_trap();
    for (int k = 0; k < s.frameCount && k < 4; ++k) {
        qarn::SymbolFrame& f = s.frames[static_cast<size_t>(k)];
        if (f.image >= 0) continue;
        f.image = e.graphics.makeImage(6 + k, 5, true);
        e.graphics.imageSize(f.image, f.width, f.height);
        f.graphic = e.graphics.makeGraphicFromImage(f.image);
    }
    for (int frame = 0; frame < 120 && s.state != qarn::SymbolNone; ++frame) {
        qarn::symbolFrame(e);
        if (s.pc < 0 || s.pc > qarn::kSymbolProgramBytes) __builtin_trap();
        if (frame % 8 == 0) {
            qarn::drawSymbols(e, 0);
            qarn::drawSymbols(e, 1);
        }
    }
    qarn::symbolPress(e);
    qarn::clearSymbol(e, -1);
    qarn::resetSymbolSlots(e);
    return 0;
}
