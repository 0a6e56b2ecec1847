// Decoding of picture files: PNG (libpng, alpha kept), JPEG (libjpeg-turbo,
// alpha 255) and BMP (our own reader: 1, 4, 8, 24 and 32 bits per pixel,
// uncompressed or BI_BITFIELDS, bottom-up or top-down; 32-bit BMPs have
// alpha only when some alpha byte is non-zero).
//
// The input is untrusted: a truncated or corrupt file, or one whose size is
// past kMaxPictureSide / kMaxPicturePixels, gives nullopt and never reads
// outside the bytes given.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qarn {

struct DecodedImage {
    int width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels; // BGRA, pitch = width; alpha 255 without alpha
};

enum class ImageFileKind { Unknown, Png, Jpeg, Bmp };

// The kind told by the file's first bytes.
ImageFileKind imageFileKind(std::span<const uint8_t> bytes);

std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes);
std::optional<DecodedImage> decodeJpeg(std::span<const uint8_t> bytes);
std::optional<DecodedImage> decodeBmp(std::span<const uint8_t> bytes);
// Any of the three, chosen by the first bytes.
std::optional<DecodedImage> decodeImageFile(std::span<const uint8_t> bytes);

} // namespace qarn
