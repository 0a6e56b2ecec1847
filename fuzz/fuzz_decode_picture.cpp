// Pictures in the engine's format are outside data: any bytes must decode or
// be refused without reading or writing out of bounds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "resources/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    // Keep the pictures small so that the fuzzer explores the stages.
    std::vector<uint8_t> s(data, data + size);
    s[13] = 0;
    s[15] = 0;
    s[12] = static_cast<uint8_t>(s[12] % 64);
    s[14] = static_cast<uint8_t>(s[14] % 64);
    auto pic = qarn::decodePictureBytes(s);
    if (pic && pic->bytes.size() != size_t(pic->width) * pic->height * 4) __builtin_trap();
    std::vector<uint8_t> out;
    qarn::decodeDictionaryStage(std::span(data, size), size * 4, out);
    qarn::decodeRunLengthStage(std::span(data, size), size * 2, out);
    // The encoder, at bounded effort, gives back the same pixels.
    const int width = static_cast<int>(std::min<size_t>(size / 4, 4096));
    if (width > 0) {
        auto encoded = qarn::encodePicture(width, 1, std::span(data, size_t(width) * 4), data[0] & 0xC0,
                                           qarn::PictureEffort::Bounded);
        auto back = encoded ? qarn::decodePictureBytes(*encoded) : std::nullopt;
        if (!back || !std::equal(back->bytes.begin(), back->bytes.end(), data)) __builtin_trap();
    }
    return 0;
}
