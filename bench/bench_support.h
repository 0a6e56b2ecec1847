// Shared pieces of the benchmarks: the memcpy baseline and noise pictures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/graphics.h"

namespace qarn::bench {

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

// Runs `frame` for each iteration of the case and reports its mean time
// over the memcpy of a w x h back buffer as the counter "x_memcpy".
template <typename Frame>
void timeAgainstMemcpy(benchmark::State& state, int w, int h, Frame frame) {
    const double copy = memcpySeconds(w, h);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        frame();
        benchmark::ClobberMemory();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / copy;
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
