// Speed of one frame of each transition at 1024 x 768 (drawTransition over
// a composed back buffer, the progress held mid-way), beside a memcpy of the
// back buffer measured in the same run (counter "x_memcpy"); and the start
// of a transition, whose cost is the capture of the screen. The argument
// selects the kernels: 0 reference, 1 SSE2, 2 AVX2.
#include "bench_support.h"

#include <chrono>
#include <memory>

#include "engine.h"
#include "platform/headless_platform.h"
#include "presentation/transitions.h"
#include "script/system_values.h"

using namespace qarn;

namespace {

constexpr int kW = 1024, kH = 768;

struct FxBench : bench::ScreenEngine {
    int scene = -1;
    explicit FxBench(benchmark::State& state) : ScreenEngine(kW, kH) {
        e.graphics.setKernelLevel(static_cast<draw::KernelLevel>(state.range(0)));
        scene = bench::makePicture(e.graphics, kW, kH, false, 5);
        e.graphics.draw(0, 0, bench::makePicture(e.graphics, kW, kH, false, 6), false);
    }
    // A grey rule picture of the screen size, as MASK would load.
    void ruleImage() {
        Graphics& g = e.graphics;
        TransitionState& t = e.transition;
        t.ruleImage = g.makeImage(kW, kH, false);
        auto* p = reinterpret_cast<uint32_t*>(g.imagePixels(t.ruleImage));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) p[y * kW + x] = ((x + y) & 0xFF) * 0x010101u;
        t.ruleGraphic = g.makeRuleGraphicFromImage(t.ruleImage);
    }
};

bool supported(benchmark::State& state) {
    if (draw::kernelLevelSupported(static_cast<draw::KernelLevel>(state.range(0)))) return true;
    state.SkipWithError("kernel level not supported here");
    return false;
}

// One frame of `effect` held at `progress`: the new scene is copied into
// the back buffer outside the timing, then the transition is drawn.
void frameOf(benchmark::State& state, int effect, int32_t progress, bool rule) {
    if (!supported(state)) return;
    FxBench b(state);
    Engine& e = b.e;
    if (rule) b.ruleImage();
    updateScreen(e, effect);
    const int running = e.transition.effect;
    const double copy = bench::memcpySeconds(kW, kH);
    double total = 0;
    for (auto _ : state) {
        e.graphics.draw(0, 0, b.scene, false);
        e.transition.effect = running;
        e.transition.progress = progress;
        e.game.mediaState = MediaSkippableFade;
        auto start = std::chrono::steady_clock::now();
        drawTransition(e);
        benchmark::DoNotOptimize(e.graphics.backBuffer());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / copy;
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

void BM_FxFade(benchmark::State& state) { frameOf(state, 3, 128, false); }
void BM_FxCrossFade(benchmark::State& state) { frameOf(state, 130, 150, false); }
void BM_FxRuleSoft(benchmark::State& state) { frameOf(state, 5, 128, true); }
void BM_FxRuleHard(benchmark::State& state) { frameOf(state, 8, 128, true); }
void BM_FxMaskDissolve(benchmark::State& state) { frameOf(state, 19, 128, false); }
void BM_FxBlinds(benchmark::State& state) { frameOf(state, 11, 30, false); }
void BM_FxBlindsRows(benchmark::State& state) { frameOf(state, 12, 30, false); }
void BM_FxIrisOpening(benchmark::State& state) { frameOf(state, 17, 15, false); }
void BM_FxIrisClosing(benchmark::State& state) { frameOf(state, 18, 15, false); }

// The start of a fade: the screen-size capture graphic made and filled.
void BM_FxStartCapture(benchmark::State& state) {
    if (!supported(state)) return;
    FxBench b(state);
    Engine& e = b.e;
    const double copy = bench::memcpySeconds(kW, kH);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        updateScreen(e, 3);
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        endTransition(e);
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / copy;
}

} // namespace

BENCHMARK(BM_FxFade)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxCrossFade)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxRuleSoft)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxRuleHard)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxMaskDissolve)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxBlinds)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxBlindsRows)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxIrisOpening)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxIrisClosing)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_FxStartCapture)->Arg(2);
