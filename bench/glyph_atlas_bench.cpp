// Building the whole glyph atlas at size 24 on one thread and on every core,
// and loading its cache file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/text_encoding.h"
#include "presentation/glyph_atlas.h"

namespace {

// Builds and loads the glyph atlas for one fixed style, so that the two times can be set side by
// side. The build case passes its argument on as the thread count. The load case renders an atlas
// untimed, writes it to a file named after the process id, reads it back in the timed loop with
// the style it was rendered from, and unlinks it at the end.
qarn::GlyphStyle style24() {
    qarn::GlyphStyle st;
    st.faceName = qarn::fromUtf8("ＭＳ 明朝").value();
    st.size = 24;
    st.cellWidth = 36;
    st.cellHeight = 46;
    return st;
}

void BM_BuildAtlas(benchmark::State& state) {
    const qarn::GlyphStyle st = style24();
    std::vector<uint8_t> file;
    for (auto _ : state) {
        qarn::renderAtlas(st, file, int(state.range(0)));
        benchmark::DoNotOptimize(file.data());
    }
    state.SetLabel(state.range(0) == 0 ? "all cores" : "one thread");
}
// The fixed count replaces the library's own search for a run length: each argument builds the
// atlas twice.
BENCHMARK(BM_BuildAtlas)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LoadFontset(benchmark::State& state) {
    const qarn::GlyphStyle st = style24();
    std::vector<uint8_t> file;
    qarn::renderAtlas(st, file, 0);
    const std::string path = "/tmp/qarn-bench-fontset-" + std::to_string(getpid());
    qarn::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    std::vector<uint8_t> loaded;
    for (auto _ : state) {
        if (!qarn::readFontsetFile(path, st, loaded)) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(loaded.data());
    }
    unlink(path.c_str());
}
BENCHMARK(BM_LoadFontset)->Unit(benchmark::kMillisecond);

} // namespace
