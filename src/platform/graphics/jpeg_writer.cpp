// Baseline JPEG encoding through libjpeg-turbo into memory.
#include "platform/graphics/jpeg_writer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics/graphics.h"
#include "platform/graphics/jpeg_error.h"

namespace qarn {
namespace {

// Leaves the encoded bytes in *buffer (malloc'd by libjpeg, freed by the
// caller); false on any error. Kept free of objects with destructors
// between setjmp and the last libjpeg call.
bool encodeInto(const uint32_t* bgra, int width, int height, int pitch, int quality, unsigned char** buffer,
                unsigned long* size) {
    jpeg_compress_struct info;
    jpeg::ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg::jumpBack;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg reads the rows and never writes them.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(bgra) + size_t(info.next_scanline) * size_t(pitch));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<uint8_t> encodeJpeg(const uint32_t* bgra, int width, int height, int pitch, int quality) {
    if (!bgra || !validPictureSize(width, height) || pitch < width) return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeInto(bgra, width, height, pitch, std::clamp(quality, 1, 100), &buffer, &size);
    std::vector<uint8_t> out;
    if (ok && buffer) out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace qarn
