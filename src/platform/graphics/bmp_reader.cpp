// The BMP reader: Windows bitmaps with a 40-byte or larger info header (and
// the old 12-byte core header), 1, 4 and 8 bits per pixel through the colour
// table, 24 and 32 bits direct, uncompressed or with BI_BITFIELDS masks for
// 32-bit; bottom-up (positive height) or top-down (negative height). RLE
// compression is refused. Every read is checked against the bytes given.
#include <cstring>

#include "platform/graphics/graphics.h"
#include "platform/graphics/image_files.h"

namespace qarn {

namespace {

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    // The top byte is widened to unsigned before the shift, because shifting it as an int could
    // reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Shift and width of a channel mask (contiguous bits expected).
struct MaskChannel {
    int shift = 0, bits = 0;
};
// Counts the zero bits below the mask, then the ones: 0x00FF0000 gives shift 16 and 8 bits. A zero
// mask must return early, as the first loop would never end on it.
MaskChannel maskChannel(uint32_t mask) {
    MaskChannel c;
    if (mask == 0) return c;
    while (!(mask & 1)) {
        mask >>= 1;
        ++c.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++c.bits;
    }
    return c;
}
// Brings a channel of any width to 0..255. Wider channels keep their top 8 bits; narrower ones are
// scaled, so in a 5-bit channel 31 becomes 255 and 16 becomes 131.
uint32_t maskValue(uint32_t pixel, MaskChannel c) {
    if (c.bits == 0) return 0;
    uint32_t v = (pixel >> c.shift) & ((c.bits >= 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1));
    if (c.bits >= 8) return v >> (c.bits - 8);
    return v * 255 / ((1u << c.bits) - 1);
}

} // namespace

std::optional<DecodedImage> decodeBmp(std::span<const uint8_t> bytes) {
    const uint8_t* b = bytes.data();
    const size_t size = bytes.size();
    // 26 bytes are the 14-byte file header plus the smallest info header, which covers every fixed
    // read up to the branch below.
    if (size < 26 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const uint32_t dataOffset = le32(b + 10);
    const uint32_t headerSize = le32(b + 14);
    // The sum is made in 64 bits so that a huge header size cannot wrap around and pass.
    if (headerSize < 12 || 14 + static_cast<uint64_t>(headerSize) > size) return std::nullopt;
    int64_t width, height;
    uint32_t bitCount, compression = 0, paletteCount = 0;
    size_t paletteEntrySize = 4;
    if (headerSize == 12) {
        width = le16(b + 18);
        height = static_cast<int16_t>(le16(b + 20));
        bitCount = le16(b + 24);
        paletteEntrySize = 3;
    } else {
        if (headerSize < 40) return std::nullopt;
        width = static_cast<int32_t>(le32(b + 18));
        height = static_cast<int32_t>(le32(b + 22));
        bitCount = le16(b + 28);
        compression = le32(b + 30);
        paletteCount = le32(b + 46);
    }
    const bool topDown = height < 0;
    // height is 64-bit, so even the lowest 32-bit value can be negated.
    if (topDown) height = -height;
    if (!validPictureSize(width, height)) return std::nullopt;

    // Order is red, green, blue, alpha; these defaults serve uncompressed 32-bit pixels.
    uint32_t masks[4] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
    if (compression == 3) { // BI_BITFIELDS
        if (bitCount != 32) return std::nullopt;
        const size_t maskAt = 14 + 40; // after a 40-byte header, or inside a longer one
        if (maskAt + 12 > size) return std::nullopt;
        for (int i = 0; i < 3; ++i) masks[i] = le32(b + maskAt + 4 * i);
        // Only a header of 56 bytes or more has room for the alpha mask; otherwise zero marks the
        // picture as having no alpha.
        masks[3] = (headerSize >= 56 && maskAt + 16 <= size) ? le32(b + maskAt + 12) : 0;
    } else if (compression != 0) {
        return std::nullopt;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return std::nullopt;

    uint32_t palette[256] = {};
    if (bitCount <= 8) {
        uint32_t maxEntries = 1u << bitCount;
        // A count of zero means a full table, and a larger one is cut to fit: at 4 bits, 20
        // becomes 16.
        uint32_t count = paletteCount == 0 || paletteCount > maxEntries ? maxEntries : paletteCount;
        size_t at = 14 + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
        for (uint32_t i = 0; i < count; ++i, at += paletteEntrySize) {
            if (at + 3 > size) return std::nullopt;
            palette[i] = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | 0xFF000000u;
        }
    }

    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and occupy 16.
    const uint64_t rowBytes = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
    // Testing dataOffset first keeps the subtraction from wrapping. This check covers all rows
    // with their padding, so the pixel loop needs no further bounds checks.
    if (dataOffset > size || rowBytes * height > size - dataOffset) return std::nullopt;

    DecodedImage out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<size_t>(width) * height);
    const MaskChannel mc[4] = {maskChannel(masks[0]), maskChannel(masks[1]), maskChannel(masks[2]),
                               maskChannel(masks[3])};
    bool anyAlpha = false;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* row = b + dataOffset + rowBytes * static_cast<uint64_t>(y);
        // Bottom-up files store the last row first: with height 3, stored row 0 goes to target row
        // 2.
        uint32_t* dst = out.pixels.data() + (topDown ? y : height - 1 - y) * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t p;
            switch (bitCount) {
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
            case 1: p = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 4: p = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: p = palette[row[x]]; break;
            case 24: p = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16) | 0xFF000000u; break;
            default: {
                uint32_t v = le32(row + 4 * x);
                uint32_t a = maskValue(v, mc[3]);
                if (a != 0) anyAlpha = true;
                p = maskValue(v, mc[2]) | (maskValue(v, mc[1]) << 8) | (maskValue(v, mc[0]) << 16) |
                    (a << 24);
                break;
            }
            }
            dst[x] = p;
        }
    }
    // If alpha is zero in every pixel, the picture is taken as opaque rather than wholly
    // invisible, and the loop below sets alpha to 255.
    out.hasAlpha = bitCount == 32 && mc[3].bits != 0 && anyAlpha;
    if (!out.hasAlpha)
        for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return out;
}

} // namespace qarn
