// qarn::Graphics: handles, software images, making graphics, screen captures,
// file loading and the draw state. The draws are in graphics_draw.cpp and
// graphics_transform_draw.cpp.
#include "platform/graphics/graphics.h"

#include <algorithm>

#include "platform/game_folder.h"
#include "platform/graphics/image_files.h"

namespace qarn {

// Keeps two sets of pictures behind integer handles: software images, whose pixels callers may
// edit, and graphics, which are drawn and may be drawn into. Images come from files or are made
// blank, and become graphics by a copy that expands palettes. Screen captures first flush the
// frame journal so that the back buffer is up to date, and changes to a graphic are announced
// through touching. The draw state set at the end is turned into parameters for the row kernels.
// Calls that return a handle or status report failure as -1.
bool validPictureSize(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

namespace {

// Starts fully transparent with alpha and opaque black without. It does not check the size, so
// callers run validPictureSize first.
Surface makeSurface(int width, int height, bool alpha) {
    Surface s;
    s.width = width;
    s.height = height;
    s.hasAlpha = alpha;
    s.pixels.assign(static_cast<size_t>(width) * height, alpha ? 0u : 0xFF000000u);
    return s;
}

Surface fromDecoded(DecodedImage&& d) {
    Surface s;
    s.width = d.width;
    s.height = d.height;
    s.hasAlpha = d.hasAlpha;
    s.pixels = std::move(d.pixels);
    return s;
}

// The 32-bit pixels of a software image (palette images expanded).
Surface graphicFrom(const Surface& image) {
    Surface g;
    g.width = image.width;
    g.height = image.height;
    g.hasAlpha = image.hasAlpha;
    if (image.palette) {
        g.pixels.resize(image.indices.size());
        for (size_t i = 0; i < image.indices.size(); ++i) g.pixels[i] = image.colours[image.indices[i]];
    } else {
        g.pixels = image.pixels;
        if (!g.hasAlpha)
            for (uint32_t& p : g.pixels) p |= 0xFF000000u;
    }
    return g;
}

std::optional<std::string> readPath(const std::filesystem::path& path) { return readWholeFile(path); }

std::span<const uint8_t> asBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

struct Rect {
    int64_t x1, y1, x2, y2;
};
Rect ordered(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

} // namespace

// Gives one brightness byte per pixel, row by row, taking palette images through their colours.
std::vector<uint8_t> ruleValues(const Surface& s) {
    std::vector<uint8_t> rule(static_cast<size_t>(s.width) * s.height);
    auto lum = [](uint32_t p) {
        // The factors add up to 256, so white stays 255. Red 200, green 100 and blue 50 give 31850
        // >> 8 = 124.
        return static_cast<uint8_t>((77 * ((p >> 16) & 0xFF) + 150 * ((p >> 8) & 0xFF) + 29 * (p & 0xFF)) >> 8);
    };
    if (s.palette) {
        for (size_t i = 0; i < rule.size(); ++i) rule[i] = lum(s.colours[s.indices[i]]);
    } else {
        for (size_t i = 0; i < rule.size(); ++i) rule[i] = lum(s.pixels[i]);
    }
    return rule;
}

Graphics::Graphics() : Graphics(640, 480) {}

Graphics::Graphics(int width, int height) : kernels_(&draw::kernels(draw::bestKernelLevel())) {
    // An invalid size falls back to 640 x 480, so the back buffer exists from the start.
    if (!resize(width, height)) resize(640, 480);
}

bool Graphics::resize(int width, int height) {
    if (!validPictureSize(width, height)) return false;
    back_ = makeSurface(width, height, false);
    // Held draws are dropped rather than replayed, because the buffer they were meant for is gone.
    // The new one does not show the last frame either, so that frame must not count as shown. A
    // refused size returns earlier and changes nothing.
    pending_.clear();
    journalOpen_ = shownValid_ = false;
    return true;
}

// --- software images ---

int Graphics::addImage(Surface s) { return images_.add(std::move(s)); }

int Graphics::addGraphic(Surface s) {
    // Versions come from one counter shared by all graphics, so a new graphic cannot match a
    // journal entry recorded for an earlier one, even under the same handle.
    s.version = ++versions_;
    return graphics_.add(std::move(s));
}

int Graphics::makeImage(int width, int height, bool alpha) {
    if (!validPictureSize(width, height)) return -1;
    return addImage(makeSurface(width, height, alpha));
}

// Only indices is filled; pixels stays empty, so code that reads a surface has to test palette
// first.
int Graphics::makePaletteImage(int width, int height) {
    if (!validPictureSize(width, height)) return -1;
    Surface s;
    s.width = width;
    s.height = height;
    s.palette = true;
    s.indices.assign(static_cast<size_t>(width) * height, 0);
    return addImage(std::move(s));
}

int Graphics::loadImage(std::span<const uint8_t> fileBytes) {
    auto decoded = decodeImageFile(fileBytes);
    if (!decoded) return -1;
    return addImage(fromDecoded(std::move(*decoded)));
}

int Graphics::loadImage(const GameFolder& folder, std::string_view dataPathSjis) {
    auto bytes = folder.readFile(dataPathSjis);
    return bytes ? loadImage(asBytes(*bytes)) : -1;
}

int Graphics::deleteImage(int image) { return images_.erase(image) ? 0 : -1; }

void Graphics::deleteAllImages() { images_.clear(); }

int Graphics::imageSize(int image, int& width, int& height) const {
    const Surface* s = images_.find(image);
    if (!s) return -1;
    width = s->width;
    height = s->height;
    return 0;
}

int Graphics::imageFormat(int image, ImageFormat& format) const {
    const Surface* s = images_.find(image);
    if (!s) return -1;
    format = s->palette ? ImageFormat::Palette8
                        : (s->hasAlpha ? ImageFormat::Bgra32 : ImageFormat::Bgra32NoAlpha);
    return 0;
}

// For a palette image only the low byte counts, as an index. Without alpha the top byte is forced
// to 255.
int Graphics::fillImage(int image, uint32_t bgra) {
    Surface* s = images_.find(image);
    if (!s) return -1;
    if (s->palette)
        std::fill(s->indices.begin(), s->indices.end(), static_cast<uint8_t>(bgra & 0xFF));
    else
        std::fill(s->pixels.begin(), s->pixels.end(), s->hasAlpha ? bgra : bgra | 0xFF000000u);
    return 0;
}

int Graphics::setPaletteEntry(int image, int index, uint32_t bgra) {
    Surface* s = images_.find(image);
    if (!s || !s->palette || index < 0 || index > 255) return -1;
    s->colours[index] = bgra;
    return 0;
}

int Graphics::paletteEntry(int image, int index, uint32_t& bgra) const {
    const Surface* s = images_.find(image);
    if (!s || !s->palette || index < 0 || index > 255) return -1;
    bgra = s->colours[index];
    return 0;
}

// Points into the image's own storage, so it must not be used after the image is deleted. Rows are
// imagePitch bytes apart: one byte per pixel for palette images, otherwise four.
uint8_t* Graphics::imagePixels(int image) {
    Surface* s = images_.find(image);
    if (!s) return nullptr;
    return s->palette ? s->indices.data() : reinterpret_cast<uint8_t*>(s->pixels.data());
}

int Graphics::imagePitch(int image) const {
    const Surface* s = images_.find(image);
    if (!s) return -1;
    return s->palette ? s->width : s->width * 4;
}

// A palette target accepts only a palette source and receives the indices, not the colours. An
// area clipped away completely counts as success.
int Graphics::copyImageRect(int src, int sx, int sy, int w, int h, int dst, int dx, int dy) {
    const Surface* s = images_.find(src);
    Surface* d = images_.find(dst);
    if (!s || !d || (d->palette && !s->palette)) return -1;
    // Clip against the source, then the target.
    int64_t x0 = sx, y0 = sy, x1 = int64_t{sx} + std::max(w, 0), y1 = int64_t{sy} + std::max(h, 0);
    int64_t tx = dx, ty = dy;
    // What is cut off on the left or top moves the target by the same amount, so the rest keeps
    // its place: sx = -5 with dx = 10 copies column 0 to column 15.
    if (x0 < 0) { tx -= x0; x0 = 0; }
    if (y0 < 0) { ty -= y0; y0 = 0; }
    x1 = std::min<int64_t>(x1, s->width);
    y1 = std::min<int64_t>(y1, s->height);
    if (tx < 0) { x0 -= tx; tx = 0; }
    if (ty < 0) { y0 -= ty; ty = 0; }
    // If the target position lies beyond the right or bottom edge, the end falls before the start
    // and the test below returns.
    x1 = std::min<int64_t>(x1, x0 + (d->width - tx));
    y1 = std::min<int64_t>(y1, y0 + (d->height - ty));
    if (x1 <= x0 || y1 <= y0) return 0;
    const bool same = s == d;
    Surface copy;
    // Reads from a copy when source and target are the same image, since overlapping rows would
    // otherwise be overwritten before they are read.
    if (same) { copy = *s; s = &copy; }
    const int64_t n = x1 - x0;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t sAt = y * s->width + x0, dAt = (ty + y - y0) * d->width + tx;
        if (d->palette) {
            std::copy_n(s->indices.begin() + sAt, n, d->indices.begin() + dAt);
        } else if (s->palette) {
            for (int64_t i = 0; i < n; ++i) d->pixels[dAt + i] = s->colours[s->indices[sAt + i]];
        } else {
            std::copy_n(s->pixels.begin() + sAt, n, d->pixels.begin() + dAt);
        }
        if (!d->palette && !d->hasAlpha)
            for (int64_t i = 0; i < n; ++i) d->pixels[dAt + i] |= 0xFF000000u;
    }
    return 0;
}

namespace {
// Copies the back buffer's area into the top-left of a 32-bit surface.
void copyScreenArea(const Surface& back, int x1, int y1, int x2, int y2, Surface& to) {
    Rect r = ordered(x1, y1, x2, y2);
    // The unclipped corner is kept as the origin, so with a left edge of -10 screen column 0 lands
    // in column 10. Pixels of the surface outside the clipped area keep their old values, and the
    // right and bottom edges are exclusive.
    int64_t ox = r.x1, oy = r.y1;
    r.x1 = std::max<int64_t>(r.x1, 0);
    r.y1 = std::max<int64_t>(r.y1, 0);
    r.x2 = std::min<int64_t>({r.x2, back.width, ox + to.width});
    r.y2 = std::min<int64_t>({r.y2, back.height, oy + to.height});
    for (int64_t y = r.y1; y < r.y2; ++y)
        for (int64_t x = r.x1; x < r.x2; ++x)
            to.pixels[(y - oy) * to.width + (x - ox)] = back.pixels[y * back.width + x] | 0xFF000000u;
}
} // namespace

int Graphics::copyScreenToImage(int x1, int y1, int x2, int y2, int image) {
    // Draws still held in the journal have to reach the back buffer before it is read.
    flushFrameJournal();
    Surface* s = images_.find(image);
    if (!s || s->palette) return -1;
    copyScreenArea(back_, x1, y1, x2, y2, *s);
    return 0;
}

// --- graphics ---

int Graphics::loadGraphic(std::span<const uint8_t> fileBytes) {
    auto decoded = decodeImageFile(fileBytes);
    if (!decoded) return -1;
    return addGraphic(fromDecoded(std::move(*decoded)));
}

int Graphics::loadGraphicFile(const std::filesystem::path& path) {
    auto bytes = readPath(path);
    return bytes ? loadGraphic(asBytes(*bytes)) : -1;
}

int Graphics::loadGraphic(const GameFolder& folder, std::string_view dataPathSjis) {
    auto bytes = folder.readFile(dataPathSjis);
    return bytes ? loadGraphic(asBytes(*bytes)) : -1;
}

int Graphics::makeGraphicFromImage(int image) {
    const Surface* s = images_.find(image);
    return s ? addGraphic(graphicFrom(*s)) : -1;
}

// Keeps the brightness values next to the pixels. They describe the image at this moment, and
// target() and copyScreenToGraphic clear them once the graphic's pixels change.
int Graphics::makeRuleGraphicFromImage(int image) {
    const Surface* s = images_.find(image);
    if (!s) return -1;
    Surface g = graphicFrom(*s);
    g.rule = ruleValues(*s);
    return addGraphic(std::move(g));
}

int Graphics::makeGraphic(int width, int height, bool alpha) {
    if (!validPictureSize(width, height)) return -1;
    return addGraphic(makeSurface(width, height, alpha));
}

int Graphics::copyScreenToGraphic(int x1, int y1, int x2, int y2, int graphic) {
    flushFrameJournal();
    Surface* g = graphics_.find(graphic);
    if (!g) return -1;
    // Gives the graphic a new version, so that a later frame drawing it is not taken for the one
    // already shown.
    touching(graphic);
    copyScreenArea(back_, x1, y1, x2, y2, *g);
    g->rule.clear();
    return 0;
}

int Graphics::graphicSize(int graphic, int& width, int& height) const {
    const Surface* s = graphics_.find(graphic);
    if (!s) return -1;
    width = s->width;
    height = s->height;
    return 0;
}

int Graphics::deleteGraphic(int graphic) {
    // Must come before the erase: held draws that use this graphic are replayed while its pixels
    // still exist.
    if (graphics_.find(graphic)) touching(graphic);
    if (!graphics_.erase(graphic)) return -1;
    if (graphic == target_) target_ = -1;
    return 0;
}

void Graphics::deleteAllGraphics() {
    // Replays held draws while their graphics are still there; after clear() they could no longer
    // be found.
    flushFrameJournal();
    journalOpen_ = shownValid_ = false;
    graphics_.clear();
    target_ = -1;
}

// --- draw target and state ---

int Graphics::setDrawTarget(int graphic) {
    if (!graphics_.find(graphic)) return -1;
    target_ = graphic;
    return 0;
}

void Graphics::setBlendMode(BlendMode mode, int parameter) {
    mode_ = mode;
    // composeParams narrows this to a byte, where an unclamped 300 would turn into 44.
    param_ = std::clamp(parameter, 0, 255);
}

void Graphics::setDrawBright(int r, int g, int b) {
    brightR_ = std::clamp(r, 0, 255);
    brightG_ = std::clamp(g, 0, 255);
    brightB_ = std::clamp(b, 0, 255);
}

// Looks the handle up on each call, so a target that no longer exists falls back to the back
// buffer.
Surface* Graphics::targetSurface() {
    if (target_ != -1)
        if (Surface* s = graphics_.find(target_)) return s;
    return &back_;
}

// The returned pointer goes straight into the surface, so it holds only until that surface is
// deleted or its pixels are replaced, as resize does for the back buffer.
Graphics::Target Graphics::target() {
    Surface* s = targetSurface();
    s->rule.clear(); // drawn into: rule values made from old pixels are stale
    return {s->pixels.data(), s->width, s->height};
}

draw::ComposeParams Graphics::composeParams(bool useAlpha) const {
    draw::ComposeParams p;
    // Modes other than Add and Sub share the Alpha operation; None differs only in its weight of
    // 255, which ignores param_ but still honours the source alpha.
    p.op = mode_ == BlendMode::Add ? draw::BlendOp::Add
           : mode_ == BlendMode::Sub ? draw::BlendOp::Sub
                                     : draw::BlendOp::Alpha;
    p.weight = static_cast<uint8_t>(mode_ == BlendMode::None ? 255 : param_);
    p.useSourceAlpha = useAlpha;
    // Full brightness would leave each channel as it is, so the flag lets the kernels skip that
    // multiplication.
    p.bright = !(brightR_ == 255 && brightG_ == 255 && brightB_ == 255);
    p.brightR = static_cast<uint8_t>(brightR_);
    p.brightG = static_cast<uint8_t>(brightG_);
    p.brightB = static_cast<uint8_t>(brightB_);
    return p;
}

} // namespace qarn
