// Speed of the manga symbols at 1024 x 768 with all five slots running the
// longest programs: every frame ten commands per slot (tables, turns, zoom
// and ten sub-objects), beside a memcpy of the back buffer measured in the
// same run (counter "x_memcpy", as in the composition benchmark).
// BM_SymbolFrameHook is the machine alone; BM_SymbolDraw draws both passes
// of the state it reached (ten zoomed and rotated sub-objects and a turned
// card per slot).
#include "bench_support.h"

#include <string>
#include <vector>

#include "engine.h"
#include "platform/headless_platform.h"
#include "presentation/manga_symbols.h"

using namespace qarn;

namespace {

constexpr int kW = 1024, kH = 768;

// A block whose loop never ends the run: ten commands a frame, sub-object
// commands among them, the program filled to its last bytes.
std::vector<std::string> longestBlock() {
    std::vector<std::string> lines{":LONG", "TYPE:ABS", "GRA:A,B,C,D"};
    std::string table = "TABLE1R";
    for (int i = 0; i < 100; ++i) table += "," + std::to_string(i * 3);
    lines.push_back(table);
    lines.push_back("TABLE2,1,2,3,4,3,2");
    lines.push_back("D600,[-1");
    for (int n = 0; n < 10; ++n)
        lines.push_back("#" + std::to_string(n) + " " + std::to_string(1 + n % 4) + ",>1,>2,200,1500,?" +
                        std::to_string(n % 10));
    std::string body = "X>1,Y>2,RY+3,RX+1,R+2,M>2,F-1,?1+1";
    for (int i = 0; i < 138; ++i) body += ",?2+1,X>1"; // 996 bytes with the loop end and the end command
    lines.push_back(body);
    lines.push_back("]");
    return lines;
}

struct SymbolEngine : bench::ScreenEngine {
    SymbolEngine() : ScreenEngine(kW, kH) {
        const std::vector<std::string> block = longestBlock();
        for (int slot = 0; slot < kSymbolSlots; ++slot) {
            applySymbolDefinition(e, block, "LONG", slot, false);
            SymbolSlot& s = e.symbols.slots[size_t(slot)];
            s.originX = 150 + 180 * slot;
            s.originY = 300;
            for (int k = 0; k < s.frameCount; ++k) { // no archives: noise pictures of 96 x 96
                SymbolFrame& f = s.frames[size_t(k)];
                f.graphic = bench::makePicture(e.graphics, 96, 96, true, uint32_t(k + 1));
                f.width = f.height = 96;
            }
        }
    }
};

template <typename Frame>
void run(benchmark::State& state, Frame frame) {
    bench::timedBesideMemcpy(state, kW, kH, frame);
}

void BM_SymbolFrameHook(benchmark::State& state) {
    SymbolEngine s;
    run(state, [&] { symbolFrame(s.e); });
    const SymbolSlot& last = s.e.symbols.slots[4];
    int end = kSymbolProgramBytes - 1; // the loop end stands before the final end command
    while (end > 0 && last.program[size_t(end)] == SymEnd) --end;
    if (last.state != SymbolRunning || end < 990) state.SkipWithError("not the longest program");
    state.counters["program_bytes"] = end + 2;
}

void BM_SymbolDraw(benchmark::State& state) {
    SymbolEngine s;
    for (int i = 0; i < 30; ++i) symbolFrame(s.e);
    run(state, [&] {
        drawSymbols(s.e, 0);
        drawSymbols(s.e, 1);
    });
}

} // namespace

BENCHMARK(BM_SymbolFrameHook);
BENCHMARK(BM_SymbolDraw);
