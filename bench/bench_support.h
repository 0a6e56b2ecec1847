// Shared pieces of the benchmarks: the memcpy baseline and noise pictures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine.h"
#include "platform/graphics/graphics.h"
#include "platform/headless_platform.h"

namespace qarn::bench {

// A headless engine with a w x h screen: where every engine-level case starts.
struct ScreenEngine {
    HeadlessPlatform platform;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(platform);
    Engine& e = *engine;
    ScreenEngine(int w, int h) {
        e.shell.screenWidth = w;
        e.shell.screenHeight = h;
        e.graphics.resize(w, h);
    }
};

// The fastest of 50 copies of a w x h back buffer's bytes, measured again by
// each case just before its draws, so that both meet the same load on a
// shared machine.
inline double memcpySeconds(int w, int h) {
    std::vector<uint32_t> a(size_t(w) * size_t(h), 0x12345678), b(a.size());
    double t = 1e9;
    for (int i = 0; i < 50; ++i) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        t = std::min(t, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return t;
}

// Runs `work` once an iteration, timing each run; sets the counter
// "x_memcpy" (the mean time over a w x h memcpy measured just before) and
// returns the mean time in seconds.
template <typename Work>
double timedBesideMemcpy(benchmark::State& state, int w, int h, Work work) {
    const double copy = memcpySeconds(w, h);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        work();
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double mean = state.iterations() > 0 ? total / double(state.iterations()) : 0;
    state.counters["x_memcpy"] = mean / copy;
    return mean;
}

// A graphic of noise (with alpha, the alpha byte is noise too).
inline int makePicture(Graphics& g, int w, int h, bool alpha, uint32_t seed) {
    std::mt19937 rng(seed);
    int img = g.makeImage(w, h, alpha);
    auto* p = reinterpret_cast<uint32_t*>(g.imagePixels(img));
    for (int i = 0; i < w * h; ++i) p[i] = rng();
    int gr = g.makeGraphicFromImage(img);
    g.deleteImage(img);
    return gr;
}

} // namespace qarn::bench
