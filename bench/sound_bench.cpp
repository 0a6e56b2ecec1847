// Speed of the sound path: mixing one second of 48 kHz stereo with music
// (a stream), a voice, an effect and eight loop channels playing (counter
// "cpu_share": the mixing time as a share of the second it produces);
// decoding a WADY track (counter "x_realtime"); decoding an Ogg Vorbis
// track through our decoder beside libvorbisfile's own decode of the same
// bytes; decoding and converting one 640 x 480 movie frame to BGRA.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "platform/movie_player.h"
#include "platform/sound_decode.h"
#include "platform/sound_mixer.h"
#include "sound/wady.h"
#include "../tests/support/movie_maker.h"
#include "../tests/support/sound_maker.h"

using namespace qarn;

namespace {

std::shared_ptr<PcmSound> tone(double hz, double seconds, int rate) {
    auto s = std::make_shared<PcmSound>();
    s->rate = rate;
    s->channels = 2;
    s->samples = test::sineTone(hz, seconds, 6000, rate);
    return s;
}

void BM_MixOneSecond(benchmark::State& state) {
    SoundMixer m;
    // Voice and effect at 44.1 kHz (resampled), loops at 48 kHz.
    const int voice = m.create(tone(330, 4, 44100)), effect = m.create(tone(660, 4, 44100));
    m.setVolume(voice, 200);
    m.setVolume(effect, 180);
    m.play(voice, true);
    m.play(effect, true);
    for (int i = 0; i < 8; ++i) {
        const int h = m.create(tone(100 + 50 * i, 2, 48000));
        m.setVolume(h, 100 + 10 * i);
        m.play(h, true);
    }
    const int music = m.createStream(44100, 2, 44100 * 4);
    auto pcm = test::sineTone(220, 4, 8000, 44100);
    m.writeStream(music, 0, pcm.data(), 44100 * 4);
    m.setStreamAttenuation(music, 300);
    m.playStream(music, true);
    std::vector<int16_t> out(2 * SoundMixer::kRate);
    for (auto _ : state) {
        // In device-sized buffers, as the callback mixes.
        for (size_t at = 0; at < size_t(SoundMixer::kRate); at += 1024)
            m.mix(out.data() + 2 * at, std::min<size_t>(1024, SoundMixer::kRate - at));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cpu_share"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

void BM_WadyDecode(benchmark::State& state) {
    const std::string file = encodeWady(test::sineTone(440, 10, 12000, 44100), 2, 44100, WadyEncodeOptions{});
    std::string error;
    auto header = parseWadyHeader(file, file.size() - kWadyHeaderSize, error);
    std::vector<int16_t> out(size_t(header->frames()) * 2);
    for (auto _ : state) {
        WadyDecoder d(*header, std::string_view(file).substr(kWadyHeaderSize));
        benchmark::DoNotOptimize(d.decode(out.data(), header->frames(), false));
    }
    // Seconds of sound decoded per second of decoding.
    state.counters["x_realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WadyDecode)->Unit(benchmark::kMillisecond);

const std::string& oggTrack() {
    static const std::string track = test::oggOf(test::sineTone(440, 10, 12000, 44100), 44100);
    return track;
}

void BM_OggDecodeOurs(benchmark::State& state) {
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(decodeOgg(oggTrack(), error));
    state.counters["x_realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeOurs)->Unit(benchmark::kMillisecond);

// libvorbisfile reading the same bytes from a file, into one buffer.
void BM_OggDecodeLibvorbisfile(benchmark::State& state) {
    std::string pathText = (std::filesystem::temp_directory_path() / "qarn-bench-XXXXXX").string();
    char* path = pathText.data();
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, oggTrack().data(), oggTrack().size()) != ssize_t(oggTrack().size())) {
        state.SkipWithError("cannot write the track");
        return;
    }
    close(fd);
    std::vector<char> pcm(10 * 44100 * 4 + 65536);
    for (auto _ : state) {
        OggVorbis_File f;
        if (ov_fopen(path, &f) != 0) break;
        size_t at = 0;
        int section = 0;
        long got;
        while ((got = ov_read(&f, pcm.data() + at, int(std::min<size_t>(4096, pcm.size() - at)), 0, 2, 1, &section)) > 0)
            at += size_t(got);
        ov_clear(&f);
        benchmark::DoNotOptimize(at);
    }
    std::remove(path);
    state.counters["x_realtime"] = benchmark::Counter(10.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OggDecodeLibvorbisfile)->Unit(benchmark::kMillisecond);

// One 640 x 480 MPEG-1 frame decoded and converted to BGRA.
void BM_MovieFrame(benchmark::State& state) {
    const std::string path = (std::filesystem::temp_directory_path() / "qarn-bench-movie.mpg").string();
    std::vector<test::ClipColour> colours;
    for (int i = 0; i < 8; ++i) colours.push_back({30 * i, 255 - 30 * i, 128});
    if (!test::writeMpegClip(path, 640, 480, colours, 25, 440, 0)) {
        state.SkipWithError("no MPEG-1 encoder");
        return;
    }
    std::string error;
    std::unique_ptr<MoviePlayer> movie;
    int64_t ms = 0;
    for (auto _ : state) {
        if (!movie || movie->finished()) {
            state.PauseTiming();
            movie = MoviePlayer::openFile(path, error);
            ms = 0;
            state.ResumeTiming();
        }
        movie->advanceTo(ms);
        ms += 40;
        benchmark::DoNotOptimize(movie->frame().data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMicrosecond);

} // namespace
