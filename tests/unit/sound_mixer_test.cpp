// The mixer: three overlapping copies per handle, loops, rate changes, the
// volume law, streams and clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound_decode.h"
#include "platform/sound_mixer.h"

namespace qarn {
namespace {

std::shared_ptr<PcmSound> constant(int value, size_t frames, int channels = 1, int rate = 48000) {
    auto s = std::make_shared<PcmSound>();
    s->rate = rate;
    s->channels = channels;
    s->samples.assign(frames * static_cast<size_t>(channels), static_cast<int16_t>(value));
    return s;
}

std::vector<int16_t> mix(SoundMixer& m, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    m.mix(out.data(), frames);
    return out;
}

TEST(SoundMixer, ThreeCopiesOverlapAndTheFourthReplacesTheOldest) {
    SoundMixer m;
    const int h = m.create(constant(1000, 100));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(m.play(h, false));
    EXPECT_EQ(mix(m, 10)[0], 3000);
    m.play(h, false); // the oldest copy restarts: still three
    EXPECT_EQ(mix(m, 10)[0], 3000);
    auto rest = mix(m, 100);
    EXPECT_EQ(rest[2 * 79], 3000);  // the two first copies end 80 frames on
    EXPECT_EQ(rest[2 * 81], 1000);
    EXPECT_EQ(rest[2 * 91], 0);     // the restarted copy ends 10 frames later
    EXPECT_FALSE(m.playing(h));
}

TEST(SoundMixer, LoopsRatesVolumesAndClamping) {
    SoundMixer m;
    const int h = m.create(constant(20000, 10, 2));
    m.play(h, true);
    m.play(h, true);
    auto out = mix(m, 50);
    EXPECT_EQ(out[98], 32767) << "two copies at 20000 clamp";
    EXPECT_TRUE(m.playing(h));
    m.stop(h);
    EXPECT_FALSE(m.playing(h));
    // Half the rate of a 24 kHz sound: 10 frames last 40 output frames.
    const int slow = m.create(constant(100, 10, 1, 24000));
    m.setRate(slow, 0.5);
    m.play(slow, false);
    out = mix(m, 50);
    EXPECT_EQ(out[2 * 38], 100);
    EXPECT_EQ(out[2 * 41], 0);
    // Volume law: 0 silent, 255 unity, monotonic, 128 about -25 dB.
    EXPECT_EQ(SoundMixer::volumeGain(0), 0);
    EXPECT_EQ(SoundMixer::volumeGain(255), 65536);
    for (int v = 1; v < 255; ++v) EXPECT_LT(SoundMixer::volumeGain(v), SoundMixer::volumeGain(v + 1)) << v;
    EXPECT_NEAR(20 * std::log10(SoundMixer::volumeGain(128) / 65536.0), -24.9, 0.1);
    EXPECT_EQ(SoundMixer::attenuationGain(9999), 0);
    EXPECT_EQ(m.create(nullptr), -1);
    m.play(12345, false); // bad handles do nothing
}

TEST(SoundMixer, StreamsPlayTheRingOnceOrLooped) {
    SoundMixer m;
    const int s = m.createStream(48000, 1, 8);
    std::vector<int16_t> ramp = {1, 2, 3, 4, 5, 6, 7, 8};
    m.writeStream(s, 6, ramp.data(), 4); // wraps: 1 2 at 6, 7; 3 4 at 0, 1
    m.playStream(s, false);
    auto out = mix(m, 10);
    const std::vector<int16_t> left = {out[0], out[2], out[4], out[6], out[8], out[10], out[12], out[14], out[16]};
    EXPECT_EQ(left, (std::vector<int16_t>{3, 4, 0, 0, 0, 0, 1, 2, 0}));
    EXPECT_FALSE(m.streamPlaying(s));
    m.rewindStream(s);
    m.playStream(s, true);
    out = mix(m, 16);
    EXPECT_EQ(out[2 * 14], 1);
    EXPECT_EQ(m.streamPlayed(s), 16u);
}

TEST(SoundDecode, DamagedFilesAreRefused) {
    std::string error;
    EXPECT_FALSE(decodeOgg("OggS\0\0\0\0garbage", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decodeWav("RIFF\x10\0\0\0WAVEfmt ", error));
    std::string wav = wavFileBytes(std::vector<int16_t>(8, 5).data(), 4, 2, 48000);
    auto ok = decodeWav(wav, error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->frames(), 4u);
    wav.resize(wav.size() - 5); // a cut data chunk keeps its whole frames
    ok = decodeWav(wav, error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->frames(), 2u);
}

} // namespace
} // namespace qarn
