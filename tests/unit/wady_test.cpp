// The WADY codec: hand-made streams of each form, round trips of generated
// signals within the error bound, the loop with the header's predictors,
// and refused headers.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "resources/bytes.h"
#include "sound/wady.h"

namespace qarn {
namespace {

std::string header(int scale, int channels, uint32_t rate, uint32_t length, uint32_t loopEnd = 0,
                   uint32_t loopStart = 0, int16_t p0 = 0, int16_t p1 = 0) {
    // Bytes that are not written below stay 0. A loop end of 0 stands for the end of the data, as
    // the loop test shows.
    std::string h(kWadyHeaderSize, '\0');
    h.replace(0, 4, "WADY");
    writeU8(h, 5, static_cast<uint32_t>(scale));
    writeU16(h, 6, static_cast<uint32_t>(channels));
    writeU32(h, 8, rate);
    writeU32(h, 12, length);
    writeU32(h, 20, loopEnd);
    writeU32(h, 24, loopStart);
    // The cast keeps the bit pattern, so a negative predictor such as -7 is stored in two's
    // complement.
    writeU16(h, 28, static_cast<uint16_t>(p0));
    writeU16(h, 30, static_cast<uint16_t>(p1));
    return h;
}

std::vector<int16_t> decodeAll(const std::string& file, size_t frames, bool silentAfterLoop = false) {
    std::string error;
    auto h = parseWadyHeader(file, file.size() - kWadyHeaderSize, error);
    EXPECT_TRUE(h) << error;
    // The check above records the failure but does not stop the function, and reading an empty
    // result would be undefined.
    if (!h) return {};
    WadyDecoder d(*h, std::string_view(file).substr(kWadyHeaderSize));
    std::vector<int16_t> out(frames * static_cast<size_t>(h->channels));
    // decode returns frames, not samples, so the count is multiplied by the channels. A stream
    // that ends early gives a shorter vector, which the callers compare.
    out.resize(d.decode(out.data(), frames, silentAfterLoop) * static_cast<size_t>(h->channels));
    return out;
}

// Codes below 128 are deltas times the scale: 63 stands for +1000 and 127 for -1000. Absolute
// codes are signed seven-bit values times 512, so 0xBF gives 63 x 512 = 32256 and 0xC0 gives
// -32768. A sum past 16 bits wraps: 32256 + 40 x 1000 - 65536 = 6720. Stereo bytes alternate
// between the channels.
TEST(Wady, HandMadeStreamsOfEachForm) {
    const struct {
        const char* what;
        int scale, channels;
        std::string data;
        std::vector<int16_t> expected;
    } cases[] = {
        // Deltas: codes 1, 63, 64 (zero), 65 (-2), 127 (-1000), scaled.
        {"mono deltas, scale 1", 1, 1, "\x01\x3F\x40\x41\x7F", {2, 1002, 1002, 1000, 0}},
        {"mono deltas, scale 3", 3, 1, "\x01\x3F\x41", {6, 3006, 3000}},
        // Top bit: the low seven bits become the sample's top bits.
        {"absolute codes", 1, 1, "\x81\xBF\xC0\xFF", {512, 32256, -32768, -512}},
        {"wrap-around", 40, 1, "\xBF\x3F", {32256, static_cast<int16_t>(32256 + 40000 - 65536)}},
        {"stereo channels keep their own predictors", 1, 2, "\x01\x81\x01\x41", {2, 512, 4, 510}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = header(c.scale, c.channels, 22050, static_cast<uint32_t>(c.data.size())) + c.data;
        std::string error;
        auto h = parseWadyHeader(file, c.data.size(), error);
        ASSERT_TRUE(h) << error;
        EXPECT_EQ(decodeWadyOnce(*h, std::string_view(file).substr(kWadyHeaderSize)), c.expected);
    }
}

TEST(Wady, TheLoopRestartsWithTheHeaderPredictors) {
    // Data 0..4: +2 +2 +2 | +2 +2; loop from byte 3 to the end, predictor 100.
    const std::string file = header(1, 1, 8000, 5, 0, 3, 100) + std::string("\x01\x01\x01\x01\x01", 5);
    // At the jump back the running value 10 is replaced by 100, so byte 3 gives 102 and not 12.
    // This happens on each pass, which is why 102 and 104 repeat.
    EXPECT_EQ(decodeAll(file, 9), (std::vector<int16_t>{2, 4, 6, 8, 10, 102, 104, 102, 104}));
    // While the staff roll plays its music once, everything after the loop is 0.
    EXPECT_EQ(decodeAll(file, 7, true), (std::vector<int16_t>{2, 4, 6, 8, 10, 0, 0}));
    // A loop end before the data end.
    const std::string inner = header(1, 1, 8000, 5, 4, 1, -7) + std::string("\x01\x01\x01\x01\x01", 5);
    // The loop covers bytes 1 to 3. Byte 4 lies behind the loop end and is not played; each pass
    // starts again from -7 with -5.
    EXPECT_EQ(decodeAll(inner, 8), (std::vector<int16_t>{2, 4, 6, 8, -5, -3, -1, -5}));
}

TEST(Wady, RoundTripsStayWithinTheErrorBound) {
    std::mt19937 random(7);
    // The range is wider than 16 bits, so many samples are clamped to the limits and neighbours
    // can jump from one extreme to the other. The fixed seed keeps a failure repeatable.
    std::uniform_int_distribution<int> noise(-60000, 60000);
    const size_t n = 22050;
    std::vector<std::pair<const char*, std::vector<int16_t>>> signals;
    signals.push_back({"silence", std::vector<int16_t>(2 * n, 0)});
    std::vector<int16_t> sweep(2 * n), clipped(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / 22050;
        // The frequency is the derivative of the phase, 50 + 10000 t, so the sweep ends near 10050
        // Hz, still below half the rate of 22050.
        const auto s = static_cast<int16_t>(std::lround(30000 * std::sin(2 * M_PI * (50 + 5000 * t) * t)));
        sweep[2 * i] = s;
        // The second channel is the first one negated, so mixed-up channels or a shared predictor
        // would exceed the error bound.
        sweep[2 * i + 1] = static_cast<int16_t>(-s);
        for (int c = 0; c < 2; ++c) clipped[2 * i + static_cast<size_t>(c)] = static_cast<int16_t>(std::clamp(noise(random), -32768, 32767));
    }
    signals.push_back({"sine sweep", sweep});
    signals.push_back({"clipped noise", clipped});
    for (int scale : {1, 4, 32}) {
        for (const auto& [what, pcm] : signals) {
            SCOPED_TRACE(std::string(what) + " scale " + std::to_string(scale));
            WadyEncodeOptions options;
            options.scale = scale;
            const std::string file = encodeWady(pcm, 2, 22050, options);
            const auto out = decodeAll(file, n);
            ASSERT_EQ(out.size(), pcm.size());
            int worst = 0;
            // The samples are promoted to int before the subtraction, so a difference of up to
            // 65535 does not overflow.
            for (size_t i = 0; i < pcm.size(); ++i) worst = std::max(worst, std::abs(out[i] - pcm[i]));
            EXPECT_LE(worst, kWadyMaxError);
            // Silence must come back exactly: a constant offset within the bound would still be an
            // error here.
            if (std::string(what) == "silence") {
                EXPECT_EQ(worst, 0);
            }
        }
    }
}

// The first pass ends at frame 900 and 500 more frames replay the whole loop from 400. They must
// match exactly, not just within the bound, so the predictor in the header has to equal the
// decoded value before frame 400. Otherwise the deltas after the jump would carry an offset.
TEST(Wady, EncodedLoopsReplayTheSamplesOfTheLoopStart) {
    std::vector<int16_t> pcm(1000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(9000 * std::sin(double(i) / 9)));
    WadyEncodeOptions options;
    options.loopStartFrame = 400;
    options.loopEndFrame = 900;
    const std::string file = encodeWady(pcm, 1, 8000, options);
    const auto out = decodeAll(file, 1400);
    ASSERT_EQ(out.size(), 1400u);
    for (size_t i = 0; i < 500; ++i) ASSERT_EQ(out[900 + i], out[400 + i]) << i;
}

TEST(Wady, AbsurdHeadersAreRefusedAndBadLoopsMeanNoLoop) {
    const std::string data(8, '\x01');
    const struct {
        const char* what;
        std::string file;
    } refused[] = {
        {"magic", "WADX" + header(1, 1, 8000, 8).substr(4) + data},
        {"three channels", header(1, 3, 8000, 8) + data},
        {"no channels", header(1, 0, 8000, 8) + data},
        {"rate 0", header(1, 1, 0, 8) + data},
        {"rate past 192 kHz", header(1, 1, 400000, 8) + data},
        {"length past the data", header(1, 1, 8000, 0xFFFFFFF0u) + data},
        {"truncated header", header(1, 1, 8000, 8).substr(0, 30)},
    };
    for (const auto& c : refused) {
        std::string error;
        // The sizes are unsigned, so for the 30-byte file a plain subtraction would wrap to a huge
        // number of available bytes.
        const size_t available = c.file.size() > kWadyHeaderSize ? c.file.size() - kWadyHeaderSize : 0;
        EXPECT_FALSE(parseWadyHeader(c.file, available, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    const struct {
        const char* what;
        uint32_t loopEnd, loopStart;
        int channels;
    } noLoop[] = {{"start at the end", 4, 4, 1}, {"start past the end", 2, 6, 1}, {"end past the data", 20, 0, 1},
                  {"start inside a frame", 0, 3, 2}};
    // A bad loop is no reason to refuse the file: the header parses and the data plays once. In
    // the stereo case a frame takes two bytes, so a start at byte 3 would swap the channels.
    for (const auto& c : noLoop) {
        std::string error;
        auto h = parseWadyHeader(header(1, c.channels, 8000, 8, c.loopEnd, c.loopStart) + data, 8, error);
        ASSERT_TRUE(h) << c.what;
        EXPECT_FALSE(h->loops) << c.what;
        WadyDecoder d(*h, data);
        std::vector<int16_t> out(64);
        // More is asked for than the 8 data bytes hold: 32 frames give 8 in mono, 16 give 4 in
        // stereo. A loop still active would fill the whole request.
        EXPECT_EQ(d.decode(out.data(), 32 / static_cast<size_t>(c.channels), false), 8u / static_cast<size_t>(c.channels)) << c.what;
    }
}

} // namespace
} // namespace qarn
