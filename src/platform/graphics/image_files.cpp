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

std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes) {
    if (!hasWholeEnd(bytes)) return std::nullopt;
    // The simplified API reports every libpng error as a zero result.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (!validPictureSize(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    DecodedImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (!out.hasAlpha)
        for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return out;
}

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings are ignored except those that mean the data ended early: a
// truncated file is an error, not a picture with a grey bottom.
void jpegMessage(j_common_ptr info, int level) {
    int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Decodes into `out` (already holding nothing); false on any error. Kept free
// of objects with destructors between setjmp and the last libjpeg call.
bool decodeJpegInto(const uint8_t* data, size_t size, DecodedImage* out) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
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
