/*
 * Converts between 16-bit PCM and a format that stores one byte per sample, where a byte is either
 * a scaled delta from the channel's previous sample or a coarse absolute value. A header is parsed
 * and checked first, then a decoder built from it yields frames piece by piece and can jump back
 * to a loop point. Each sample depends on the one before, so a loop also needs the predictors that
 * held at its start. The encoder runs the decoder's own step on its output, which keeps both sides
 * on the same values.
 */
#include "sound/wady.h"

#include <algorithm>
#include <cstdlib>

#include "resources/bytes.h"

namespace qarn {

// Codes 0-63 give the table's values and 65-127 their negatives, so code 66 is minus entry 2, that
// is -4. Code 64 is a second zero.
const std::array<int16_t, 128>& wadyDeltas() {
    static constexpr std::array<int16_t, 64> t = {
        0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,
        49,  54,  59,  64,  70,  76,  82,  88,  95,  102, 109, 116, 124, 132, 140, 148,
        160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285, 300, 320, 340, 360,
        380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};
    static constexpr std::array<int16_t, 128> d = [] {
        std::array<int16_t, 128> r{};
        for (int b = 0; b < 128; ++b)
            r[size_t(b)] = b < 64 ? t[size_t(b)] : b == 64 ? int16_t(0) : int16_t(-t[size_t(b - 64)]);
        return r;
    }();
    return d;
}

namespace {

// With the top bit set, p is ignored and the low seven bits become the top bits of the sample:
// 0x81 gives 512, 0xFF gives -512 and 0xC0 gives -32768. Otherwise the scaled delta is added and
// the sum wraps at 16 bits.
int16_t step(int16_t p, uint8_t b, int scale) {
    if (b & 0x80) return static_cast<int16_t>(static_cast<uint16_t>(b << 9));
    return static_cast<int16_t>(static_cast<uint16_t>(p + scale * wadyDeltas()[b]));
}

} // namespace

// Here available is the number of data bytes that follow the header. The error text is set only
// when nothing is returned; unusable loop points are not an error, they just make the track play
// once.
std::optional<WadyHeader> parseWadyHeader(std::string_view b, size_t available, std::string& error) {
    if (b.size() < kWadyHeaderSize || b.substr(0, 4) != "WADY") {
        error = "not a WADY track";
        return std::nullopt;
    }
    WadyHeader h;
    h.scale = readU8(b, 5);
    h.channels = readU16(b, 6);
    h.rate = readU32(b, 8);
    h.dataLength = readU32(b, 12);
    uint32_t loopEnd = readU32(b, 20);
    h.loopStart = readU32(b, 24);
    h.loopPredictors = {readI16(b, 28), readI16(b, 30)};
    if (h.channels != 1 && h.channels != 2) {
        error = "WADY: channel count " + std::to_string(h.channels) + " (1 or 2)";
        return std::nullopt;
    }
    if (h.rate < kWadyMinRate || h.rate > kWadyMaxRate) {
        error = "WADY: sample rate " + std::to_string(h.rate);
        return std::nullopt;
    }
    if (h.dataLength > available || h.dataLength < static_cast<uint32_t>(h.channels)) {
        error = "WADY: data length " + std::to_string(h.dataLength) + " but " + std::to_string(available) +
                " bytes present";
        return std::nullopt;
    }
    // Drops a trailing partial frame: 7 bytes in stereo become 6. The check above guarantees that
    // at least one frame remains.
    h.dataLength -= h.dataLength % static_cast<uint32_t>(h.channels);
    h.loopEnd = loopEnd == 0 ? h.dataLength : loopEnd;
    const auto c = static_cast<uint32_t>(h.channels);
    // Loop points are byte offsets and must fall on frame boundaries, or the channels would swap
    // after the jump. A stored end of 0 has already become the end of the data, so a header with
    // both points 0 loops the whole track.
    h.loops = h.loopStart < h.loopEnd && h.loopEnd <= h.dataLength && h.loopStart % c == 0 && h.loopEnd % c == 0;
    if (!h.loops) h.loopEnd = h.dataLength;
    return h;
}

WadyDecoder::WadyDecoder(const WadyHeader& header, std::string_view data)
    : header_(header), data_(data.substr(0, header.dataLength)), end_(header.loops ? header.loopEnd : header.dataLength) {
    // The data may be shorter than the header says; the lower end keeps decode from reading past
    // it.
    if (end_ > data_.size()) end_ = data_.size();
}

// Position, predictors and the looped flag persist between calls, so a track can be decoded in
// pieces. The result is in frames and falls short of the request only when a track without a loop
// ends; out needs room for frames times channels samples.
size_t WadyDecoder::decode(int16_t* out, size_t frames, bool silentAfterLoop) {
    const auto c = static_cast<size_t>(header_.channels);
    size_t done = 0;
    while (done < frames) {
        if (at_ + c > end_) {
            if (!header_.loops) break;
            at_ = header_.loopStart;
            // The first delta after the jump builds on the sample before the loop start, not on
            // the one before the loop end.
            p_ = header_.loopPredictors;
            looped_ = true;
            continue;
        }
        for (size_t ch = 0; ch < c; ++ch) {
            p_[ch] = step(p_[ch], static_cast<uint8_t>(data_[at_ + ch]), header_.scale);
            // Silence replaces only the output; the predictors keep advancing, so the requested
            // frames are still filled and counted.
            out[done * c + ch] = looped_ && silentAfterLoop ? int16_t(0) : p_[ch];
        }
        at_ += c;
        ++done;
    }
    return done;
}

std::vector<int16_t> decodeWadyOnce(const WadyHeader& header, std::string_view data) {
    WadyHeader once = header;
    // With looping left on, the decoder would jump back at the loop end and never reach the data
    // behind it.
    once.loops = false;
    once.loopEnd = once.dataLength;
    WadyDecoder d(once, data);
    std::vector<int16_t> out(static_cast<size_t>(once.frames()) * static_cast<size_t>(once.channels));
    // Cuts the buffer to the frames really decoded, in case the data was shorter than the header's
    // length.
    out.resize(d.decode(out.data(), once.frames(), false) * static_cast<size_t>(once.channels));
    return out;
}

// Picks for each sample the code that lands closest, without looking ahead. The channel count must
// be 1 or 2, as there are two predictors; samples that do not fill a last frame are dropped.
std::string encodeWady(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                       const WadyEncodeOptions& options) {
    const auto c = static_cast<size_t>(channels);
    const size_t frames = samples.size() / c;
    // The scale is stored in one byte, and 0 would cancel every delta.
    const int scale = std::clamp(options.scale, 1, 255);
    std::string out(kWadyHeaderSize + frames * c, '\0');
    std::array<int16_t, 2> p{};
    std::array<int16_t, 2> loopP{};
    const size_t loopStart = std::min<size_t>(options.loopStartFrame, frames);
    for (size_t f = 0; f < frames; ++f) {
        // Taken before the frame is encoded, because the decoder restores these values just before
        // decoding it.
        if (f == loopStart) loopP = p;
        for (size_t ch = 0; ch < c; ++ch) {
            const int target = samples[f * c + ch];
            // An absolute code is always within 511; a delta that does not
            // wrap and comes closer is taken instead.
            const int index = std::min((target + 256) >> 9, 63);
            int bestCode = 0x80 | (index & 0x7F);
            int bestError = std::abs(target - step(p[ch], static_cast<uint8_t>(bestCode), scale));
            for (int b = 0; b < 128; ++b) {
                const int v = p[ch] + scale * wadyDeltas()[size_t(b)];
                if (v < -32768 || v > 32767) continue;
                const int err = std::abs(target - v);
                // On a tie the earlier choice stays, so the absolute code wins over an equally
                // close delta.
                if (err < bestError) bestError = err, bestCode = b;
            }
            out[kWadyHeaderSize + f * c + ch] = static_cast<char>(bestCode);
            // Follows the decoded value, not the target, so rounding errors do not add up from
            // sample to sample.
            p[ch] = step(p[ch], static_cast<uint8_t>(bestCode), scale);
        }
    }
    const auto dataLength = static_cast<uint32_t>(frames * c);
    out.replace(0, 4, "WADY");
    writeU8(out, 5, static_cast<uint32_t>(scale));
    writeU16(out, 6, static_cast<uint32_t>(channels));
    writeU32(out, 8, rate);
    writeU32(out, 12, dataLength);
    // 0 is stored as it is, since parseWadyHeader reads it as the end of the data.
    const size_t loopEnd = options.loopEndFrame == 0 ? 0 : std::min<size_t>(options.loopEndFrame, frames);
    writeU32(out, 20, static_cast<uint32_t>(loopEnd * c));
    writeU32(out, 24, static_cast<uint32_t>(loopStart * c));
    writeU16(out, 28, static_cast<uint16_t>(loopP[0]));
    writeU16(out, 30, static_cast<uint16_t>(loopP[1]));
    // The PCM format of the output.
    writeU16(out, 32, 1);
    writeU16(out, 34, static_cast<uint32_t>(channels));
    writeU32(out, 36, rate);
    // Bytes per second at two bytes a sample: 44100 Hz stereo gives 176400. parseWadyHeader does
    // not read these PCM fields.
    writeU32(out, 40, rate * static_cast<uint32_t>(channels) * 2);
    writeU16(out, 44, static_cast<uint32_t>(channels) * 2);
    writeU16(out, 46, 16);
    return out;
}

} // namespace qarn
