// Fuzzes the picture decoders (PNG, JPEG, BMP) with arbitrary bytes. The first
// byte picks a decoder so that each one is reached even without a signature.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::span<const uint8_t> rest(data + 1, size - 1);
    std::optional<qarn::DecodedImage> image;
    switch (data[0] % 4) {
    case 0: image = qarn::decodeImageFile(rest); break;
    case 1: image = qarn::decodePng(rest); break;
    case 2: image = qarn::decodeJpeg(rest); break;
    default: image = qarn::decodeBmp(rest); break;
    }
    if (image) {
        // Every pixel of a decoded picture is there and readable.
        if (image->pixels.size() != static_cast<size_t>(image->width) * image->height) __builtin_trap();
        volatile uint32_t sum = 0;
        for (uint32_t p : image->pixels) sum = sum + p;
    }
    return 0;
}
