// Decoding a 1024 x 768 picture in the engine's format against libpng
// decoding the same picture as PNG, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unistd.h>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "platform/game_folder.h"
#include "resources/picture_codec.h"

namespace {

// A picture like a game background: gradients, flat areas and some grain.
std::vector<uint32_t> scene() {
    std::vector<uint32_t> px(1024 * 768);
    std::mt19937 rng(3);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint32_t grain = rng() % 6;
            uint32_t r = (x / 4 + grain) & 0xFF, g = (y / 3 + grain) & 0xFF, b = ((x + y) / 8) & 0xFF;
            if ((x / 128 + y / 96) % 3 == 0) r = g = b = 200;
            px[size_t(y) * 1024 + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return px;
}

struct Inputs {
    std::vector<uint8_t> codec;
    std::string png;
    Inputs() {
        const auto px = scene();
        codec = *qarn::encodePictureSmallest(1024, 768, std::span(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4));
        char name[] = "/tmp/qarn-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        qarn::writePng(name, px.data(), 1024, 768, 1024);
        png = qarn::readWholeFile(name).value_or("");
        std::remove(name);
    }
};

const Inputs& inputs() {
    static const Inputs in;
    return in;
}

void BM_DecodeCodecPicture(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state) benchmark::DoNotOptimize(qarn::decodePictureBytes(in.codec));
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
    state.counters["stream_bytes"] = double(in.codec.size());
}
BENCHMARK(BM_DecodeCodecPicture)->Unit(benchmark::kMillisecond);

void BM_DecodePngPicture(benchmark::State& state) {
    const auto& in = inputs();
    for (auto _ : state)
        benchmark::DoNotOptimize(qarn::decodePng(std::span(reinterpret_cast<const uint8_t*>(in.png.data()), in.png.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
    state.counters["file_bytes"] = double(in.png.size());
}
BENCHMARK(BM_DecodePngPicture)->Unit(benchmark::kMillisecond);

// Encoding a large noisy picture, the encoder's worst case: past 4 MiB of
// pixels it chooses its stages on a sample and bounds its search.
void BM_EncodeLargeNoise(benchmark::State& state) {
    const int w = 2048, h = 2048;
    std::vector<uint8_t> px(size_t(w) * h * 4);
    std::mt19937 rng(7);
    for (auto& b : px) b = static_cast<uint8_t>(rng());
    for (auto _ : state) benchmark::DoNotOptimize(qarn::encodePictureSmallest(w, h, px));
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}
BENCHMARK(BM_EncodeLargeNoise)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
