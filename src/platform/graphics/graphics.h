// qarn::Graphics - the engine's CPU rasteriser: graphics, software images,
// the back buffer and every draw.
//
// Pixels. Every picture is a buffer of 32-bit pixels holding the bytes blue,
// green, red, alpha in that order (a little-endian 0xAARRGGBB word), rows top
// to bottom, pitch = width x 4. Software images may instead be 8-bit palette
// images (one index byte per pixel, pitch = width, 256 BGRA palette
// entries). Sizes are 1..16384 on each side and at most 64 Mi pixels.
//
// Handles. Graphics and software images are integer handles in two separate
// spaces; -1 means none. A handle is never reused after its object was
// deleted (one by one or by delete-all), so a stale handle stays invalid.
// Every draw with a bad handle returns -1 and changes nothing; other calls
// return 0 on success. Operations that make something return the new handle
// or -1.
//
// The back buffer. The class owns the back buffer (resize(), default 640 x
// 480), opaque black at first. The platform presents it as it is and it keeps
// its pixels after the present, so a screen capture (copyScreenToGraphic,
// copyScreenToImage) reads the last presented frame until something draws
// again. Its alpha bytes stay 255 (every draw composes "over" an opaque
// target).
//
// Draw target. Draws go to the back buffer, or to a graphic chosen with
// setDrawTarget(). Deleting the graphic that is the target returns drawing
// to the back buffer. Every draw is clipped to the target: nothing is ever
// written outside it, and positions partly or wholly outside are fine.
// Drawing a graphic into itself works on a copy of its pixels.
//
// Draw state (applies to every draw, boxes included):
// - Blend mode and parameter p (clamped to 0..255). The weight of a source
//   pixel is a = div255(sa x p), where sa is the source alpha when the draw
//   asks for transparency and the graphic has alpha, else 255, and
//   div255(x) = round(x / 255) computed as t = x + 128, (t + (t >> 8)) >> 8.
//     None:  as Alpha with p = 255.
//     Alpha: c' = div255(s x a + d x (255 - a)) for blue, green, red;
//            the target alpha becomes div255(255 x a + d x (255 - a)).
//            So p = 255 with an opaque source copies it, p = 0 draws nothing.
//     Add:   c' = min(255, d + div255(s x a)); target alpha kept.
//     Sub:   c' = max(0, d - div255(s x a)); target alpha kept.
// - Draw brightness r, g, b (clamped 0..255): before blending each source
//   channel becomes div255(s x bright); 255, 255, 255 leaves it unchanged.
// - Bilinear sampling on or off (default on): used when a graphic is
//   stretched, rotated, scaled or drawn into a quadrilateral; plain and
//   sub-rectangle draws copy pixels one to one. Sample points are pixel
//   centres mapped back into the source in 16.16 fixed point; nearest takes
//   the pixel containing the point, bilinear weighs the four around it with
//   7-bit fractions and clamps at the source's edges (the exact formula is in
//   draw_kernels.h). Samples never read outside the source or sub-rectangle.
// - Transparency: a draw "with transparency" uses the graphic's alpha; one
//   without draws it opaque. Graphics without alpha (JPEG and BMP files,
//   screen captures, images made without alpha) are always drawn opaque.
//
// Geometry.
// - Rectangles (stretch targets, boxes, screen areas) are half-open:
//   x1 <= x < x2, y1 <= y < y2. Stretch targets with x2 < x1 or y2 < y1 are
//   mirrored; boxes and screen areas are put into order.
// - Rotation: the point (cx, cy) of the graphic (default its centre w/2, h/2)
//   is placed at (x, y); the graphic is scaled by `scale` and turned by
//   `angle` radians, clockwise on the screen (x' = x cos - y sin,
//   y' = x sin + y cos with y pointing down). Scales whose magnitude is below
//   1e-6 or above 1e6, and non-finite values, draw nothing.
// - Quadrilateral: the corners receive the graphic's top-left, top-right,
//   bottom-right and bottom-left; it is drawn as two affine triangles
//   (top-left, top-right, bottom-right) and (top-left, bottom-right,
//   bottom-left). A pixel belongs to a triangle when its centre is inside;
//   centres exactly on an edge follow a top-left rule, so the shared diagonal
//   is drawn once. Corner coordinates beyond +-2^24 draw nothing.
// - Rule drawing: the graphic is drawn at (x, y) through a rule graphic laid
//   over it (stretched to the graphic's size by nearest sampling when the
//   sizes differ). The rule value v of a pixel is its luminance
//   (77 r + 150 g + 29 b) >> 8, i.e. the grey level of a grey rule. With
//   border b (0..255) and range r (1..255, clamped; 1 a hard edge, 64 and
//   more soft), q = b x (255 + r) / 255 and the coverage is
//   clamp((v + r - q) x 255 / r, 0, 255): border 0 shows everything, 255
//   nothing, and as the border rises low rule values vanish first. The
//   coverage takes the place of the blend parameter: a = div255(sa x
//   div255(coverage x p)), blended as Alpha (as Add/Sub in those modes).
//
// The arithmetic is integer and the same on every code path: the vectorised
// kernels (SSE2, and AVX2 where the processor has it) give exactly the bytes
// of the plain reference (setKernelLevel selects a path for tests).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "platform/graphics/draw_kernels.h"
#include "platform/graphics/handle_table.h"

namespace qarn {

class GameFolder;

enum class BlendMode { None, Alpha, Add, Sub };

enum class ImageFormat { Bgra32, Bgra32NoAlpha, Palette8 };

// A picture held by handle: a graphic or a software image.
struct Surface {
    int width = 0, height = 0;
    bool hasAlpha = true;
    std::vector<uint32_t> pixels;            // BGRA; empty for palette images
    bool palette = false;                    // 8-bit software image
    std::vector<uint8_t> indices;            // palette images: one byte a pixel
    std::array<uint32_t, 256> colours{};     // palette entries (BGRA)
    std::vector<uint8_t> rule;               // rule values, made on first use
    uint64_t version = 0;                    // graphics: new at creation and at every change
};

// Largest side and pixel count of any picture.
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;
bool validPictureSize(int64_t width, int64_t height);

class Graphics {
public:
    Graphics();
    Graphics(int width, int height);

    // --- back buffer ---
    // Sets the back buffer's size (cleared to opaque black). false when the
    // size is not valid (the old buffer stays).
    bool resize(int width, int height);
    // The back buffer's pixels, with every draw of the frame done.
    const uint32_t* backBuffer() {
        flushFrameJournal();
        return back_.pixels.data();
    }
    // The pixels drawn so far: with the journal on, entries still written
    // down are not in them.
    const uint32_t* backBuffer() const { return back_.pixels.data(); }
    int width() const { return back_.width; }
    int height() const { return back_.height; }

    // --- software images ---
    // 32-bit images: with alpha they start transparent black (all bytes 0);
    // without alpha opaque black (alpha bytes 255).
    int makeImage(int width, int height, bool alpha);
    // 8-bit palette image: indices 0, palette entries 0.
    int makePaletteImage(int width, int height);
    int loadImage(std::span<const uint8_t> fileBytes);
    int loadImage(const GameFolder& folder, std::string_view dataPathSjis);
    int deleteImage(int image);
    void deleteAllImages();
    int imageSize(int image, int& width, int& height) const;
    // The format, or -1 for a bad handle.
    int imageFormat(int image, ImageFormat& format) const;
    // 32-bit: every pixel becomes `bgra` (alpha forced to 255 in an image
    // without alpha). Palette image: every index becomes bgra & 0xFF.
    int fillImage(int image, uint32_t bgra);
    int setPaletteEntry(int image, int index, uint32_t bgra);
    int paletteEntry(int image, int index, uint32_t& bgra) const;
    // The first pixel byte, or null for a bad handle; pitch in bytes
    // (width x 4, or width for palette images), or -1.
    uint8_t* imagePixels(int image);
    int imagePitch(int image) const;
    // Copies the rectangle (sx, sy, w, h) of src to dst at (dx, dy), clipped
    // to both. Palette to 32-bit expands the palette; palette to palette
    // copies indices; 32-bit to palette is refused (-1). A target without
    // alpha gets alpha 255.
    int copyImageRect(int src, int sx, int sy, int w, int h, int dst, int dx, int dy);
    // Copies the back buffer's area (x1, y1)-(x2, y2) to the 32-bit image at
    // (0, 0), clipped to both; alpha 255.
    int copyScreenToImage(int x1, int y1, int x2, int y2, int image);

    // --- graphics ---
    int loadGraphic(std::span<const uint8_t> fileBytes);
    int loadGraphicFile(const std::filesystem::path& path);
    int loadGraphic(const GameFolder& folder, std::string_view dataPathSjis);
    // A graphic with the image's pixels (palette images through their
    // palette; alpha as the image has it).
    int makeGraphicFromImage(int image);
    // The same, also prepared for use as a rule graphic.
    int makeRuleGraphicFromImage(int image);
    // With alpha: transparent black; without: opaque black.
    int makeGraphic(int width, int height, bool alpha);
    // Copies the back buffer's area (x1, y1)-(x2, y2) into the graphic at
    // (0, 0), clipped to both, alpha 255.
    int copyScreenToGraphic(int x1, int y1, int x2, int y2, int graphic);
    int graphicSize(int graphic, int& width, int& height) const;
    int deleteGraphic(int graphic);
    void deleteAllGraphics();
    // Read access for tests, captures and the image store (null if bad).
    const Surface* graphicSurface(int graphic) const { return graphics_.find(graphic); }
    const Surface* imageSurface(int image) const { return images_.find(image); }
    Surface* imageSurface(int image) { return images_.find(image); }

    // --- draw target and state ---
    void setDrawTargetBackBuffer() { target_ = -1; }
    int setDrawTarget(int graphic);
    int drawTarget() const { return target_; } // -1: the back buffer
    void setBlendMode(BlendMode mode, int parameter);
    void setDrawBright(int r, int g, int b);
    void setBilinear(bool on) { bilinear_ = on; }

    // --- drawing into the target ---
    // Back buffer and graphics without alpha: opaque black; graphics with
    // alpha: transparent black.
    int clear();
    int draw(int x, int y, int graphic, bool transparent);
    int drawStretched(int x1, int y1, int x2, int y2, int graphic, bool transparent);
    int drawRotated(double x, double y, double scale, double angle, int graphic,
                    bool transparent);
    int drawRotated(double x, double y, double cx, double cy, double scale, double angle,
                    int graphic, bool transparent);
    int drawQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graphic,
                 bool transparent);
    // The sub-rectangle (sx, sy, sw, sh) of the graphic, clipped to it.
    int drawRect(int x, int y, int sx, int sy, int sw, int sh, int graphic, bool transparent);
    int drawRectStretched(int x1, int y1, int x2, int y2, int sx, int sy, int sw, int sh,
                          int graphic, bool transparent);
    int drawRule(int x, int y, int graphic, bool transparent, int ruleGraphic, int border,
                 int range);
    // colour 0xRRGGBB; filled, or a one-pixel outline of the same rectangle.
    int drawBox(int x1, int y1, int x2, int y2, uint32_t colour, bool filled);

    // --- the frame journal ---
    // With the journal on, a frame drawn into the back buffer from a clear
    // with the plain draws (draw, drawRect, drawStretched,
    // drawRectStretched, drawBox) is written down instead of drawn, and
    // drawn when the back buffer is read (present, capture). When every
    // entry, with its draw state and the version of each graphic it draws,
    // equals the frame the back buffer already holds, nothing is drawn: the
    // pixels would come out the same. Anything else that touches the back
    // buffer (the other draws, a change to a graphic the frame draws, a
    // deletion, a resize) draws what is written down first and leaves the
    // frame to be drawn directly.
    void setFrameJournal(bool on);
    bool frameJournal() const { return journalOn_; }
    void flushFrameJournal();
    // Frames drawn from the journal, and frames found to be drawn already.
    long journalFramesDrawn() const { return framesDrawn_; }
    long journalFramesKept() const { return framesKept_; }

    // Which kernels run the rows (default: the best the processor has).
    void setKernelLevel(draw::KernelLevel level) { kernels_ = &draw::kernels(level); }
    // Whether large rotated draws sample through per-tile copies of the
    // source (default on; the result is the same either way).
    void setRotationTiles(bool on) { rotationTiles_ = on; }

private:
    struct Target {
        uint32_t* pixels;
        int width, height;
    };
    Target target();
    Surface* targetSurface();
    draw::ComposeParams composeParams(bool useAlpha) const;
    bool drawsNothing(const draw::ComposeParams& p) const;
    // Whether a row composed with p equals a plain opaque copy.
    bool isOpaqueCopy(const draw::ComposeParams& p) const;
    void composeRow(uint32_t* dst, const uint32_t* src, const uint8_t* weights, int n,
                    const draw::ComposeParams& p);
    // A source view of the graphic, with a private copy when it is the target.
    const Surface* sourceFor(int graphic, Surface& copy);
    int drawSampled(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const draw::SourceView& view,
                    bool useAlpha);
    // One target row of a rotated draw: the source point (16.16) of its
    // first pixel, the pixels whose point lies in the source [k0, k1] and
    // the inside span [i0, i1] (empty: i0 > i1).
    struct RotatedRow {
        int64_t u = 0, v = 0, k0 = 0, k1 = -1, i0 = 0, i1 = -1;
        uint32_t* line = nullptr;
    };
    void drawInsideSpans(const draw::SourceView& view, int64_t du, int64_t dv, bool fuse,
                         const draw::ComposeParams& p);
    void drawTriangle(const double dst[3][2], const double src[3][2], const draw::SourceView& view,
                      const draw::ComposeParams& p);
    struct RuleWeights;
    int blitView(int64_t x, int64_t y, const draw::SourceView& view, bool useAlpha,
                 const RuleWeights* rule);
    int addImage(Surface s);
    int addGraphic(Surface s);

    struct JournalEntry {
        enum Kind : uint8_t { Clear, Draw, DrawRect, Stretched, RectStretched, Box } kind = Clear;
        std::array<int, 8> v{};
        int graphic = -1;
        uint64_t version = 0;
        uint32_t colour = 0;
        bool flag = false; // transparent, or filled
        BlendMode mode = BlendMode::None;
        int param = 255, brightR = 255, brightG = 255, brightB = 255;
        bool bilinear = true;
        const draw::Kernels* kernels = nullptr;
        bool operator==(const JournalEntry&) const = default;
    };
    // Called first by every drawing operation. True when the journal took
    // the entry (`rc` is the operation's result); false when it must be
    // drawn now (after the journal's drawing is done where needed).
    bool journal(JournalEntry entry, int& rc);
    // A direct change to the draw target (or to `graphic`, -1 the target).
    void touching(int graphic);
    void replay(const JournalEntry& entry);

    Surface back_;
    HandleTable<Surface> graphics_;
    HandleTable<Surface> images_;
    int target_ = -1;
    BlendMode mode_ = BlendMode::None;
    int param_ = 255;
    int brightR_ = 255, brightG_ = 255, brightB_ = 255;
    bool bilinear_ = true;
    bool rotationTiles_ = true;
    const draw::Kernels* kernels_;
    std::vector<uint32_t> rowBuffer_;
    std::vector<RotatedRow> rotatedRows_;
    std::vector<uint32_t> tileBuffer_;
    std::vector<uint8_t> weightBuffer_;
    std::vector<int32_t> tapColumns_, tapWeights_;
    std::vector<int16_t> stretchScratch_;
    bool journalOn_ = false;
    bool replaying_ = false;
    bool journalOpen_ = false;  // the back buffer was cleared and only plain draws followed
    bool shownValid_ = false;   // the back buffer holds exactly the drawing of `shown_`
    std::vector<JournalEntry> pending_, shown_;
    uint64_t versions_ = 0;
    long framesDrawn_ = 0, framesKept_ = 0;
};

// The rule value of each pixel of a surface (see the header comment).
std::vector<uint8_t> ruleValues(const Surface& surface);

} // namespace qarn
