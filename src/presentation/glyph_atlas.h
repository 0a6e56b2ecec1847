// The glyph atlas: one pre-rendered cell per Shift-JIS character, each a
// grey glyph plane and a blurred edge plane (the glyph's soft dark outline,
// used as alpha), cached in the file "_FONTSET.QND".
//
// Geometry for font size s: cell width W = s + 12, height H = s + 22, B =
// 2 x W x H bytes a glyph (glyph plane, then edge plane, rows top to
// bottom). 24768 slots: single-byte c (32..223) at c - 32; double-byte
// lead x 256 + trail at (lead - 129) x 191 + trail + 128 (codes 0x8140 up
// to 0xFDFF, trail 64..254). Rendered: single bytes 32-126 and 161-223,
// leads 129-247 with trails 64-254 except 127; other slots stay empty.
//
// A glyph: the face's grey bitmap quantised to 65 levels v (0..64) becomes
// min(v x 4, 255) at the glyph's left and top (top = ascent - glyph origin
// y - vertical adjustment + 6, moved up by s / 3 for "メイリオ"; negative
// tops and lefts count as 0, the glyph is cut at the cell). The edge plane
// is four passes of a 3 x 3 blur over the interior (border rows and columns
// stay 0): value = f x (r[-1]/2 + r[0] + r[1]/2 + q[-1] + 2 q[0] + q[1] +
// p[-1]/2 + p[0] + p[1]/2) with r, q, p the rows above, at and below, then
// value >> 11 below 0x80000, else 255; f = 512, 384, 384, 384.
//
// "_FONTSET.QND": byte 0 the low byte of W, byte 1 that of H, 120 bytes of
// face name (Shift-JIS, NUL-padded), 6 bytes 0, then the atlas. A file is
// used only when it has exactly that length and its W, H and name bytes
// match; anything else is rebuilt and written through a temporary file.
// Cells larger than those of the largest font size (kMaxFontSize) are
// neither rendered nor read: such a file is refused before any allocation.
// The atlas is rendered on all cores; each glyph depends on its code only,
// so the result is the same byte for byte as a one-thread build.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presentation/glyph_faces.h"
#include "resources/game_config.h"

namespace qarn {

struct Engine;

constexpr int kAtlasSlots = 24768;
constexpr size_t kFontsetHeaderSize = 128;
constexpr size_t kFontsetNameBytes = 120;
constexpr int kHiraganaCount = 83;
constexpr uint32_t kFirstHiragana = 0x829F;
constexpr uint32_t kDiamondCode = 0x819F;
constexpr int kMaxCellWidth = kMaxFontSize + 12, kMaxCellHeight = kMaxFontSize + 22;

// A picture used as a glyph: its blue channel, row-major.
struct GlyphPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> blue;
};

// Everything one glyph's rendering depends on.
struct GlyphStyle {
    std::string faceName;     // Shift-JIS, as the data names it
    int size = 0;             // s, in pixels
    bool bold = false;
    int yAdjust = 0;          // "FONT_Y_ADJ"
    bool primitive = false;   // "FONT_PRIMITIVE": draw on a canvas
    int primitiveSize = 0;    // the canvas size in that mode (s scaled for the dpi)
    int cellWidth = 0, cellHeight = 0;
    int blurPasses = 4;
    int meiryoDivisor = 3;    // the top moves up by size / this for "メイリオ"
    std::shared_ptr<const GlyphPicture> diamond;             // replaces ◆ when set
    std::map<uint32_t, std::shared_ptr<const GlyphPicture>> replacements; // "GAIJI"
};

struct GlyphAtlas {
    GlyphStyle style;
    size_t glyphBytes = 0;
    std::vector<uint8_t> file;            // header + atlas, as in the file
    bool builtThisRun = false;
    int threads = 0;                      // 0: every core
    std::array<int, kHiraganaCount> hiraganaImages{};
    std::array<int, kHiraganaCount> hiraganaGraphics{};
    std::vector<uint8_t> glyphBuffer, blurBuffer, sizedBuffer; // 64 KB work buffers
    std::unique_ptr<FontFace> sizedFace;  // the face the sized glyphs were last made with
    std::string sizedFaceName;
    bool sizedFaceBold = false;
    GlyphAtlas() {
        hiraganaImages.fill(-1);
        hiraganaGraphics.fill(-1);
    }
};

// The slot of a code, or -1 when the code has no glyph.
int atlasSlot(uint32_t code);
// Whether the atlas renders the code.
bool atlasRenders(uint32_t code);
// The glyph plane of a code (the edge plane follows it), or null.
const uint8_t* atlasGlyph(const GlyphAtlas& atlas, uint32_t code);

// Renders one glyph into `planes` (2 x W x H bytes, zeroed by the caller).
// `scratch` is a W x H work buffer.
void renderGlyph(const GlyphStyle& style, FontFace* face, const CodeTable& codes,
                 uint32_t code, uint8_t* planes, std::vector<uint8_t>& scratch);
// One pass of the edge blur from src into dst (both W x H).
void blurPass(const uint8_t* src, uint8_t* dst, int width, int height, int factor);

// Bytes of the cache file (header + atlas) of a style, or 0 when its cells
// are empty or larger than kMaxCellWidth x kMaxCellHeight.
size_t fontsetBytes(const GlyphStyle& style);
// Renders the whole atlas of `style` into `file` (header + atlas) with the
// given number of threads (0: every core); `file` is left empty when the
// style's cells are out of range.
void renderAtlas(const GlyphStyle& style, std::vector<uint8_t>& file, int threads);
// The 128-byte header of a style.
std::vector<uint8_t> fontsetHeader(const GlyphStyle& style);
// Reads a cache file; false when it does not match the style exactly.
bool readFontsetFile(const std::filesystem::path& path, const GlyphStyle& style,
                     std::vector<uint8_t>& file);

// --- engine operations ---

// Start-up "フォント1": the glyph canvas and the work buffers.
void createGlyphBuffers(Engine& e);
// Start-up "フォント2": the style from the settings, the atlas from its cache
// file or built anew, then the hiragana images.
void loadGlyphAtlas(Engine& e);
// Builds the atlas: stores the font settings, renders every glyph and
// writes the cache file (a failed write leaves no file behind). Sets the
// configured face on the glyph canvas.
void buildGlyphAtlas(Engine& e);
// Where the cache file lives.
std::filesystem::path fontsetPath(const Engine& e);
// The style for the current settings and configuration.
GlyphStyle currentGlyphStyle(Engine& e);
// Whether a face of this name (Shift-JIS) is installed.
bool fontFaceInstalled(Engine& e, const std::string& sjisName);
// The replacement glyphs: a string of double-byte characters, each with a
// picture of that very name.
void setReplacementGlyphs(Engine& e, const std::string& sjisChars);

// Hiragana images: mode 0 builds them (and resets the message window's text
// items), mode 2 rebuilds them after a font change (releasing the old
// ones).
void buildHiraganaImages(Engine& e, int mode);
// Remakes only their graphics (after every graphic was lost).
void recreateHiraganaGraphics(Engine& e);

// A glyph rendered at its own size into planes of (size + 12) x (size + 20),
// with the face the glyph canvas holds and two blur passes.
struct SizedGlyph {
    int width = 0, height = 0;
    std::vector<uint8_t> planes; // glyph plane then edge plane
};
SizedGlyph renderSizedGlyph(Engine& e, uint32_t code, int size);

// The message window's glyph of a code: a W x H pixel image with B = G = R
// = the glyph plane and alpha = the edge plane, and a graphic made from it.
struct GlyphGraphic {
    int image = -1, graphic = -1;
};
GlyphGraphic makeGlyphGraphic(Engine& e, uint32_t code);

} // namespace qarn
