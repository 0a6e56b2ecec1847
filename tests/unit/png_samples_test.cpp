// PNG samples are taken as stored: neither the bit depth nor a gamma chunk
// changes them (the picture encoder and the picture packs both read them).
#include <gtest/gtest.h>

#include <png.h>

#include <vector>

#include "platform/graphics/image_files.h"

namespace qarn {
namespace {

struct PngLayout {
    int bitDepth;    // 8 or 16
    int colourType;  // PNG_COLOR_TYPE_*
    double gamma;    // written as gAMA when > 0
    bool srgb;       // an sRGB chunk
    uint16_t sample; // every sample of every channel
};

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A 3 x 2 picture written with libpng's full interface (the simple one
// always adds a gamma chunk to 16-bit files).
std::vector<uint8_t> writePng(const PngLayout& s) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, nullptr);
    png_set_IHDR(png, info, 3, 2, s.bitDepth, s.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
    if (s.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<uint8_t> row(size_t((3 * channels * s.bitDepth + 7) / 8));
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = s.bitDepth == 16 ? uint8_t(i % 2 == 0 ? s.sample >> 8 : s.sample & 0xFF)
                 : s.bitDepth == 4 ? uint8_t(s.sample << 4 | s.sample)
                                   : uint8_t(s.sample);
    for (int y = 0; y < 2; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct SampleCase {
    PngLayout layout;
    uint32_t pixel; // BGRA as read
};

class PngSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(PngSamples, AreReadAsStored) {
    const SampleCase& c = GetParam();
    std::vector<uint8_t> file = writePng(c.layout);
    ASSERT_FALSE(file.empty());
    auto image = decodeImageFile(file);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 3);
    ASSERT_EQ(image->height, 2);
    for (uint32_t p : image->pixels) EXPECT_EQ(p, c.pixel) << std::hex << p;
}

INSTANTIATE_TEST_SUITE_P(Table, PngSamples, ::testing::Values(
    SampleCase{{16, PNG_COLOR_TYPE_RGB, 0, false, 0x0E0E}, 0xFF0E0E0E},        // 16-bit, no gamma chunk
    SampleCase{{16, PNG_COLOR_TYPE_RGB_ALPHA, 0, false, 0x80FF}, 0x80808080},  // scaled to 8 bits
    SampleCase{{8, PNG_COLOR_TYPE_RGB_ALPHA, 1.0, false, 0x0E}, 0x0E0E0E0E},   // gAMA 1.0
    SampleCase{{8, PNG_COLOR_TYPE_RGB, 1 / 2.2, false, 0x0E}, 0xFF0E0E0E},
    SampleCase{{8, PNG_COLOR_TYPE_RGB, 0, true, 0x0E}, 0xFF0E0E0E},            // sRGB
    SampleCase{{16, PNG_COLOR_TYPE_GRAY, 1.0, false, 0x0E0E}, 0xFF0E0E0E},
    SampleCase{{8, PNG_COLOR_TYPE_GRAY_ALPHA, 0, false, 0x40}, 0x40404040},
    SampleCase{{4, PNG_COLOR_TYPE_GRAY, 0, false, 0x3}, 0xFF333333}));          // 0011 spread to 0x33

} // namespace
} // namespace qarn
