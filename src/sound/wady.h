// WADY, the music archive's compressed track format: a 48-byte header and
// one byte per sample per channel (interleaved). Each byte either sets the
// channel's 16-bit predictor outright (top bit set: its low seven bits
// become the sample's top bits) or adds scale x a table delta to it, with
// 16-bit wrap-around. After the loop end the data continues at the loop
// start with the predictors the header gives.
//
// Outside data: parseWadyHeader refuses a header with a bad magic, channel
// count, rate or data length; a loop start at or past the loop end, past
// the data, or not on a frame boundary means no loop.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

constexpr size_t kWadyHeaderSize = 48;
constexpr uint32_t kWadyMaxRate = 192000;
constexpr uint32_t kWadyMinRate = 1000;

struct WadyHeader {
    int scale = 1;
    int channels = 2;
    uint32_t rate = 44100;
    uint32_t dataLength = 0;      // bytes = samples x channels
    uint32_t loopStart = 0;       // data offsets (bytes)
    uint32_t loopEnd = 0;         // 0 in the file = the end of the data
    std::array<int16_t, 2> loopPredictors{};
    bool loops = false;           // the loop is usable
    uint32_t frames() const { return dataLength / static_cast<uint32_t>(channels); }
};

// `available` is the number of data bytes the file holds after the header.
std::optional<WadyHeader> parseWadyHeader(std::string_view bytes, size_t available, std::string& error);

// The 128 deltas of the byte codes 0-127 (before scaling).
const std::array<int16_t, 128>& wadyDeltas();

// Decodes frames in order, following the loop.
class WadyDecoder {
public:
    WadyDecoder(const WadyHeader& header, std::string_view data);
    // Writes up to `frames` frames; fewer only at the end of a track that
    // does not loop. `silentAfterLoop`: once the track has looped, write 0.
    size_t decode(int16_t* out, size_t frames, bool silentAfterLoop);
    bool looped() const { return looped_; }
    bool ended() const { return at_ >= end_ && !header_.loops; }

private:
    WadyHeader header_;
    std::string_view data_;
    size_t at_ = 0, end_ = 0;
    std::array<int16_t, 2> p_{};
    bool looped_ = false;
};

// Decodes the data once from the top (no loop) into interleaved samples.
std::vector<int16_t> decodeWadyOnce(const WadyHeader& header, std::string_view data);

struct WadyEncodeOptions {
    int scale = 1;               // 1-255
    uint32_t loopStartFrame = 0; // loop points in frames
    uint32_t loopEndFrame = 0;   // 0 = the end
};

// A whole WADY file of interleaved 16-bit samples. Every sample is within
// kWadyMaxError of its input.
std::string encodeWady(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                       const WadyEncodeOptions& options);
constexpr int kWadyMaxError = 512;

} // namespace qarn
