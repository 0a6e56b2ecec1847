// PNG and JPEG decoding through libpng and libjpeg-turbo, and the choice of
// decoder by the file's signature. The BMP reader is in bmp_reader.cpp.
#include "platform/graphics/image_files.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/graphics/graphics.h"
#include "platform/graphics/jpeg_error.h"

namespace qarn {

ImageFileKind imageFileKind(std::span<const uint8_t> b) {
    static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), pngSig, 8) == 0) return ImageFileKind::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFileKind::Jpeg;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return ImageFileKind::Bmp;
    return ImageFileKind::Unknown;
}

namespace {
// Whether the file holds its closing IEND chunk whole: libpng stops reading
// after the image data, so a file cut in its last chunk would otherwise pass.
bool hasWholeEnd(std::span<const uint8_t> b) {
    static const uint8_t end[8] = {0, 0, 0, 0, 'I', 'E', 'N', 'D'};
    for (size_t at = b.size() >= 12 ? b.size() - 12 + 1 : 0; at-- > 8;)
        if (std::memcmp(b.data() + at, end, 8) == 0) return true;
    return false;
}
} // namespace

namespace {

struct PngSource {
    const uint8_t* data;
    size_t size, at;
};

void pngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > src->size - src->at) png_error(png, "the data ends early");
    std::memcpy(out, src->data + src->at, count);
    src->at += count;
}

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Decodes into `out` (holding nothing yet); false on any error. The
// samples are taken as stored: no gamma chunk (gAMA, sRGB, iCCP) changes
// them, and 16-bit samples keep their high byte, rounded. Kept free of
// objects with destructors between setjmp and the last libpng call.
bool decodePngInto(const uint8_t* data, size_t size, DecodedImage* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!validPictureSize(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int colour = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!out->hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->pixels.resize(size_t(width) * height);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(out->pixels.data() + size_t(y) * width), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes) {
    if (!hasWholeEnd(bytes)) return std::nullopt;
    DecodedImage out;
    if (!decodePngInto(bytes.data(), bytes.size(), &out)) return std::nullopt;
    if (!out.hasAlpha)
        for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return out;
}

namespace {

// Warnings are ignored except those that mean the data ended early: a
// truncated file is an error, not a picture with a grey bottom.
void jpegMessage(j_common_ptr info, int level) {
    int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) jpeg::jumpBack(info);
}

// Decodes into `out` (already holding nothing); false on any error. Kept free
// of objects with destructors between setjmp and the last libjpeg call.
bool decodeJpegInto(const uint8_t* data, size_t size, DecodedImage* out) {
    jpeg_decompress_struct info;
    jpeg::ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg::jumpBack;
    error.manager.emit_message = jpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !validPictureSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out->pixels.data() +
                                                  static_cast<size_t>(info.output_scanline) * out->width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::optional<DecodedImage> decodeJpeg(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    DecodedImage out;
    if (!decodeJpegInto(bytes.data(), bytes.size(), &out)) return std::nullopt;
    out.hasAlpha = false;
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return out;
}

std::optional<DecodedImage> decodeImageFile(std::span<const uint8_t> bytes) {
    switch (imageFileKind(bytes)) {
    case ImageFileKind::Png: return decodePng(bytes);
    case ImageFileKind::Jpeg: return decodeJpeg(bytes);
    case ImageFileKind::Bmp: return decodeBmp(bytes);
    case ImageFileKind::Unknown: break;
    }
    return std::nullopt;
}

} // namespace qarn
