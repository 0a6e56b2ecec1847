/*
 * Renders single-byte and double-byte characters into one atlas of equal cells, each a glyph plane
 * followed by an edge plane blurred from it. loadGlyphAtlas takes the atlas from its cache file
 * when size and header fit the current style; otherwise buildGlyphAtlas renders it on several
 * threads and writes the file. atlasSlot places a code both when cells are written and when they
 * are read, so the cell size in use must be the one the atlas was rendered with. Cells are then
 * turned into pixel images and graphics, while renderSizedGlyph makes single glyphs of other sizes
 * through the same renderGlyph.
 */
#include "presentation/glyph_atlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <new>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/text_encoding.h"
#include "presentation/glyph_canvas.h"
#include "presentation/message_window.h"
#include "resources/picture_loader.h"
#include "screens/dpi_scale.h"
#include "engine.h"

namespace qarn {
namespace {

// A picture of the game used in place of glyphs (the diamond, replacement
// glyphs): its blue plane is the coverage. Null when the picture is missing.
std::shared_ptr<GlyphPicture> loadGlyphPicture(Engine& e, const std::string& name) {
    const int image = loadPicture(e, name);
    if (image < 0) return nullptr;
    int w = 0, h = 0;
    e.graphics.imageSize(image, w, h);
    auto pic = std::make_shared<GlyphPicture>();
    pic->width = w;
    pic->height = h;
    const uint8_t* px = e.graphics.imagePixels(image);
    pic->blue.resize(size_t(w) * size_t(h));
    // Pixels are four bytes with blue first, so k x 4 picks the blue plane. The copy outlives the
    // image, which is deleted below.
    for (size_t k = 0; k < pic->blue.size(); ++k) pic->blue[k] = px[k * 4];
    e.graphics.deleteImage(image);
    return pic;
}

constexpr size_t kWorkBufferBytes = 65536;


// 65 grey levels, as the system's grey glyph bitmaps have them, widened to
// the glyph plane's 0..255.
uint8_t level(uint8_t coverage) {
    // Rounds to 65 steps, 0 to 64, then multiplies by 4: 128 becomes 32 and then 128, while 255
    // becomes 64, then 256, cut to 255.
    const unsigned v = (unsigned(coverage) * 64 + 127) / 255;
    return static_cast<uint8_t>(std::min(v * 4, 255u));
}

// Writes w x rows coverage bytes into the glyph plane at (left, top), cut
// at the cell.
void place(uint8_t* plane, int cw, int ch, const uint8_t* src, int w, int rows, int left, int top) {
    // An offset above or left of the cell becomes 0, which shifts the whole glyph inwards; only
    // what passes the right or bottom edge is cut.
    left = std::max(left, 0);
    top = std::max(top, 0);
    for (int y = 0; y < rows && top + y < ch; ++y)
        for (int x = 0; x < w && left + x < cw; ++x)
            plane[size_t(top + y) * size_t(cw) + size_t(left + x)] = level(src[size_t(y) * size_t(w) + size_t(x)]);
}

// A picture scaled (nearest pixel) into w x h coverage bytes.
std::vector<uint8_t> scaled(const GlyphPicture& pic, int w, int h) {
    std::vector<uint8_t> out(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    if (pic.width <= 0 || pic.height <= 0) return out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = int(int64_t(x) * pic.width / w), sy = int(int64_t(y) * pic.height / h);
            out[size_t(y) * size_t(w) + size_t(x)] = pic.blue[size_t(sy) * size_t(pic.width) + size_t(sx)];
        }
    return out;
}

bool isMeiryo(const std::string& face) { return face == fromUtf8("メイリオ").value_or("?"); }

// The codes the atlas renders, in rendering order.
std::vector<uint32_t> renderedCodes() {
    // 158 single-byte codes, then 119 lead bytes with 190 trail bytes, 22768 in total.
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 224; ++c)
        if (atlasRenders(c)) codes.push_back(c);
    for (uint32_t lead = 129; lead <= 247; ++lead)
        for (uint32_t trail = 64; trail <= 254; ++trail)
            if (trail != 127) codes.push_back(lead * 256 + trail);
    return codes;
}

} // namespace

// Single-byte codes take slots 0 to 191 and double-byte codes follow, 191 to a lead byte: 0x8140
// gives 0 x 191 + 64 + 128 = 192. Returns -1 for a code without a slot. A changed formula would
// misread atlas files already cached, since their header does not record the layout.
int atlasSlot(uint32_t code) {
    if (code < 256) return code >= 32 && code < 224 ? int(code) - 32 : -1;
    if (code < 0x8140 || code >= 0xFE00) return -1;
    const uint32_t lead = code >> 8, trail = code & 0xFF;
    if (trail < 64 || trail == 255) return -1;
    const int slot = int(lead - 129) * 191 + int(trail) + 128;
    return slot < kAtlasSlots ? slot : -1;
}

// Narrower than atlasSlot: trail byte 127 and the codes 127 to 160, for instance, have slots but
// are not rendered, so their cells stay zero.
bool atlasRenders(uint32_t code) {
    if (code < 256) return (code >= 32 && code <= 126) || (code >= 161 && code <= 223);
    const uint32_t lead = code >> 8, trail = code & 0xFF;
    return lead >= 129 && lead <= 247 && trail >= 64 && trail <= 254 && trail != 127;
}

// The pointer leads into atlas.file and is lost when the atlas is rebuilt or read again. It covers
// glyphBytes bytes, the glyph plane and then the edge plane. Null means no slot, no atlas or a
// file too short.
const uint8_t* atlasGlyph(const GlyphAtlas& atlas, uint32_t code) {
    const int slot = atlasSlot(code);
    if (slot < 0 || atlas.glyphBytes == 0) return nullptr;
    const size_t at = kFontsetHeaderSize + size_t(slot) * atlas.glyphBytes;
    if (at + atlas.glyphBytes > atlas.file.size()) return nullptr;
    return atlas.file.data() + at;
}

// Weighs each inner pixel 2, its sides 1 and its corners 1/2, 8 in all, and scales by factor /
// 2048: on a flat 100, factor 512 gives 800 x 512 >> 11 = 200. Results from 256 up become 255. The
// outermost rows and columns of dst are not written, and src and dst must be different buffers, as
// pixels already passed are read again as neighbours.
void blurPass(const uint8_t* src, uint8_t* dst, int w, int h, int factor) {
    for (int y = 1; y + 1 < h; ++y) {
        const uint8_t* r = src + size_t(y - 1) * size_t(w);
        const uint8_t* q = r + w;
        const uint8_t* p = q + w;
        uint8_t* out = dst + size_t(y) * size_t(w);
        for (int x = 1; x + 1 < w; ++x) {
            const int sum = (r[x - 1] >> 1) + r[x] + (r[x + 1] >> 1) + q[x - 1] + 2 * q[x] + q[x + 1] +
                            (p[x - 1] >> 1) + p[x] + (p[x + 1] >> 1);
            const int value = factor * sum;
            out[x] = value < 0x80000 ? static_cast<uint8_t>(value >> 11) : 255;
        }
    }
}

// Fills one cell: the glyph plane from a replacement picture or the font, then the edge plane by
// blurring it. planes must hold 2 x W x H zeroed bytes, since only pixels the glyph covers are
// written. A glyph the font cannot render leaves its plane empty but still passes through the
// blur. The caller lends scratch so that its memory is reused between glyphs.
void renderGlyph(const GlyphStyle& st, FontFace* face, const CodeTable& codes, uint32_t code,
                 uint8_t* planes, std::vector<uint8_t>& scratch) {
    const int cw = st.cellWidth, ch = st.cellHeight;
    // blurPass needs a pixel with neighbours on both sides, so smaller cells are left as they are.
    if (cw < 3 || ch < 3) return;
    uint8_t* glyph = planes;
    uint8_t* edge = planes + size_t(cw) * size_t(ch);
    auto replacement = st.replacements.find(code);
    if (replacement != st.replacements.end() && replacement->second) {
        // A replacement glyph: its picture fills (W - 8) x (H - 10) at top 4.
        const int w = cw - 8, h = ch - 10;
        if (w > 0 && h > 0) {
            const std::vector<uint8_t> px = scaled(*replacement->second, w, h);
            place(glyph, cw, ch, px.data(), w, h, 0, 4);
        }
    } else if (face && face->isOpen()) {
        GlyphBitmap g;
        if (!face->render(codes.unicode(code), false, g)) goto blur;
        const size_t paddedBytes = size_t((g.width + 3) & ~3) * size_t(g.rows);
        if (!st.primitive && (paddedBytes == 0 || paddedBytes > kWorkBufferBytes)) goto blur;
        // With ascent 20, g.top 18 and yAdjust 0, a glyph outside primitive mode starts at row 20
        // - 18 + 6 = 8; a larger yAdjust moves it up.
        int left = g.left, top;
        if (st.primitive) top = face->ascent() - g.top; // drawn at (0, 0) of a canvas the cell's size
        else top = face->ascent() - g.top - st.yAdjust + 6;
        // At size 24 the atlas divisor 3 lifts the glyph 8 rows, and the divisor 8 of
        // renderSizedGlyph lifts it 3.
        if (isMeiryo(st.faceName)) top -= st.size / std::max(1, st.meiryoDivisor);
        // The picture takes the width and height of the font's own glyph, so the font must have
        // rendered this code first.
        if (st.diamond && code == kDiamondCode && g.width > 0 && g.rows > 0) {
            g.pixels = scaled(*st.diamond, g.width, g.rows);
            top = 4;
        }
        if (st.primitive) {
            // The canvas is read from its top-left corner: whatever lies
            // above or left of the cell is not part of the glyph.
            const int x0 = std::max(0, -left), y0 = std::max(0, -top);
            for (int y = y0; y < g.rows && top + y < ch; ++y)
                for (int x = x0; x < g.width && left + x < cw; ++x)
                    glyph[size_t(top + y) * size_t(cw) + size_t(left + x)] =
                        level(g.pixels[size_t(y) * size_t(g.width) + size_t(x)]);
        } else {
            place(glyph, cw, ch, g.pixels.data(), g.width, g.rows, left, top);
        }
    }
blur:
    // Zeroed each time, as blurPass leaves the border alone and the next pass reads it.
    scratch.assign(size_t(cw) * size_t(ch), 0);
    const int passes = std::clamp(st.blurPasses, 1, 4);
    // On a flat area the first pass doubles the value and later ones add half; each pass also
    // spreads the edge by up to one pixel.
    static constexpr int kFactors[4] = {512, 384, 384, 384};
    // Passes alternate between the scratch buffer and the edge plane and end
    // in the edge plane.
    for (int i = 0; i < passes; ++i) {
        const bool intoEdge = ((passes - 1 - i) % 2) == 0;
        const uint8_t* src = i == 0 ? glyph : (intoEdge ? scratch.data() : edge);
        blurPass(src, intoEdge ? edge : scratch.data(), cw, ch, kFactors[i]);
    }
}

std::vector<uint8_t> fontsetHeader(const GlyphStyle& st) {
    std::vector<uint8_t> h(kFontsetHeaderSize, 0);
    h[0] = static_cast<uint8_t>(st.cellWidth & 0xFF);
    h[1] = static_cast<uint8_t>(st.cellHeight & 0xFF);
    std::memcpy(&h[2], st.faceName.data(), std::min(st.faceName.size(), kFontsetNameBytes));
    return h;
}

// Zero stands for a cell size out of range, which renderAtlas and readFontsetFile take as no
// atlas. A 36 x 46 cell needs 2 x 36 x 46 = 3312 bytes a slot.
size_t fontsetBytes(const GlyphStyle& st) {
    if (st.cellWidth < 1 || st.cellWidth > kMaxCellWidth || st.cellHeight < 1 || st.cellHeight > kMaxCellHeight)
        return 0;
    return kFontsetHeaderSize + 2 * size_t(st.cellWidth) * size_t(st.cellHeight) * kAtlasSlots;
}

void renderAtlas(const GlyphStyle& st, std::vector<uint8_t>& file, int threads) {
    const size_t total = fontsetBytes(st);
    file.clear();
    if (total == 0) return;
    const size_t glyphBytes = 2 * size_t(st.cellWidth) * size_t(st.cellHeight);
    file.assign(total, 0);
    const std::vector<uint8_t> header = fontsetHeader(st);
    std::memcpy(file.data(), header.data(), header.size());
    const std::vector<uint32_t> codes = renderedCodes();
    const CodeTable table;
    const auto where = locateFace(st.faceName);
    const int size = st.primitive ? st.primitiveSize : st.size;
    std::atomic<size_t> next{0};
    constexpr size_t kChunk = 256;
    auto work = [&] {
        FontFace face;
        if (where) face.open(*where, size, st.bold);
        std::vector<uint8_t> scratch;
        for (;;) {
            // Hands each block of 256 codes to one thread, 89 blocks for 22768 codes. No lock is
            // needed, as different codes have different slots and each thread has its own face and
            // scratch buffer.
            const size_t begin = next.fetch_add(kChunk);
            if (begin >= codes.size()) break;
            const size_t end = std::min(codes.size(), begin + kChunk);
            for (size_t i = begin; i < end; ++i) {
                const int slot = atlasSlot(codes[i]);
                if (slot < 0) continue;
                renderGlyph(st, &face, table, codes[i],
                            file.data() + kFontsetHeaderSize + size_t(slot) * glyphBytes, scratch);
            }
        }
    };
    // hardware_concurrency may return 0; the clamp then leaves one thread.
    int n = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    n = std::clamp(n, 1, 64);
    // Short of memory or threads, the atlas is made by fewer threads (the
    // result is the same); an allocation failure in any of them is passed on
    // once every thread has ended.
    std::atomic<bool> failed{false};
    auto guarded = [&] {
        try {
            work();
        } catch (const std::bad_alloc&) {
            failed = true;
            next = codes.size(); // the others stop at their next chunk
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<size_t>(n));
        for (int i = 1; i < n; ++i) pool.emplace_back(guarded);
    } catch (const std::exception&) {
    }
    // The calling thread works too, so the atlas gets made even if no other thread starts.
    guarded();
    for (std::thread& t : pool) t.join();
    if (failed) throw std::bad_alloc();
}

bool readFontsetFile(const std::filesystem::path& path, const GlyphStyle& st,
                     std::vector<uint8_t>& file) {
    const size_t expected = fontsetBytes(st);
    if (expected == 0) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size != expected) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> header(kFontsetHeaderSize);
    if (!in.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()))) return false;
    const std::vector<uint8_t> want = fontsetHeader(st);
    // Compares the two size bytes and the name field; other style values, such as bold, are not
    // part of it.
    if (!std::equal(want.begin(), want.begin() + 2 + kFontsetNameBytes, header.begin())) return false;
    // From here the caller's buffer is overwritten even if the read fails; loadGlyphAtlas then
    // rebuilds, which clears it first.
    file.resize(expected);
    std::memcpy(file.data(), header.data(), header.size());
    return static_cast<bool>(in.read(reinterpret_cast<char*>(file.data() + kFontsetHeaderSize),
                                     std::streamsize(expected - kFontsetHeaderSize)));
}

// ------------------------------------------------------------ engine side

void createGlyphBuffers(Engine& e) {
    e.canvas.create();
    GlyphAtlas& a = e.glyphs;
    a.glyphBuffer.assign(kWorkBufferBytes, 0);
    a.blurBuffer.assign(kWorkBufferBytes, 0);
    a.sizedBuffer.assign(kWorkBufferBytes, 0);
}

GlyphStyle currentGlyphStyle(Engine& e) {
    const SettingsStore& s = e.settings;
    GlyphStyle st = e.glyphs.style; // keeps the diamond and the replacements
    st.faceName = s.fontFace;
    st.size = std::clamp(s.fontSize, kMinFontSize, kMaxFontSize);
    st.bold = s.fontBold != 0;
    st.yAdjust = s.fontYAdjust;
    st.primitive = s.fontPrimitive != 0;
    st.primitiveSize = ScaleForDpi(e, st.size);
    // A size of 24 gives cells of 36 x 46.
    st.cellWidth = st.size + 12;
    st.cellHeight = st.size + 22;
    st.blurPasses = 4;
    st.meiryoDivisor = 3;
    if (e.config.useDiamond && !st.diamond) {
        // The diamond picture is the game's picture "HEART_BMP".
        if (auto pic = loadGlyphPicture(e, "HEART_BMP")) st.diamond = pic;
    }
    return st;
}

std::filesystem::path fontsetPath(const Engine& e) {
    const auto folder = chooseCacheFolder(e.folders.game, e.config.settingsKeyName());
    if (folder == e.folders.game.root())
        if (auto p = e.folders.game.pathForWrite("_FONTSET.QND")) return *p;
    return folder / "_FONTSET.QND";
}

void buildGlyphAtlas(Engine& e) {
    GlyphAtlas& a = e.glyphs;
    SettingsStore& s = e.settings;
    s.storeGameText("FONT_NAME", s.fontFace);
    s.storeGameDword("FONT_BOLD", s.fontBold);
    s.storeGameDword("FONT_ADJ", s.fontAdjust);
    s.storeGameDword("FONT_Y_ADJ", s.fontYAdjust);
    a.style = currentGlyphStyle(e);
    renderAtlas(a.style, a.file, a.threads);
    a.glyphBytes = a.file.empty() ? 0 : 2 * size_t(a.style.cellWidth) * size_t(a.style.cellHeight);
    a.builtThisRun = true;
    // The configured face goes on the canvas, as the system's font object
    // of the last build stays selected there.
    if (!e.canvas.created()) e.canvas.create();
    e.canvas.setFont(a.style.faceName, ScaleForDpi(e, a.style.size), a.style.bold);
    if (a.file.empty()) return;
    const auto path = fontsetPath(e);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    writeFileAtomically(path.string(),
                        std::string_view(reinterpret_cast<const char*>(a.file.data()), a.file.size()));
}

void loadGlyphAtlas(Engine& e) {
    GlyphAtlas& a = e.glyphs;
    const GlyphStyle st = currentGlyphStyle(e);
    if (readFontsetFile(fontsetPath(e), st, a.file)) {
        a.style = st;
        a.glyphBytes = 2 * size_t(st.cellWidth) * size_t(st.cellHeight);
    } else {
        buildGlyphAtlas(e);
    }
    // Last, because the images are copied from atlas cells, whichever way the atlas came.
    buildHiraganaImages(e, 0);
}

bool fontFaceInstalled(Engine&, const std::string& sjisName) { return faceInstalled(sjisName); }

void setReplacementGlyphs(Engine& e, const std::string& chars) {
    auto& map = e.glyphs.style.replacements;
    map.clear();
    // Steps by one byte over single-byte characters and by two over pairs: 0x82 0xA0 becomes
    // 0x82A0. A lone last byte is ignored.
    for (size_t i = 0; i + 1 < chars.size();) {
        if (!isSjisLead(static_cast<unsigned char>(chars[i]))) {
            ++i;
            continue;
        }
        const uint32_t code = uint32_t(uint8_t(chars[i])) << 8 | uint8_t(chars[i + 1]);
        auto pic = loadGlyphPicture(e, chars.substr(i, 2));
        i += 2;
        if (pic) map[code] = pic;
    }
}

namespace {

// A W x H pixel image of a glyph: B = G = R = grey, alpha = edge.
int glyphImage(Engine& e, const uint8_t* planes, int w, int h) {
    const int image = e.graphics.makeImage(w, h, true);
    if (image < 0 || !planes) return image;
    uint32_t* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
    const size_t n = size_t(w) * size_t(h);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t g = planes[i], a = planes[n + i];
        px[i] = a << 24 | g << 16 | g << 8 | g;
    }
    return image;
}

} // namespace

// Mode 0 also resets the message text items, before an image is deleted. Mode 2 deletes both
// handles without a look at the image number; other modes delete only where an image exists.
// Without an atlas cell the new image stays as it was created.
void buildHiraganaImages(Engine& e, int mode) {
    GlyphAtlas& a = e.glyphs;
    if (mode == 0) resetMessageTextItems(e);
    for (int k = 0; k < kHiraganaCount; ++k) {
        if (mode == 2 || a.hiraganaImages[size_t(k)] >= 0) {
            e.graphics.deleteGraphic(a.hiraganaGraphics[size_t(k)]);
            e.graphics.deleteImage(a.hiraganaImages[size_t(k)]);
        }
        const int image = glyphImage(e, atlasGlyph(a, kFirstHiragana + uint32_t(k)), a.style.cellWidth,
                                     a.style.cellHeight);
        a.hiraganaImages[size_t(k)] = image;
        a.hiraganaGraphics[size_t(k)] = image >= 0 ? e.graphics.makeGraphicFromImage(image) : -1;
    }
}

void recreateHiraganaGraphics(Engine& e) {
    GlyphAtlas& a = e.glyphs;
    for (int k = 0; k < kHiraganaCount; ++k) {
        // The pixel images are kept, so no glyph is rendered again; the old graphic handles are
        // overwritten, not deleted.
        const int image = a.hiraganaImages[size_t(k)];
        a.hiraganaGraphics[size_t(k)] = image >= 0 ? e.graphics.makeGraphicFromImage(image) : -1;
    }
}

SizedGlyph renderSizedGlyph(Engine& e, uint32_t code, int size) {
    SizedGlyph out;
    // The largest cell is 248 x 256 = 63488 bytes, within the 65536 set aside for sizedBuffer.
    size = std::clamp(size, 1, 236);
    out.width = size + 12;
    out.height = size + 20;
    out.planes.assign(2 * size_t(out.width) * size_t(out.height), 0);
    GlyphAtlas& a = e.glyphs;
    const GlyphCanvas& canvas = e.canvas;
    // The face is kept between calls and replaced only when size, name or weight differ, so calls
    // that alternate between sizes open it each time.
    if (!a.sizedFace || a.sizedFace->pixelSize() != size || a.sizedFaceName != canvas.faceName ||
        a.sizedFaceBold != canvas.bold) {
        a.sizedFace = std::make_unique<FontFace>();
        a.sizedFaceName = canvas.faceName;
        a.sizedFaceBold = canvas.bold;
        if (auto where = locateFace(canvas.faceName)) a.sizedFace->open(*where, size, canvas.bold);
    }
    GlyphStyle st = a.style;
    st.faceName = canvas.faceName;
    st.size = size;
    st.primitive = false;
    st.cellWidth = out.width;
    st.cellHeight = out.height;
    st.blurPasses = 2;
    st.meiryoDivisor = 8;
    st.yAdjust = e.settings.fontYAdjust;
    if (!e.canvas.codes) e.canvas.codes = std::make_unique<CodeTable>();
    renderGlyph(st, a.sizedFace.get(), *e.canvas.codes, code, out.planes.data(), a.sizedBuffer);
    return out;
}

GlyphGraphic makeGlyphGraphic(Engine& e, uint32_t code) {
    GlyphGraphic g;
    const GlyphAtlas& a = e.glyphs;
    // A cell size of 0 still gives an image of 1 x 1. The caller gets both handles; nothing here
    // keeps them.
    g.image = glyphImage(e, atlasGlyph(a, code), std::max(1, a.style.cellWidth),
                         std::max(1, a.style.cellHeight));
    if (g.image >= 0) g.graphic = e.graphics.makeGraphicFromImage(g.image);
    return g;
}

} // namespace qarn
