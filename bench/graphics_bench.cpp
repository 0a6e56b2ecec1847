// Speed of the rasteriser at 1024 x 768, each case beside a memcpy of the
// same number of bytes (the whole back buffer) measured in the same run: the
// counter "x_memcpy" is the case's time divided by that memcpy's time. The
// argument selects the kernels: 0 reference, 1 SSE2, 2 AVX2.
#include "bench_support.h"

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/graphics.h"

using namespace qarn;

namespace {

// Times one full-size draw per case. A drawing case makes its pictures and sets its blend state
// untimed, then hands run() a lambda holding the single draw; run() picks the kernels, measures
// the memcpy and clocks the draws itself. BM_Memcpy stands apart: it draws nothing and serves as
// the plain figure for the copy.
constexpr int kW = 1024, kH = 768;

double memcpySeconds() { return bench::memcpySeconds(kW, kH); }
using bench::makePicture;

int makeRule(Graphics& g, int w, int h) {
    int img = g.makeImage(w, h, false);
    auto* p = reinterpret_cast<uint32_t*>(g.imagePixels(img));
    // The low byte of x + y is repeated in the three low bytes of the pixel: at x = 200, y = 100
    // the sum 300 becomes 44 (0x2C) and the pixel 0x2C2C2C. At 1024 x 768 each of the 256 values
    // occurs 3072 times.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[y * w + x] = ((x + y) & 0xFF) * 0x010101u;
    int gr = g.makeRuleGraphicFromImage(img);
    g.deleteImage(img);
    return gr;
}

template <typename Draw>
void run(benchmark::State& state, Graphics& g, Draw draw) {
    // The parameter draw does not hide the namespace here, because a name before :: is looked up
    // among namespaces and types only.
    g.setKernelLevel(static_cast<draw::KernelLevel>(state.range(0)));
    // An unsupported level ends the case here, before the lambda has run once.
    if (!draw::kernelLevelSupported(static_cast<draw::KernelLevel>(state.range(0)))) {
        state.SkipWithError("kernel level not supported here");
        return;
    }
    const double copy = memcpySeconds();
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        draw();
        benchmark::DoNotOptimize(g.backBuffer());
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The mean draw over the fastest copy: 100 draws in 0.05 s beside a copy of 0.00025 s give
    // 0.0005 / 0.00025 = 2. Load during the draws therefore raises the figure.
    state.counters["x_memcpy"] = total / state.iterations() / copy;
    // Counts 3145728 bytes for each draw, whatever area it really touches. int64_t{kW} widens the
    // product.
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> a(kW * kH, 0x12345678), b(kW * kH);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_memcpy"] = 1.0;
    state.SetBytesProcessed(state.iterations() * int64_t{kW} * kH * 4);
}

void BM_OpaqueCopy(benchmark::State& state) {
    Graphics g(kW, kH);
    int gr = makePicture(g, kW, kH, false, 1);
    run(state, g, [&] { g.draw(0, 0, gr, false); });
}

void BM_AlphaBlendParam(benchmark::State& state) {
    Graphics g(kW, kH);
    int gr = makePicture(g, kW, kH, true, 2);
    g.setBlendMode(BlendMode::Alpha, 160);
    run(state, g, [&] { g.draw(0, 0, gr, true); });
}

// The blend of BM_AlphaBlendParam with a brightness for each channel added, so the gap between the
// two is about what the brightness costs.
void BM_AlphaBlendBrightness(benchmark::State& state) {
    Graphics g(kW, kH);
    int gr = makePicture(g, kW, kH, true, 3);
    g.setBlendMode(BlendMode::Alpha, 160);
    g.setDrawBright(200, 150, 100);
    run(state, g, [&] { g.draw(0, 0, gr, true); });
}

void BM_BilinearStretch15(benchmark::State& state) {
    Graphics g(kW, kH);
    // Integer division makes the source 682 x 512, which the draw enlarges about 1.5 times to the
    // full screen.
    int gr = makePicture(g, kW * 2 / 3, kH * 2 / 3, true, 4);
    g.setBlendMode(BlendMode::Alpha, 255);
    g.setBilinear(true);
    run(state, g, [&] { g.drawStretched(0, 0, kW, kH, gr, true); });
}

void BM_RotatedScaled(benchmark::State& state) {
    Graphics g(kW, kH);
    int gr = makePicture(g, kW, kH, true, 5);
    g.setBlendMode(BlendMode::Alpha, 255);
    g.setBilinear(true);
    // Scaled so that the turned picture covers about the whole screen.
    run(state, g, [&] { g.drawRotated(kW / 2.0, kH / 2.0, 1.2, 0.3, gr, true); });
}

// The same picture (seed 5), scale and angle as BM_RotatedScaled; with only the filter switched
// off, the difference is the cost of bilinear sampling.
void BM_RotatedScaledNearest(benchmark::State& state) {
    Graphics g(kW, kH);
    int gr = makePicture(g, kW, kH, true, 5);
    g.setBlendMode(BlendMode::Alpha, 255);
    g.setBilinear(false);
    run(state, g, [&] { g.drawRotated(kW / 2.0, kH / 2.0, 1.2, 0.3, gr, true); });
}

void BM_RuleDraw(benchmark::State& state) {
    Graphics g(kW, kH);
    int gr = makePicture(g, kW, kH, false, 6);
    int rule = makeRule(g, kW, kH);
    g.setBlendMode(BlendMode::Alpha, 255);
    run(state, g, [&] { g.drawRule(0, 0, gr, true, rule, 128, 64); });
}

void BM_BoxFill(benchmark::State& state) {
    Graphics g(kW, kH);
    g.setBlendMode(BlendMode::None, 255);
    run(state, g, [&] { g.drawBox(0, 0, kW, kH, 0x336699, true); });
}

void BM_BoxFillBlend(benchmark::State& state) {
    Graphics g(kW, kH);
    g.setBlendMode(BlendMode::Alpha, 100);
    run(state, g, [&] { g.drawBox(0, 0, kW, kH, 0x336699, true); });
}

} // namespace

BENCHMARK(BM_Memcpy);
// Registers the case three times, with the arguments 0, 1 and 2. A case that goes through run()
// needs an argument, since run() reads range(0); BM_Memcpy does not.
BENCHMARK(BM_OpaqueCopy)->DenseRange(0, 2);
BENCHMARK(BM_AlphaBlendParam)->DenseRange(0, 2);
BENCHMARK(BM_AlphaBlendBrightness)->DenseRange(0, 2);
BENCHMARK(BM_BilinearStretch15)->DenseRange(0, 2);
BENCHMARK(BM_RotatedScaled)->DenseRange(0, 2);
BENCHMARK(BM_RotatedScaledNearest)->DenseRange(0, 2);
BENCHMARK(BM_RuleDraw)->DenseRange(0, 2);
BENCHMARK(BM_BoxFill)->DenseRange(0, 2);
BENCHMARK(BM_BoxFillBlend)->DenseRange(0, 2);
