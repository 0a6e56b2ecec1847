// Speed of the message window at 1024 x 768, beside a memcpy of the back
// buffer measured in the same run (counter "x_memcpy"):
// BM_MessageLayout lays out a three-line message of 90 characters with two
// inline tags, the glyph pictures included (CLS, then the three lines);
// BM_MessageWindowDraw draws a full window of 150 characters (five lines
// of 30, all shown) in one frame of the window pass. The glyphs come from a
// real atlas of size 24.
#include "bench_support.h"

#include "engine.h"
#include "platform/headless_platform.h"
#include "platform/text_encoding.h"
#include "presentation/message_window.h"
#include "script/setting_values.h"
#include "script/system_values.h"

using namespace qarn;

namespace {

constexpr int kW = 1024, kH = 768;

struct WindowEngine : bench::ScreenEngine {
    WindowEngine() : ScreenEngine(kW, kH) {
        GlyphStyle& st = e.glyphs.style;
        st.faceName = fromUtf8("ＭＳ 明朝").value();
        st.size = 24;
        st.cellWidth = 36;
        st.cellHeight = 46;
        renderAtlas(st, e.glyphs.file, 0);
        e.glyphs.glyphBytes = 2 * 36 * 46;
        buildHiraganaImages(e, 0);
        e.config.normalWindow = {26, 34, 30, 5, 1000, 220, 12, 540, 960, 200, 20, 10};
        e.vars.s[sysval::MessageWindowType] = -1;
        selectMessageWindowType(e, 0);
        e.vars.g[setting::TextSpeed] = 255;
        e.vars.g[setting::WindowOpacity] = 255;
        e.vars.s[sysval::TextColours] = int32_t(0xFFFFFFFF);
    }
};

std::string line30(int k) {
    static const char* kLines[] = {"夜の海は静かで、灯台の光だけがゆっくりと回っている。遠くに船が", "見えたような気がしたが、それは波に映る月の影だった。彼は階段を",
                                   "上りながら、祖父が話してくれた古い約束のことを思い出していた。", "灯りを絶やしてはならない。誰かが必ずこの光を頼りに帰ってくる。",
                                   "その言葉を胸に、彼は今夜もレンズを磨き、火をともす準備をした。"};
    return fromUtf8(kLines[k % 5]).value();
}

template <typename Work>
void run(benchmark::State& state, Work work) {
    state.counters["ms"] = bench::timedBesideMemcpy(state, kW, kH, work) * 1000;
}

void BM_MessageLayout(benchmark::State& state) {
    WindowEngine w;
    const std::string lines[3] = {line30(0) + "[W 100]", "[cv v001]" + line30(1), line30(2)};
    run(state, [&] {
        endMessagePage(w.e);
        for (const std::string& l : lines) showMessageText(w.e, l, int32_t(0xFFFFFFFF));
        benchmark::DoNotOptimize(w.e.message.layout.items.data());
    });
}

void BM_MessageWindowDraw(benchmark::State& state) {
    WindowEngine w;
    for (int k = 0; k < 5; ++k) showMessageText(w.e, line30(k), int32_t(0xFFFFFFFF));
    w.e.graphics.setDrawTargetBackBuffer();
    drawMessageWindow(w.e); // the characters come up in this first frame
    run(state, [&] {
        drawMessageWindow(w.e);
        benchmark::DoNotOptimize(w.e.graphics.backBuffer());
    });
}

} // namespace

BENCHMARK(BM_MessageLayout);
BENCHMARK(BM_MessageWindowDraw);
