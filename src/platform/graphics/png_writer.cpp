/*
 * Encodes the whole PNG in memory first and hands it to the atomic file writer only when that
 * succeeded, so an encoding failure leaves the disk untouched. libpng reaches the output string
 * through its I/O pointer and the append callback.
 */
#include "platform/graphics/png_writer.h"

#include <png.h>
#include <vector>

#include "platform/atomic_file.h"

namespace qarn {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

void noFlush(png_structp) {}

bool encode(std::string& out, const uint32_t* bgra, int width, int height, int pitch) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp: an error inside libpng jumps back there, and the vector must already
    // exist so that the early return frees it.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // pitch counts pixels, so padding beyond width is skipped; widening y first keeps the
        // product out of int range.
        const uint32_t* src = bgra + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t p = src[x];
            // Shifting the value gives PNG's R, G, B, A order on either endianness: 0x80112233
            // becomes 11 22 33 80.
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const std::string& path, const uint32_t* bgra, int width, int height, int pitch,
              std::string* error) {
    auto failWith = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (width <= 0 || height <= 0 || !bgra) return failWith("empty picture");
    std::string bytes;
    if (!encode(bytes, bgra, width, height, pitch)) return failWith("cannot encode PNG");
    std::string why;
    // This message is passed on as it is, without failWith's path prefix.
    if (!writeFileAtomically(path, bytes, &why)) {
        if (error) *error = why;
        return false;
    }
    return true;
}

} // namespace qarn
