// Loading PNG, JPEG and BMP files into graphics and software images, and
// refusing truncated or corrupt ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <png.h>

#include "platform/game_folder.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/image_files.h"
#include "platform/graphics/jpeg_writer.h"

using namespace qarn;

namespace {

using Bytes = std::vector<uint8_t>;

// Packs each 0xAARRGGBB value lowest byte first, which gives the blue, green, red, alpha order
// that PNG_FORMAT_BGRA names. Without alpha only three bytes are taken, so the top byte is dropped
// and PNG_FORMAT_BGR fits.
Bytes encodePng(int w, int h, const std::vector<uint32_t>& bgra, bool alpha) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<uint8_t> packed;
    for (uint32_t p : bgra)
        for (int c = 0; c < (alpha ? 4 : 3); ++c) packed.push_back((p >> (8 * c)) & 0xFF);
    // The first write has no buffer and only reports the size needed; the second fills a buffer of
    // that size. The row stride of 0 means rows lie packed one after another, as the loop above
    // made them.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, packed.data(), 0, nullptr);
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, packed.data(), 0, nullptr));
    // The second write sets size to the bytes really written, so the vector ends exactly at the
    // end of the PNG. The truncation test relies on that when it cuts off the last byte.
    out.resize(size);
    return out;
}

// A picture of one colour through the engine's JPEG writer.
Bytes oneColourJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    const std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
    return qarn::encodeJpeg(px.data(), w, h, w, 95);
}

// Writes little-endian, as BMP headers need: 0x0A0B0C0D becomes 0D 0C 0B 0A. Nothing is appended,
// so the four bytes from `at` must already exist.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// A BMP with a 40-byte header; `pixels` holds the rows as stored.
Bytes makeBmp(int w, int h, int bits, const Bytes& palette, const Bytes& pixels) {
    // 54 is the 14-byte file header plus the 40-byte info header. The rest starts at zero, so
    // fields not written below, such as the compression at offset 30, read as 0 (uncompressed).
    Bytes b(54 + palette.size());
    b[0] = 'B';
    b[1] = 'M';
    // The offset of the pixel data moves with the colour table: 54 without one, 54 + 1024 with 256
    // entries.
    put32(b, 10, static_cast<uint32_t>(54 + palette.size()));
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    std::copy(palette.begin(), palette.end(), b.begin() + 54);
    b.insert(b.end(), pixels.begin(), pixels.end());
    // The file size goes in last because it is known only once the pixels are appended.
    put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

} // namespace

TEST(GraphicsImageFiles, PngKeepsAlpha) {
    // The third pixel has alpha 0 but a colour, so the comparison also shows that colours are
    // neither cleared nor multiplied by alpha.
    const std::vector<uint32_t> px = {0x80112233u, 0xFF445566u, 0x00778899u, 0x10AABBCCu};
    auto png = encodePng(2, 2, px, true);
    auto d = decodeImageFile(png);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->hasAlpha);
    EXPECT_EQ(px, d->pixels);
    auto opaque = decodePng(encodePng(2, 2, px, false));
    ASSERT_TRUE(opaque);
    EXPECT_FALSE(opaque->hasAlpha);
    // The file carries no alpha, so the 0x80 of the first pixel is gone and the decoder supplies
    // 0xFF.
    EXPECT_EQ(0xFF112233u, opaque->pixels[0]);
    Graphics g(2, 2);
    int gr = g.loadGraphic(png);
    ASSERT_NE(-1, gr);
    EXPECT_EQ(0x80112233u, g.graphicSurface(gr)->pixels[0]);
}

TEST(GraphicsImageFiles, JpegIsOpaque) {
    auto jpg = oneColourJpeg(16, 8, 200, 100, 50);
    auto d = decodeImageFile(jpg);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->hasAlpha);
    EXPECT_EQ(16, d->width);
    // Index 64 is the first pixel of row 4 in a picture 16 wide.
    uint32_t p = d->pixels[8 * 16 / 2];
    EXPECT_EQ(0xFFu, p >> 24);
    // JPEG is lossy even for a flat colour, hence a tolerance of 3 for each channel.
    EXPECT_NEAR(200, (p >> 16) & 0xFF, 3);
    EXPECT_NEAR(100, (p >> 8) & 0xFF, 3);
    EXPECT_NEAR(50, p & 0xFF, 3);
}

TEST(GraphicsImageFiles, JpegWriterRoundTripsAPictureWithinItsLoss) {
    // A smooth picture in a wider buffer (pitch 40 for 32 columns).
    const int w = 32, h = 24, pitch = 40;
    // The eight columns beyond the width keep this filler. An encoder that stepped by width
    // instead of pitch would pull them into the picture and break the comparison.
    std::vector<uint32_t> px(size_t(pitch) * h, 0x12345678u);
    // Red runs to 8 * 31 = 248 and green to 10 * 23 = 230, so no channel overflows into the next.
    // The alpha of 0x40 must not survive: the decoded pixels are expected opaque.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y * pitch + x)] = 0x40000000u | uint32_t(8 * x) << 16 | uint32_t(10 * y) << 8 | 128;
    const Bytes jpg = qarn::encodeJpeg(px.data(), w, h, pitch, 100);
    ASSERT_EQ(imageFileKind(jpg), ImageFileKind::Jpeg);
    auto d = decodeJpeg(jpg);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->width, w);
    ASSERT_EQ(d->height, h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = px[size_t(y * pitch + x)], b = d->pixels[size_t(y * w + x)];
            EXPECT_EQ(b >> 24, 0xFFu);
            // Shifts 0, 8 and 16 cover blue, green and red; alpha is left out because it differs
            // on purpose.
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        }
    EXPECT_LE(worst, 6);
    EXPECT_LT(qarn::encodeJpeg(px.data(), w, h, pitch, 10).size(), jpg.size()) << "quality decides the size";
    // A zero width, a pitch shorter than a row and null pixels each give an empty result instead
    // of a file.
    EXPECT_TRUE(qarn::encodeJpeg(px.data(), 0, h, pitch).empty());
    EXPECT_TRUE(qarn::encodeJpeg(px.data(), w, h, w - 1).empty());
    EXPECT_TRUE(qarn::encodeJpeg(nullptr, w, h, w).empty());
}

TEST(GraphicsImageFiles, BmpDepthsAndRowOrder) {
    // 24-bit, bottom-up, 2 x 2 with row padding to 8 bytes.
    Bytes rows24 = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0,   // bottom row
                    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0, 0};  // top row
    // The rows are stored bottom first, so pixel 0 comes from the second stored row: bytes 11 12
    // 13 are blue, green, red and read back as 0xFF131211.
    auto d = decodeBmp(makeBmp(2, 2, 24, {}, rows24));
    ASSERT_TRUE(d);
    EXPECT_EQ(0xFF131211u, d->pixels[0]);
    EXPECT_EQ(0xFF060504u, d->pixels[3]);
    // 8-bit through the colour table.
    Bytes palette(256 * 4, 0);
    // Entries are four bytes in blue, green, red order, so entry 5 starts at byte 20. Its fourth
    // byte stays 0, yet the decoded pixel is opaque.
    palette[4 * 5] = 0xAA;
    palette[4 * 5 + 2] = 0xBB;
    // Three one-byte indices plus one byte of padding, since BMP rows end on a multiple of four
    // bytes.
    auto p8 = decodeBmp(makeBmp(3, 1, 8, palette, {5, 0, 5, 0}));
    ASSERT_TRUE(p8);
    EXPECT_EQ(0xFFBB00AAu, p8->pixels[0]);
    EXPECT_EQ(0xFF000000u, p8->pixels[1]);
    // 32-bit top-down (negative height) with alpha.
    Bytes b32 = makeBmp(1, 2, 32, {}, {1, 2, 3, 0x80, 4, 5, 6, 0x40});
    // Offset 22 is the height. The first stored row is now the top one, so pixel 0 is made of
    // bytes 1, 2, 3, 0x80.
    put32(b32, 22, static_cast<uint32_t>(-2));
    auto d32 = decodeBmp(b32);
    ASSERT_TRUE(d32);
    EXPECT_TRUE(d32->hasAlpha);
    EXPECT_EQ(0x80030201u, d32->pixels[0]);
    // 1-bit.
    Bytes pal1 = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, so the three pixels take entries
    // 1, 0, 1.
    auto d1 = decodeBmp(makeBmp(3, 1, 1, pal1, {0xA0, 0, 0, 0}));
    ASSERT_TRUE(d1);
    EXPECT_EQ(0xFFFFFFFFu, d1->pixels[0]);
    EXPECT_EQ(0xFF000000u, d1->pixels[1]);
    EXPECT_EQ(0xFFFFFFFFu, d1->pixels[2]);
}

TEST(GraphicsImageFiles, TruncatedOrCorruptFilesFailToLoad) {
    const std::vector<uint32_t> px(64 * 64, 0xFF336699u);
    std::vector<Bytes> good = {encodePng(64, 64, px, true), oneColourJpeg(64, 64, 1, 2, 3),
                               makeBmp(64, 64, 24, {}, Bytes(64 * 64 * 3, 7))};
    Graphics g(4, 4);
    for (const Bytes& file : good) {
        ASSERT_NE(-1, g.loadGraphic(file));
        // The cuts cover an empty file, broken headers, a cut just past the 54-byte BMP header,
        // half the data, and a file short of only its last byte.
        for (size_t cut : {size_t{0}, size_t{1}, size_t{10}, size_t{60}, file.size() / 2, file.size() - 1}) {
            Bytes part(file.begin(), file.begin() + cut);
            EXPECT_EQ(-1, g.loadGraphic(part)) << "cut at " << cut << " of " << file.size() << " kind " << int(imageFileKind(file));
            EXPECT_EQ(-1, g.loadImage(part));
        }
        Bytes corrupt = file;
        // Starting at byte 16 leaves the signatures whole, so the damage reaches the decoder
        // instead of being turned away as an unknown kind.
        for (size_t i = 16; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
        // A corrupt file either fails or decodes to something; it never crashes.
        int h = g.loadGraphic(corrupt);
        if (h != -1) g.deleteGraphic(h);
    }
    // Headers that claim absurd sizes.
    Bytes huge = makeBmp(1, 1, 24, {}, {0, 0, 0, 0});
    // Offset 18 is the width: 100000 columns are claimed with four bytes of pixel data behind
    // them.
    put32(huge, 18, 100000);
    EXPECT_EQ(-1, g.loadGraphic(huge));
    Bytes rle = makeBmp(1, 1, 8, Bytes(1024, 0), {0, 0, 0, 0});
    // Offset 30 is the compression field; 1 means 8-bit run-length coding, which is refused.
    put32(rle, 30, 1);
    EXPECT_EQ(-1, g.loadGraphic(rle));
    EXPECT_EQ(-1, g.loadGraphic(Bytes{'G', 'I', 'F', '8'}));
}

TEST(GraphicsImageFiles, LoadingByPathAndByDataPath) {
    // The process id keeps test processes running at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("qarn_graphics_files_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Pics");
    auto png = encodePng(3, 2, std::vector<uint32_t>(6, 0xFF0000FFu), true);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before it is loaded.
    std::ofstream(dir / "Pics" / "Face.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    Graphics g(4, 4);
    int a = g.loadGraphicFile(dir / "Pics" / "Face.png");
    int w = 0, h = 0;
    ASSERT_EQ(0, g.graphicSize(a, w, h));
    EXPECT_EQ(3, w);
    EXPECT_EQ(2, h);
    GameFolder folder(dir);
    // Paths from game data may use backslashes and differ in case from the names on disk. The
    // folder lookup has to bridge both, while a path that climbs out with ".." is refused below.
    int b = g.loadImage(folder, "pics\\FACE.PNG");
    ASSERT_NE(-1, b);
    EXPECT_EQ(0, g.imageSize(b, w, h));
    EXPECT_NE(-1, g.loadGraphic(folder, "PICS/face.png"));
    EXPECT_EQ(-1, g.loadGraphic(folder, "..\\Pics\\Face.png"));
    EXPECT_EQ(-1, g.loadGraphicFile(dir / "missing.png"));
    std::filesystem::remove_all(dir);
}
