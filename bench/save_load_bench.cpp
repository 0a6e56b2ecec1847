// Speed of saving and loading. BM_SlotWrite writes one full slot file (a
// 160 x 120 thumbnail, 176818 bytes) through the atomic writer into a real
// folder, flush and rename included; BM_SlotRead reads one back and checks
// and decodes it. BM_ThumbnailScale scales a 1024 x 768 screen capture to
// the thumbnail, beside a memcpy of the back buffer (counter "x_memcpy").
#include "bench_support.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "screens/save_files.h"
#include "screens/save_load.h"

using namespace qarn;

namespace {

// Times slot files on disk and the scaling of their thumbnail. The write and read cases share the
// contents made by fullSlot(), and each works in its own temporary folder, which goes when its
// Folder does. The thumbnail size here has to agree between encoding, the read cap and decoding.
// The scaling case uses no files.
constexpr int kThumbW = 160, kThumbH = 120;

struct Folder {
    std::filesystem::path path;
    Folder() {
        std::string t = (std::filesystem::temp_directory_path() / "qarn-bench-XXXXXX").string();
        // mkdtemp writes the final name over the X's in t, so path is taken from t only
        // afterwards.
        if (!mkdtemp(t.data())) std::abort();
        path = t;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

std::string fullSlot() {
    SlotText t;
    t.summary = "2026/12/19 06:30:00\nA scene";
    t.script = "NIGHT";
    for (int i = 0; i < 200; ++i) t.backlog.push_back({"A,B", "BG01", "name,voice", std::string(120, 'x')});
    auto banks = std::make_unique<SlotBanks>();
    // The cast keeps the low 16 bits, so index 32768 would be stored as -32768.
    for (size_t i = 0; i < banks->v.size(); ++i) banks->v[i] = int16_t(i);
    std::vector<uint32_t> thumb(size_t(kThumbW) * kThumbH, 0xFF336699u);
    return encodeSlotFile(t, thumb, kThumbW, kThumbH, *banks);
}

void BM_SlotWrite(benchmark::State& state) {
    Folder dir;
    const std::string bytes = fullSlot(), path = (dir.path / "save01.sav").string();
    // The path stays the same, so from the second iteration on the write replaces an existing
    // file.
    for (auto _ : state)
        if (!writeFileAtomically(path, bytes)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_SlotRead(benchmark::State& state) {
    Folder dir;
    const std::string path = (dir.path / "save01.sav").string();
    writeFileAtomically(path, fullSlot());
    for (auto _ : state) {
        auto bytes = readRegularFile(path, slotFileSize(kThumbW, kThumbH), PastCap::Refuse);
        // A failed read skips the decode and leaves slot empty, so one check covers both failures.
        auto slot = bytes ? decodeSlotFile(*bytes, kThumbW, kThumbH) : std::nullopt;
        if (!slot) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(slot);
    }
}

void BM_ThumbnailScale(benchmark::State& state) {
    constexpr int kW = 1024, kH = 768;
    std::vector<uint32_t> screen(size_t(kW) * kH);
    // The cast keeps the low 32 bits: i = 2 gives 5308871522, stored as 1013904226. Neighbouring
    // pixels thus differ widely.
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint32_t(i * 2654435761u);
    const double copy = bench::memcpySeconds(kW, kH);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        auto thumb = scaleThumbnail(screen.data(), kW, kH, kW, kThumbW, kThumbH, 4);
        benchmark::DoNotOptimize(thumb.data());
        // The time includes making the returned thumbnail but not freeing it, which happens at the
        // end of the loop body.
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_memcpy"] = total / double(state.iterations()) / copy;
}

} // namespace

BENCHMARK(BM_SlotWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailScale)->Unit(benchmark::kMicrosecond);
