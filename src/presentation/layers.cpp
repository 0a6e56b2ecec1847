// The layer operations: background, sprite group, single sprites, objects,
// overlay and face picture.
#include "presentation/layers.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "engine.h"
#include "platform/text_encoding.h"
#include "platform/graphics/pixel_ops.h"
#include "presentation/image_store.h"
#include "presentation/layer_caches.h"
#include "presentation/manga_symbols.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "resources/image_sequences.h"
#include "resources/picture_loader.h"
#include "screens/system_menu.h"
#include "screens/viewer_pictures.h"
#include "script/command_table.h"
#include "script/script_errors.h"
#include "shell/frame_loop.h"
#include "script/system_values.h"

namespace qarn {
namespace {

// Start of a group of n in the 15-entry layout tables, n x (n - 1) / 2: a group of four uses
// entries 6 to 9. Index 0 only fills the place of the empty group.
constexpr int kGroupOffset[6] = {0, 0, 1, 3, 6, 10};

int screenWidth(const Engine& e) { return e.shell.screenWidth; }
int screenHeight(const Engine& e) { return e.shell.screenHeight; }

// A negative effect means no screen update. The replay after a rebuild relies on it to set up
// several layers without showing them one by one.
void runEffect(Engine& e, int effect) {
    if (effect >= 0) updateScreen(e, effect);
}

void reportMissing(Engine& e, const std::string& name) {
    reportScriptError(e.scriptErrors, ErrorRuntime, "GRA:" + name + fromUtf8(" がない").value_or(""));
}

// A hexadecimal digit d gives the channel d x 16; anything else 255.
int colourChannel(char c) {
    if (c >= '0' && c <= '9') return (c - '0') * 16;
    if (c >= 'A' && c <= 'F') return (c - 'A' + 10) * 16;
    if (c >= 'a' && c <= 'f') return (c - 'a' + 10) * 16;
    return 255;
}

// The test looks at the length and the first letter only, so a picture name such as "SEA1" is
// taken as a colour as well. The comparison needs an upper-case name.
bool isColourName(std::string_view name) { return (name.size() == 4 || name.size() == 5) && name[0] == 'S'; }

// BGRA word of a colour name: red, green, blue and, with five characters
// and `withAlpha`, the alpha.
uint32_t colourOfName(std::string_view name, bool withAlpha) {
    // "SF80" gives red 240, green 128 and blue 0. Hexadecimal digits reach 240 at most; another
    // character gives the full 255.
    const uint32_t r = uint32_t(colourChannel(name[1])), g = uint32_t(colourChannel(name[2])),
                   b = uint32_t(colourChannel(name[3]));
    const uint32_t a = withAlpha && name.size() == 5 ? uint32_t(colourChannel(name[4])) : 255u;
    return a << 24 | r << 16 | g << 8 | b;
}

// A member line of a set: "image" or "image,x,y".
struct SetMember {
    std::string image;
    int x = 0, y = 0;
};

// Leading spaces are skipped because from_chars does not accept them. Text that is no number, a
// leading plus sign or a value too large for int leaves 0, and whatever follows the digits is
// ignored.
int parseInt(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// "BODY ,12,-40" gives the image "BODY" at 12, -40. Spaces are trimmed from the end of the name
// only, and a missing number stays 0.
SetMember parseMember(std::string_view line) {
    SetMember m;
    const size_t c1 = line.find(',');
    m.image = std::string(line.substr(0, c1));
    while (!m.image.empty() && m.image.back() == ' ') m.image.pop_back();
    if (c1 == std::string_view::npos) return m;
    std::string_view rest = line.substr(c1 + 1);
    const size_t c2 = rest.find(',');
    m.x = parseInt(rest.substr(0, c2));
    if (c2 != std::string_view::npos) m.y = parseInt(rest.substr(c2 + 1));
    return m;
}

// The member lines of the set "#name" (name given with its '#'), or none
// when the list has no such set. Empty lines are kept out.
std::optional<std::vector<std::string>> findSet(const std::vector<std::string>& list, const std::string& name,
                                                size_t maxMembers) {
    // The first line equal to the name wins, and its members run to the next line starting with
    // '#'. Members beyond the limit are dropped. A set without members comes back as an empty
    // list, not as none, so callers test for both.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != name) continue;
        std::vector<std::string> members;
        for (size_t j = i + 1; j < list.size() && !list[j].starts_with('#'); ++j) {
            if (list[j].empty()) continue;
            if (members.size() < maxMembers) members.push_back(list[j]);
        }
        return members;
    }
    return std::nullopt;
}

// The vertical placement offset of a body of height h.
int verticalPlacement(const Engine& e, int h) {
    // Mode 0 stands the body on the lower edge: screen 600, body 500 and offset 0 give 100. Mode 2
    // puts its scaled height above a base line: 80 percent of 600 less 50 percent of 500 gives
    // 230. Other modes place it at the top.
    const int H = screenHeight(e);
    switch (e.config.spriteVerticalMode) {
    case 0: return H + e.config.spriteVerticalOffset - h;
    case 2: return e.config.spriteBaseLinePercent * H / 100 - h * e.config.spriteScalePercent / 100;
    default: return 0;
    }
}

// Blends the 32-bit pixel image `source` into `target` at (x, y), clipped
// to the target: where the source alpha a is not 0 each of blue, green and
// red becomes ((255 - a) x target + source x a) >> 8 and the alpha the
// larger of the two.
void blendImageInto(Engine& e, int targetImage, int sourceImage, int px, int py) {
    Surface* target = e.graphics.imageSurface(targetImage);
    const Surface* source = e.graphics.imageSurface(sourceImage);
    // Paletted surfaces hold no colour words to blend, and the source must differ from the target
    // because the target is changed while the source is read. Such calls leave the target as it
    // is.
    if (!target || !source || target->palette || source->palette || target == source) return;
    for (int y = std::max(0, py); y < std::min(target->height, py + source->height); ++y)
        for (int x = std::max(0, px); x < std::min(target->width, px + source->width); ++x) {
            const uint32_t src = source->pixels[size_t(y - py) * size_t(source->width) + size_t(x - px)];
            uint32_t& dst = target->pixels[size_t(y) * size_t(target->width) + size_t(x)];
            const uint32_t a = src >> 24;
            if (a == 0) continue;
            // A target without an alpha channel keeps 255 in the top byte.
            uint32_t out = (target->hasAlpha ? std::max(a, dst >> 24) : 255u) << 24;
            for (int shift : {0, 8, 16}) {
                // With alpha 128, target 100 and source 200 the result is (127 x 100 + 128 x 200)
                // >> 8 = 149. The shift divides by 256, so a fully opaque 255 comes out as 254.
                const uint32_t t = dst >> shift & 0xFF, c = src >> shift & 0xFF;
                out |= (((255 - a) * t + c * a) >> 8) << shift;
            }
            dst = out;
        }
}

// A 32-bit copy without alpha of a pixel image, or -1.
int opaqueCopy(Engine& e, int image) {
    // The caller owns the copy. An image whose size cannot be read gives -1.
    int w = 0, h = 0;
    if (e.graphics.imageSize(image, w, h) != 0) return -1;
    const int copy = e.graphics.makeImage(w, h, false);
    e.graphics.copyImageRect(image, 0, 0, w, h, copy, 0, 0);
    return copy;
}

// ---- Background zoom ----

void releaseZoomCache(Engine& e) {
    // Frees the base pictures only. The composed picture in `zoom.image` is separate, so the zoom
    // can go on being drawn after this.
    for (ZoomCacheEntry& c : e.layers.background.zoom.cache) {
        e.graphics.deleteImage(c.image);
        c = {};
    }
}

// The zoom source becomes `image` (a copy without alpha), overwritten in
// place when the sizes match.
void setZoomSource(Engine& e, int image) {
    // Copying keeps the cached base picture free of parts: those are blended into the zoom source
    // afterwards, and the next set on the same base starts from the clean picture.
    BackgroundZoom& z = e.layers.background.zoom;
    int w = 0, h = 0, zw = 0, zh = 0;
    e.graphics.imageSize(image, w, h);
    if (e.graphics.imageSize(z.image, zw, zh) == 0 && zw == w && zh == h) {
        e.graphics.copyImageRect(image, 0, 0, w, h, z.image, 0, 0);
        return;
    }
    e.graphics.deleteImage(z.image);
    z.image = opaqueCopy(e, image);
}

// The background enters zoom: the zoom source is a copy of the background
// picture with the set's parts blended in.
void enterZoom(Engine& e) {
    BackgroundLayer& bg = e.layers.background;
    BackgroundZoom& z = bg.zoom;
    bg.mode = BackgroundZoomActive;
    int w = 0, h = 0;
    e.graphics.imageSize(bg.image, w, h);
    // A centre of 0, 0 stands for the middle of the picture. For 800 x 600 that is 102400 and
    // 76800, in units of 1/256 pixel.
    if (z.centreX == 0 && z.centreY == 0) {
        z.centreX = w / 2 * 256;
        z.centreY = h / 2 * 256;
    }
    z.width = w;
    z.height = h;
    z.steps = 0;
    e.graphics.deleteImage(z.image);
    e.graphics.deleteGraphic(z.graphic);
    z.image = opaqueCopy(e, bg.image);
    releaseZoomCache(e);
    // The cache gets a copy of its own, because the parts are blended into the other one just
    // below.
    z.cache[0] = {bg.name, opaqueCopy(e, bg.image), w, h};
    for (int k = 0; k < bg.partCount; ++k)
        if (const CacheEntry* part = cacheEntry(e, LayerCache::BackgroundPart, bg.parts[size_t(k)]))
            blendImageInto(e, z.image, part->image, part->x, part->y);
    // The graphic is made last, so that it includes the blended parts.
    z.graphic = z.image >= 0 ? e.graphics.makeGraphicFromImage(z.image) : -1;
}

// A background command while zoom is active: the new picture is composed
// into the zoom source. False when the base picture is missing.
bool showZoomedBackground(Engine& e, const std::string& name) {
    // The caller has already deleted the zoom graphic. When this fails there is none, and the
    // caller runs no effect.
    BackgroundZoom& z = e.layers.background.zoom;
    std::vector<std::string> members;
    std::string base = name;
    if (name.starts_with('#')) {
        auto set = findSet(e.sets.backgroundSets, name, 1 + kBackgroundParts);
        if (!set || set->empty()) {
            reportMissing(e, name);
            return false;
        }
        members = std::move(*set);
        base = sjisUpper(parseMember(members[0]).image);
        auto hit = std::find_if(z.cache.begin(), z.cache.end(),
                                [&](const ZoomCacheEntry& c) { return c.image >= 0 && c.name == base; });
        if (hit != z.cache.end()) {
            // The source is copied before the swap, as `hit` points at the former front entry
            // afterwards.
            setZoomSource(e, hit->image);
            std::swap(*hit, z.cache[0]);
        } else {
            const int image = loadPicture(e, base);
            if (image < 0) {
                reportMissing(e, base);
                return false;
            }
            // The last entry is freed and the others move back by one. The loaded picture goes to
            // the front, where the cache owns it.
            e.graphics.deleteImage(z.cache[3].image);
            std::move_backward(z.cache.begin(), z.cache.end() - 1, z.cache.end());
            int w = 0, h = 0;
            e.graphics.imageSize(image, w, h);
            z.cache[0] = {base, image, w, h};
            setZoomSource(e, image);
        }
        for (size_t k = 1; k < members.size(); ++k) {
            const SetMember m = parseMember(members[k]);
            int w = 0, h = 0;
            // A part is needed only until it is blended, so no hold is taken. A missing part is
            // left out and the background still appears.
            const int part = lookupStoreImage(e, m.image, w, h);
            if (part >= 0) blendImageInto(e, z.image, part, m.x, m.y);
        }
    } else {
        const int image = loadPicture(e, name);
        if (image < 0) {
            reportMissing(e, name);
            return false;
        }
        // A single picture becomes the zoom source itself and does not go through the cache.
        e.graphics.deleteImage(z.image);
        z.image = image;
    }
    // The stretch follows the size of the picture now zoomed.
    e.graphics.imageSize(z.image, z.width, z.height);
    z.graphic = e.graphics.makeGraphicFromImage(z.image);
    return true;
}

// ---- Background ----

void stopBackgroundAnimation(Engine& e) {
    // The animation's name is kept. The mode changes only if the animation was running, so a zoom
    // state is not disturbed.
    BackgroundLayer& bg = e.layers.background;
    e.graphics.deleteGraphic(bg.animation.graphic);
    bg.animation.graphic = -1;
    if (bg.mode == BackgroundAnimation) bg.mode = BackgroundPlain;
}

// The two kinds of picture end differently: an image of the layer's own is deleted, a store
// picture only loses this layer's hold and may stay in the store.
void releaseBackgroundPicture(Engine& e) {
    BackgroundLayer& bg = e.layers.background;
    if (bg.colourImage)
        e.graphics.deleteImage(bg.image);
    else if (bg.image >= 0)
        releaseStoreImage(e, bg.image);
    bg.image = -1;
    bg.colourImage = false;
    e.graphics.deleteGraphic(bg.graphic);
    bg.graphic = -1;
}

// Makes `image` (held already, or a colour image) the background picture.
void setBackgroundPicture(Engine& e, int image, bool colour) {
    // The old picture is let go first, which is why the new one must already be held: otherwise an
    // image used by both could be deleted here.
    releaseBackgroundPicture(e);
    BackgroundLayer& bg = e.layers.background;
    bg.image = image;
    bg.colourImage = colour;
    bg.graphic = image >= 0 ? e.graphics.makeGraphicFromImage(image) : -1;
}

bool filterActive(const Engine& e) {
    return e.vars.s[sysval::ColourFilter] != 0 || (e.vars.s[sysval::NegativeFlag] & 1) != 0;
}

// The shown marks of the background parts follow the part list.
void markBackgroundParts(Engine& e) {
    // Clearing the marks before setting them leaves exactly the listed parts protected. It has to
    // be called after each change of the part list.
    for (int i = 0; i < int(e.layerCaches.backgroundParts.size()); ++i)
        setCacheEntryShown(e, LayerCache::BackgroundPart, i, false);
    const BackgroundLayer& bg = e.layers.background;
    for (int k = 0; k < bg.partCount; ++k)
        if (bg.parts[size_t(k)] >= 0) setCacheEntryShown(e, LayerCache::BackgroundPart, bg.parts[size_t(k)], true);
}

// Loads a store picture and holds it; -1 when it is missing (reported).
int loadHeld(Engine& e, const std::string& name, int& w, int& h) {
    // On success the caller owes one releaseStoreImage. The sizes are 0 when the picture is
    // missing.
    w = h = 0;
    const int image = lookupStoreImage(e, name, w, h);
    if (image >= 0) holdStoreImage(e, image);
    return image;
}

// Sets the background from a set "#name"; false when the set or one of its
// pictures is missing (the command then ends without its effect).
bool showBackgroundSet(Engine& e, const std::string& name) {
    BackgroundLayer& bg = e.layers.background;
    // One base picture and up to nine parts, the length of the part array.
    auto members = findSet(e.sets.backgroundSets, name, 1 + kBackgroundParts);
    if (!members || members->empty()) {
        reportMissing(e, name);
        return false;
    }
    int w = 0, h = 0;
    const std::string base = parseMember((*members)[0]).image;
    const int image = lookupStoreImage(e, base, w, h);
    if (image < 0) return false; // the store reported it
    // The hold is taken before the swap of pictures. An unchanged base keeps its hold and its
    // graphic.
    if (image != bg.image || filterActive(e)) {
        holdStoreImage(e, image);
        setBackgroundPicture(e, image, false);
    }
    for (size_t k = 1; k < members->size(); ++k) {
        const SetMember m = parseMember((*members)[k]);
        const int part = lookupBackgroundPart(e, m.image);
        // The base and the parts before this one stay in place; only the rest of the set is given
        // up.
        if (part < 0) { // the store reported it
            markBackgroundParts(e);
            return false;
        }
        CacheEntry* entry = cacheEntry(e, LayerCache::BackgroundPart, part);
        // The position lives in the cache entry, not in the layer, so it is written again even
        // when the picture was a cache hit.
        entry->x = m.x;
        entry->y = m.y;
        bg.parts[k - 1] = part;
        bg.partCount = int(k);
        // Marked after each part, so that the lookup for the next one does not replace a part just
        // placed.
        markBackgroundParts(e);
    }
    return true;
}

// ---- Sprites ----

void markSprites(Engine& e) {
    // The first index of a slot points into the body cache and the others into the part cache. A
    // hidden slot has a part count of 0 and protects nothing, so its entries can age away.
    for (int i = 0; i < int(e.layerCaches.bodies.size()); ++i) setCacheEntryShown(e, LayerCache::SpriteBody, i, false);
    for (int i = 0; i < int(e.layerCaches.parts.size()); ++i) setCacheEntryShown(e, LayerCache::SpritePart, i, false);
    for (const SpriteSlot& s : e.layers.sprites) {
        if (s.partCount <= 0) continue;
        if (s.parts[0] >= 0) setCacheEntryShown(e, LayerCache::SpriteBody, s.parts[0], true);
        for (int k = 1; k < s.partCount; ++k)
            if (s.parts[size_t(k)] >= 0) setCacheEntryShown(e, LayerCache::SpritePart, s.parts[size_t(k)], true);
    }
}

// The name, position and alpha stay in the slot. The shown marks are not touched, so callers
// follow up with markSprites or empty the caches.
void hideSlot(SpriteSlot& s) {
    s.partCount = 0;
    s.parts.fill(-1);
}

// Where a sprite name splits into picture and symbol: the first '@' that
// is neither the first nor the last character nor the second byte of a
// double-byte character (npos when there is none).
size_t symbolSplit(const std::string& name) {
    for (size_t i = 0; i < name.size(); ++i) {
        // The second byte of a double-byte character can have the same value as '@', so both bytes
        // are stepped over together.
        if (isSjisLead(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        // "HERO@3" splits at 4 into "HERO" and "3". "@3" and "HERO@" do not split and are taken
        // whole as picture names.
        if (name[i] == '@' && i != 0 && i + 1 != name.size()) return i;
    }
    return std::string::npos;
}

// The picture or set part of a sprite name, and the symbol named after its "@".
std::string pictureOfSpriteName(const std::string& name) { return name.substr(0, symbolSplit(name)); }
std::string symbolOfSpriteName(const std::string& name) {
    const size_t at = symbolSplit(name);
    return at == std::string::npos ? std::string() : name.substr(at + 1);
}

// The slot shows body `index` centred on x, its top at `top` plus the
// vertical placement.
void takeBody(const Engine& e, SpriteSlot& s, int index, const CacheEntry& body, int x, int top) {
    // A body 300 wide at x 400 gets its left edge at 250. Half the width and the placement are
    // stored because positionSprite needs them to move the slot by the same rules.
    s.width = body.width;
    s.height = body.height;
    s.halfWidth = body.width / 2;
    s.centreX = x;
    s.leftX = x - s.halfWidth;
    s.placement = verticalPlacement(e, body.height);
    s.topY = top + s.placement;
    s.centreY = s.topY + body.height / 2;
    hideSlot(s);
    s.parts[0] = index;
    s.partCount = 1;
}

// Group position q of a group of n: the slot's layout and body.
void placeGroupSlot(Engine& e, int q, int n, const std::string& name) {
    // Expects n from 1 to 5 and q below n. Position 1 in a group of three reads table entry 3 + 1
    // = 4.
    SpriteSlot& s = e.layers.sprites[size_t(q)];
    const auto& S = e.vars.s;
    const int tableX = S[size_t(sysval::GroupXTable + kGroupOffset[n] + q)];
    const int tableY = S[size_t(sysval::GroupYTable + kGroupOffset[n] + q)];
    // Hidden first, so that a missing set or body leaves an empty slot instead of the previous
    // sprite. The layout values are set all the same.
    hideSlot(s);
    s.leftX = tableX;
    s.topY = tableY;
    s.alpha = 255;
    s.zoom = 0;
    s.groupAlpha = S[size_t(sysval::GroupAlphas + q)] * 256;
    s.groupOffsetX = s.groupOffsetY = 0;
    const std::string picture = pictureOfSpriteName(name);
    std::vector<std::string> members;
    SetMember body{picture, 0, 0};
    const bool isSet = picture.starts_with('#');
    if (isSet) {
        auto set = findSet(e.sets.spriteSets, picture, kSpriteParts);
        if (!set || set->empty()) {
            reportMissing(e, picture);
            return;
        }
        // The first member is the body; the rest are parts with offsets of their own.
        members = std::move(*set);
        body = parseMember(members[0]);
        if (body.x != 0 && body.y == 0) body = {body.image, 0, body.x}; // a single number is the vertical offset
    }
    const int index = lookupSpriteBody(e, body.image);
    const CacheEntry* entry = cacheEntry(e, LayerCache::SpriteBody, index);
    if (index < 0 || !entry) return; // the slot shows nothing
    // A set's body stands at its offsets from the layout entry; a picture
    // takes the layout's x only.
    takeBody(e, s, index, *entry, tableX + body.x, isSet ? tableY + body.y : 0);
    if (!isSet) s.offsetX = s.offsetY = 0;
    for (size_t k = 1; k < members.size(); ++k) {
        const SetMember m = parseMember(members[k]);
        const int part = lookupSpritePart(e, m.image);
        // A missing part leaves -1 at its index and the loop goes on. Code that walks the parts
        // therefore has to accept -1 below the part count.
        if (CacheEntry* pe = cacheEntry(e, LayerCache::SpritePart, part)) {
            pe->x = m.x;
            pe->y = m.y;
        }
        s.parts[k] = part;
        s.partCount = int(k) + 1;
    }
}

// ---- Objects, overlay, face ----

int32_t& objectWord(Engine& e, int object, int word) {
    // Eight words per object in bank S: the alpha of object 2 is at offset 19. The reference lets
    // moves write where scripts and the drawing read.
    return e.vars.s[size_t(sysval::ObjectRecords + 8 * object + word)];
}

// Only the state word is reset. The position and alpha words keep their last values until
// setObject writes them.
void clearObject(Engine& e, int object) {
    ObjectPicture& o = e.layers.objects[size_t(object)];
    e.graphics.deleteGraphic(o.graphic);
    if (o.image >= 0) releaseStoreImage(e, o.image);
    o.graphic = o.image = -1;
    o.name.clear();
    objectWord(e, object, ObjectState) = ObjectEmpty;
}

// Leaves the name and the layer count alone, so the caller must set both to match.
void releaseFaceGraphics(Engine& e) {
    FaceImage& f = e.layers.face;
    for (int* image : {&f.image, &f.partImage})
        if (*image >= 0) releaseStoreImage(e, *image);
    e.graphics.deleteGraphic(f.graphic);
    e.graphics.deleteGraphic(f.partGraphic);
    f.image = f.partImage = f.graphic = f.partGraphic = -1;
}

} // namespace

std::string substituteBody(const Engine& e, const std::string& nameIn) {
    // The prefixes and bodies are compared with an upper-cased name.
    std::string name = sjisUpper(nameIn);
    const auto& prefixes = e.sets.prefixes;
    const size_t count = std::min<size_t>(prefixes.size(), 100);
    for (size_t i = 0; i < count; ++i) {
        const int32_t selector = e.vars.s[sysval::BodySelectors + i];
        // The first prefix that occurs in the name and has a nonzero selector decides; later
        // prefixes are not tried.
        if (selector == 0 || prefixes[i].name.empty() || name.find(prefixes[i].name) == std::string::npos) continue;
        const auto& bodies = prefixes[i].bodies;
        for (const std::string& body : bodies) {
            const size_t at = body.empty() ? std::string::npos : name.find(body);
            if (at == std::string::npos) continue;
            // With the bodies "_A" and "_B", selector 2 turns "HERO_A1" into "HERO_B1". Only the
            // first occurrence is replaced, and a selector outside the list leaves the name as it
            // is.
            if (selector >= 1 && size_t(selector) <= bodies.size())
                name.replace(at, body.size(), bodies[size_t(selector - 1)]);
            return name;
        }
        return name;
    }
    return name;
}

// Takes ownership of the image, which is deleted when the background next changes. The
// background's name is left as it was.
void showBackgroundImage(Engine& e, int image) {
    BackgroundLayer& bg = e.layers.background;
    if (bg.mode == BackgroundAnimation) stopBackgroundAnimation(e);
    bg.partCount = 0;
    markBackgroundParts(e);
    setBackgroundPicture(e, image, true);
}

void showBackground(Engine& e, const std::string& name) { showBackground(e, name, -1, true); }

void showBackground(Engine& e, const std::string& nameIn, int effect, bool) {
    BackgroundLayer& bg = e.layers.background;
    const std::string name = nameIn.empty() ? std::string() : substituteBody(e, nameIn);
    bg.name = name;
    // The empty name clears the stored name only; the picture on the screen stays.
    if (name.empty()) return;
    // An image of the layer's own is not in the store, so no later lookup could find it to use
    // again.
    if (bg.colourImage) releaseBackgroundPicture(e);
    registerSeenPicture(e, name);
    if (bg.mode == BackgroundAnimation) stopBackgroundAnimation(e);
    if (bg.mode == BackgroundZoomActive) {
        e.graphics.deleteGraphic(bg.zoom.graphic);
        bg.zoom.graphic = -1;
        // The other names stay in the zoom and are composed into its source, which leaves the
        // unzoomed picture untouched.
        if (!name.starts_with('S')) {
            if (showZoomedBackground(e, name)) runEffect(e, effect);
            return;
        }
        releaseBackgroundZoom(e); // a colour or an S name ends the zoom
    }
    // The previous parts lose their marks before anything is loaded, so their cache entries may be
    // reused for the new background.
    bg.partCount = 0;
    markBackgroundParts(e);
    if (isColourName(name)) {
        const int image = e.graphics.makeImage(screenWidth(e), screenHeight(e), false);
        e.graphics.fillImage(image, colourOfName(name, false));
        emptyCache(e, LayerCache::BackgroundPart);
        setBackgroundPicture(e, image, true);
    } else if (name.starts_with('#')) {
        if (!showBackgroundSet(e, name)) return;
    } else {
        int w = 0, h = 0;
        const int image = lookupStoreImage(e, name, w, h);
        // A picture already in place keeps its hold and graphic. A missing one is set as -1, which
        // removes the old picture.
        if (image != bg.image || image < 0) {
            emptyCache(e, LayerCache::BackgroundPart);
            if (image >= 0) holdStoreImage(e, image);
            setBackgroundPicture(e, image, false);
        }
        // Without a picture there is nothing to zoom, so a requested zoom is turned off and its
        // resources are released below.
        if (image < 0 && bg.mode != BackgroundPlain) bg.mode = BackgroundZoomOff;
    }
    // A zoom requested earlier starts here, because it needs the loaded background as its source.
    if (bg.mode == BackgroundZoomRequested || bg.mode == BackgroundZoomActive)
        enterZoom(e);
    else if (bg.mode == BackgroundZoomOff)
        releaseBackgroundZoom(e);
    runEffect(e, effect);
}

void showBackgroundAnimation(Engine& e, const std::string& nameIn, int) {
    BackgroundLayer& bg = e.layers.background;
    if (nameIn.empty()) {
        stopBackgroundAnimation(e);
        return;
    }
    const std::string name = sjisUpper(nameIn);
    const ImageSequence seq = findBackgroundSequence(e, name);
    if (!seq.found()) {
        reportScriptError(e.scriptErrors, ErrorRuntime, "ANIM:" + name + fromUtf8(" がない").value_or(""));
        // An unknown sequence is reported and leaves the running animation and the mode as they
        // were.
        return;
    }
    BackgroundFrames& a = bg.animation;
    e.graphics.deleteGraphic(a.graphic);
    // Frame 1 is loaded at once, so there is something to draw before the first 33 ms have passed.
    a.graphic = e.graphics.loadGraphic(e.folders.game, sequenceFramePath(seq, 1));
    a.name = name;
    a.digits = seq.digits;
    a.startMs = e.shell.frameStartMs;
    a.frame = 0;
    bg.mode = BackgroundAnimation;
}

int backgroundAnimationFrame(Engine& e) {
    BackgroundFrames& a = e.layers.background.animation;
    const int32_t now = e.shell.frameStartMs;
    // The frame follows the clock, not the number of calls: after 70 ms k is 2 and frame 3 is
    // loaded, whether or not frame 2 was drawn.
    const int32_t k = (now - a.startMs) / 33;
    // The file is read only when the frame number changes, so repeated calls within 33 ms return
    // the same graphic.
    if (k != a.frame) {
        ImageSequence seq{"qn_jpg\\", "qn_anim\\", a.name, a.digits};
        e.graphics.deleteGraphic(a.graphic);
        a.graphic = e.graphics.loadGraphic(e.folders.game, sequenceFramePath(seq, k + 1));
        a.frame = k;
        // The length of the sequence is not stored; a load that fails marks its end.
        if (a.graphic < 0) { // past the last frame: from the start again
            a.startMs = now;
            a.frame = 0;
            a.graphic = e.graphics.loadGraphic(e.folders.game, sequenceFramePath(seq, 1));
        }
    }
    return a.graphic;
}

void releaseBackgroundZoom(Engine& e) {
    BackgroundLayer& bg = e.layers.background;
    BackgroundZoom& z = bg.zoom;
    e.graphics.deleteImage(z.image);
    e.graphics.deleteGraphic(z.graphic);
    z.image = z.graphic = -1;
    releaseZoomCache(e);
    bg.mode = BackgroundPlain;
    // Clearing the centre makes the next zoom start from the middle of its picture unless a
    // command sets one.
    z.factor = z.centreX = z.centreY = z.steps = 0;
}

void zoomBackground(Engine& e, int factor, int time, int x, int y) {
    BackgroundLayer& bg = e.layers.background;
    BackgroundZoom& z = bg.zoom;
    if (factor == 0) {
        // The composed picture and its graphic are kept, so the view stays zoomed until the next
        // background releases them.
        if (bg.mode != BackgroundPlain) bg.mode = BackgroundZoomOff;
        releaseZoomCache(e);
        return;
    }
    const bool active = bg.mode == BackgroundZoomActive;
    // With no zoom active there is no source to stretch yet. The values are stored and
    // showBackground enters the zoom with the next picture.
    if (time == 0 && !active) {
        z.centreX = x * 256;
        z.centreY = y * 256;
        z.factor = factor * 256;
        bg.mode = BackgroundZoomRequested;
        return;
    }
    if (z.steps > 0) { // a move still running ends first
        // The centre jumps to its target, while the factor goes on from the value it has reached.
        z.centreX = z.targetX;
        z.centreY = z.targetY;
        z.steps = 0;
    }
    // In an active zoom 0, 0 means that the centre stays where it is, not the top left corner.
    const bool keepCentre = x == 0 && y == 0 && active;
    z.targetX = keepCentre ? z.centreX : x * 256;
    z.targetY = keepCentre ? z.centreY : y * 256;
    // Skip mode and times below two steps of 16 ms set the final values directly.
    if (e.message.skip != 0 || time < 32) {
        z.centreX = z.targetX;
        z.centreY = z.targetY;
        z.factor = factor * 256;
        return;
    }
    // 500 ms make 31 steps. A change from 1000 to 1500 is 128000 units, or 4129 a step; the
    // division drops the remainder.
    z.steps = time / 16;
    z.stepX = (z.targetX - z.centreX) / z.steps;
    z.stepY = (z.targetY - z.centreY) / z.steps;
    z.stepFactor = (factor * 256 - z.factor) / z.steps;
}

bool backgroundZoomRunning(Engine& e) { return e.layers.background.zoom.steps > 0; }
bool layerWaitFlag(Engine& e) { return backgroundZoomRunning(e); }

// Does one step per call and nothing when no move is running.
void advanceBackgroundZoom(Engine& e) {
    BackgroundZoom& z = e.layers.background.zoom;
    if (z.steps <= 0) return;
    z.centreX += z.stepX;
    z.centreY += z.stepY;
    z.factor += z.stepFactor;
    if (--z.steps == 0) {
        // Setting the target itself removes what the rounded steps left over.
        z.centreX = z.targetX;
        z.centreY = z.targetY;
    }
}

// Individual sprites have a count of -1 and so do not count as being on stage here.
bool spritesOnStage(Engine& e) { return e.layers.spriteCount > 0; }

void resetGroupLayout(Engine& e) {
    auto& S = e.vars.s;
    // Offsets from the middle of the screen for group sizes 1 to 5, one after another. Entries 3
    // to 5 at width 800 give 150, 400 and 650.
    static constexpr int k800[15] = {0, -150, 150, -250, 0, 250, -250, -100, 100, 250, -300, -150, 0, 150, 300};
    static constexpr int kOther[15] = {0, -200, 200, -320, 0, 320, -450, -150, 150, 450, -500, -250, 0, 250, 500};
    const int W = screenWidth(e);
    const bool configured = e.config.spriteGroupLayoutMode != 0;
    for (int i = 0; i < 15; ++i) {
        S[size_t(sysval::GroupXTable + i)] =
            configured ? e.config.spriteGroupX[size_t(i)] : W / 2 + (W == 800 ? k800[i] : kOther[i]);
        S[size_t(sysval::GroupYTable + i)] = 0;
    }
    for (int q = 0; q < 5; ++q) {
        S[size_t(sysval::GroupAlphas + q)] = 255;
        SpriteSlot& s = e.layers.sprites[size_t(q)];
        // The alphas and offsets in the slots are reset as well, so sprites already shown lose a
        // move's result at once.
        s.groupAlpha = 255 * 256;
        s.groupOffsetX = s.groupOffsetY = 0;
    }
}

void showSpriteGroup(Engine& e, const std::vector<std::string>& names, int effect) {
    // Names beyond the fifth are ignored.
    const int n = std::min<int>(int(names.size()), 5);
    for (int q = 0; q < n; ++q) {
        SpriteSlot& s = e.layers.sprites[size_t(q)];
        // "-" keeps the name of the slot. It was substituted when it was stored, so it is not
        // substituted again.
        std::string name = names[size_t(q)] == "-" ? s.name : substituteBody(e, names[size_t(q)]);
        s.name = name;
        if (name.empty()) {
            hideSlot(s);
            // An empty position also loses its symbol, which would otherwise stay behind without a
            // sprite.
            applySymbol(e, "", q, false);
            continue;
        }
        placeGroupSlot(e, q, n, name);
        // The symbol of the name (none clears the slot's), unless the save
        // loader restores the symbols itself.
        const std::string symbol = symbolOfSpriteName(name);
        if (symbol.empty() || !e.symbols.suppress) applySymbol(e, symbol, q, false);
    }
    e.layers.spriteCount = n;
    // The marks are set once the whole group is in place, so they cover both the new entries and
    // those that are no longer used.
    markSprites(e);
    runEffect(e, effect);
    if (e.game.mediaState != MediaNone) e.game.mediaState = MediaEffectQueued;
}

// Stores the name without loading anything; showSpriteGroupAgain can turn stored names into
// pictures.
void setGroupSpriteName(Engine& e, int slot, const std::string& name) {
    if (slot >= 0 && slot < 5) e.layers.sprites[size_t(slot)].name = name.empty() ? name : substituteBody(e, name);
}

void showSpriteGroupAgain(Engine& e, int effect) {
    // Without a group on stage the size comes from the last slot that has a name: names in slots 0
    // and 2 make a group of three with an empty middle.
    int n = e.layers.spriteCount;
    if (n <= 0)
        for (int q = 0; q < 5; ++q)
            if (!e.layers.sprites[size_t(q)].name.empty()) n = q + 1;
    if (n <= 0) return;
    showSpriteGroup(e, std::vector<std::string>(size_t(std::min(n, 5)), "-"), effect);
}

// The slot names are kept, so the group can be shown again from them. The slots drop their indices
// before the caches are emptied.
void clearAllSprites(Engine& e) {
    for (SpriteSlot& s : e.layers.sprites) hideSlot(s);
    emptyCache(e, LayerCache::SpriteBody);
    emptyCache(e, LayerCache::SpritePart);
    e.layers.spriteCount = 0;
    e.layers.brightness = {}; // the next group starts fully lit
}

int groupBrightness(const Engine& e, int position) {
    if (position < 0 || position >= 5) return 255;
    const GroupBrightness& b = e.layers.brightness;
    // The difference is taken in 64 bits, as is the product below, so large times do not overflow.
    const int64_t elapsed = int64_t(e.shell.frameStartMs) - b.startMs;
    const int32_t from = b.from[size_t(position)], to = b.target[size_t(position)];
    if (b.durationMs <= 0 || elapsed >= b.durationMs) return to;
    if (elapsed <= 0) return from;
    // From 255 to 55 in 320 ms, 80 ms after the start: 255 - 200 x 80 / 320 = 205.
    return from + int(int64_t(to - from) * elapsed / b.durationMs);
}

int groupBrightnessMsLeft(const Engine& e) {
    const GroupBrightness& b = e.layers.brightness;
    const int64_t left = int64_t(b.startMs) + b.durationMs - e.shell.frameStartMs;
    // Limited to the full duration, also when the start lies ahead of the current frame time.
    return b.durationMs > 0 && left > 0 ? int(std::min<int64_t>(left, b.durationMs)) : 0;
}

void setGroupBrightness(Engine& e, int speed, const std::vector<int>& levels) {
    static constexpr int kChangeMs[3] = {160, 320, 640}; // fast, normal, slow
    GroupBrightness next;
    for (int q = 0; q < 5; ++q) {
        // Read while the old change is still in place, so a new command during a change starts
        // from the levels now visible.
        next.from[size_t(q)] = groupBrightness(e, q);
        next.target[size_t(q)] = size_t(q) < levels.size() ? std::clamp(levels[size_t(q)], 0, 255) : 255;
    }
    next.startMs = e.shell.frameStartMs;
    // A duration of 0 makes groupBrightness return the targets at once, which is what skip mode
    // uses. Speeds above 2 count as slow.
    next.durationMs = e.message.skip != 0 ? 0 : kChangeMs[std::clamp(speed, 0, 2)];
    e.layers.brightness = next;
}

void clearSprites(Engine& e, int effect) {
    // Must come before clearAllSprites, which sets the count to 0. In individual mode the count is
    // -1 and no symbol is touched here.
    for (int k = 0; k < std::min(e.layers.spriteCount, kSymbolSlots); ++k) applySymbol(e, "", k, false);
    clearAllSprites(e);
    runEffect(e, effect);
}

void showCharacter(Engine& e, int slot, const std::string& nameIn, int x, int y) {
    if (slot < 0 || slot >= int(e.layers.sprites.size())) return;
    const std::string name = substituteBody(e, nameIn);
    const int index = lookupSpriteBody(e, name);
    const CacheEntry* entry = cacheEntry(e, LayerCache::SpriteBody, index);
    // A missing picture leaves the slot and the mode as they were.
    if (index < 0 || !entry) return;
    SpriteSlot& s = e.layers.sprites[size_t(slot)];
    s.name = name;
    s.positionX = x;
    s.positionY = y;
    if (slot < 15) { // the first fifteen positions share the group layout tables
        // Slot 4 writes table entry 4, which is also the middle of a group of three, so a later
        // group can pick up this position.
        e.vars.s[size_t(sysval::GroupXTable + slot)] = x;
        e.vars.s[size_t(sysval::GroupYTable + slot)] = y;
    }
    takeBody(e, s, index, *entry, x, y);
    if (slot < 5) s.groupOffsetX = s.groupOffsetY = 0;
    s.alpha = 255;
    s.zoom = 0;
    // One individual sprite switches the whole layer out of group mode.
    e.layers.spriteCount = -1;
    markSprites(e);
}

void deleteCharacter(Engine& e, int slot) {
    if (slot == 255 || slot == -1) {
        clearSprites(e, 0);
        // clearSprites keeps the names, so they are cleared here to stop the sprites from being
        // shown again.
        for (SpriteSlot& s : e.layers.sprites) s.name.clear();
        return;
    }
    if (slot < 0 || slot >= int(e.layers.sprites.size())) return;
    SpriteSlot& s = e.layers.sprites[size_t(slot)];
    hideSlot(s);
    s.name.clear();
    markSprites(e);
}

void positionSprite(Engine& e, int slot, int x, int y, int) {
    if (slot < 0 || slot >= int(e.layers.sprites.size())) return;
    SpriteSlot& s = e.layers.sprites[size_t(slot)];
    // Uses the half width and placement stored with the body, so x is again the centre and y is
    // the top before placement. A body 300 wide at x 400 starts at 250.
    s.leftX = x - s.halfWidth;
    s.topY = y + s.placement;
}

void setSpriteAlpha(Engine& e, int slot, int alpha) {
    if (slot >= 0 && slot < int(e.layers.sprites.size())) e.layers.sprites[size_t(slot)].alpha = std::clamp(alpha, 0, 255);
}

void setSpriteZoom(Engine& e, int slot, int percent) {
    if (slot >= 0 && slot < int(e.layers.sprites.size())) e.layers.sprites[size_t(slot)].zoom = percent;
}

void setObject(Engine& e, int object, const std::string& name, int x, int y, int) {
    if (object < 0 || object >= int(e.layers.objects.size())) return;
    // The old picture is released first, and clearing also resets the state word, so the new state
    // has to be written afterwards.
    clearObject(e, object);
    objectWord(e, object, ObjectState) = ObjectSet;
    objectWord(e, object, ObjectX) = x;
    objectWord(e, object, ObjectY) = y;
    objectWord(e, object, ObjectAlpha) = 255;
    // Words 4 to 6 are zeroed; word 7 keeps its value.
    for (int w = 4; w < 7; ++w) objectWord(e, object, w) = 0;
    ObjectPicture& o = e.layers.objects[size_t(object)];
    o.name = name;
    int w = 0, h = 0;
    o.image = loadHeld(e, name, w, h);
    // Even with a missing picture the object counts as set: its name and position are kept and its
    // graphic is -1.
    o.graphic = o.image >= 0 ? e.graphics.makeGraphicFromImage(o.image) : -1;
}

void deleteObject(Engine& e, int object) {
    if (object == 255 || object == -1) {
        deleteAllObjects(e);
        return;
    }
    if (object >= 0 && object < int(e.layers.objects.size())) clearObject(e, object);
}

void deleteAllObjects(Engine& e) {
    for (int i = 0; i < int(e.layers.objects.size()); ++i) clearObject(e, i);
}

// Keeps the overlay's name, from which the replay makes the graphic again.
void deleteOverlayGraphic(Engine& e) {
    e.graphics.deleteGraphic(e.layers.overlay.graphic);
    e.layers.overlay.graphic = -1;
}

void showOverlay(Engine& e, const std::string& name, int effect) {
    OverlayLayer& ov = e.layers.overlay;
    ov.name = name;
    const std::string upper = sjisUpper(name);
    if (upper.empty() || upper == "OFF") {
        deleteOverlayGraphic(e);
    } else if (isColourName(upper)) {
        // The image needs an alpha channel here: "SF008" is red 240 with alpha 128, and with four
        // characters the colour is opaque.
        const int image = e.graphics.makeImage(screenWidth(e), screenHeight(e), true);
        e.graphics.fillImage(image, colourOfName(upper, true));
        deleteOverlayGraphic(e);
        ov.graphic = e.graphics.makeGraphicFromImage(image);
        // The graphic has been made from it, so the image is no longer needed.
        e.graphics.deleteImage(image);
    } else {
        int w = 0, h = 0;
        const int image = lookupStoreImage(e, upper, w, h);
        // The previous overlay stays visible and no effect runs, though the new name is already
        // stored.
        if (image < 0) return;
        deleteOverlayGraphic(e);
        ov.graphic = e.graphics.makeGraphicFromImage(image);
    }
    runEffect(e, effect);
}

void removeFacePicture(Engine& e) {
    releaseFaceGraphics(e);
    e.layers.face.layerCount = 0;
    e.layers.face.name.clear();
}

void showFace(Engine& e, const std::string& nameIn, int effect) {
    FaceImage& f = e.layers.face;
    const std::string name = nameIn.empty() ? std::string() : substituteBody(e, nameIn);
    f.name = name;
    // The old pictures go before the new one is loaded, so a name that fails leaves no face
    // behind.
    releaseFaceGraphics(e);
    if (name.empty()) {
        f.layerCount = 0;
        setMessageFaceIndent(e, 0);
        return;
    }
    SetMember face{name, 0, 0}, part;
    const bool isSet = name.starts_with('#');
    if (isSet) {
        // A face uses at most two members, the face and one part; further lines of the set are
        // ignored.
        auto members = findSet(e.sets.spriteSets, name, 2);
        if (!members || members->empty()) {
            reportMissing(e, name);
            return;
        }
        face = parseMember((*members)[0]);
        if (members->size() > 1) part = parseMember((*members)[1]);
    }
    int w = 0, h = 0;
    f.image = loadHeld(e, face.image, w, h);
    if (f.image < 0) {
        setMessageFaceIndent(e, 0);
        // A missing set face clears the name and the count, while a missing single picture leaves
        // both as they stand.
        if (isSet) {
            f.layerCount = 0;
            f.name.clear();
        }
        return;
    }
    f.graphic = e.graphics.makeGraphicFromImage(f.image);
    f.layerCount = 1;
    if (!part.image.empty()) {
        int pw = 0, ph = 0;
        f.partImage = loadHeld(e, part.image, pw, ph);
        if (f.partImage >= 0) {
            f.partGraphic = e.graphics.makeGraphicFromImage(f.partImage);
            f.partX = part.x;
            f.partY = part.y;
            f.layerCount = 2;
        }
    }
    const int baseX = e.config.faceBaseX, baseY = e.config.faceBaseY;
    const int top = messageWindowTop(e), slide = messageWindowSlide(e);
    const int dx = face.x, dy = face.y;
    // The base is the left edge, the middle or the right edge. With base 200, offset 10 and width
    // 120 the middle setting gives 200 + 10 - 60 = 150.
    switch (e.config.faceAlignX) {
    case 0: f.x = baseX + dx; break;
    case 1: f.x = baseX + dx - w / 2; break;
    default: f.x = baseX + dx - w; break;
    }
    switch (e.config.faceAlignY) {
    // Here the face stands with its lower edge on the base line and follows the window's slide.
    case 0: f.y = top + slide + baseY + dy - h; break;
    case 1: f.y = isSet ? top + baseY + dy - h / 2 : top + slide + baseY; break;
    default:
        if (isSet) f.y = top + slide + dy - baseY; // a single picture keeps its y
        break;
    }
    if (e.config.faceTextIndent != 0) f.width = w;
    setMessageFaceIndent(e, w);
    f.alpha = 255;
    runEffect(e, effect);
}

void reloadObjectGraphics(Engine& e) {
    for (ObjectPicture& o : e.layers.objects) {
        e.graphics.deleteGraphic(o.graphic);
        o.graphic = -1;
        // The old hold ends before the new lookup. An image still listed in the store is found
        // again by name without being decoded, unless a filter is active.
        if (o.image >= 0) releaseStoreImage(e, o.image);
        o.image = -1;
        // The empty name must not reach the store, where it would empty every entry.
        if (o.name.empty()) continue;
        int w = 0, h = 0;
        o.image = loadHeld(e, o.name, w, h);
        if (o.image >= 0) o.graphic = e.graphics.makeGraphicFromImage(o.image);
    }
}

void replayModeLayers(Engine& e) {
    LayerState& l = e.layers;
    // The background's graphic is made again from its picture, then the
    // background is shown again from its name (for its parts, its zoom
    // picture and its animation).
    BackgroundLayer& bg = l.background;
    bg.graphic = bg.image >= 0 ? e.graphics.makeGraphicFromImage(bg.image) : -1;
    // Remembered now, because showing the background stops the animation and resets the mode.
    const bool animated = bg.mode == BackgroundAnimation;
    const std::string animation = bg.animation.name;
    if (bg.mode == BackgroundZoomOff) {
        // Zoom switched off but drawn zoomed until the next background: the
        // zoom picture comes back from its source and the mode stays (shown
        // again, the background would leave the zoom already).
        bg.zoom.graphic = bg.zoom.image >= 0 ? e.graphics.makeGraphicFromImage(bg.zoom.image) : -1;
    } else {
        showBackground(e, bg.name, -1, true);
    }
    if (animated) showBackgroundAnimation(e, animation, 0);
    // The sprites keep where they stand, their alphas and zoom.
    const std::array<SpriteSlot, 40> before = l.sprites;
    if (l.spriteCount > 0) {
        std::vector<std::string> names;
        // A hidden position is passed as an empty name, so it stays empty instead of coming back
        // from its stored name.
        for (int q = 0; q < std::min(l.spriteCount, 5); ++q)
            names.push_back(before[size_t(q)].partCount > 0 ? before[size_t(q)].name : std::string());
        showSpriteGroup(e, names, -1);
    } else if (l.spriteCount < 0) {
        for (int i = 0; i < int(before.size()); ++i) {
            const SpriteSlot& old = before[size_t(i)];
            // The stored CHAR position is enough to load the body; a later move is put back by the
            // loop below.
            if (old.partCount > 0) showCharacter(e, i, old.name, old.positionX, old.positionY);
        }
    }
    for (size_t i = 0; i < before.size(); ++i) {
        SpriteSlot& s = l.sprites[i];
        const SpriteSlot& old = before[i];
        // A slot whose picture failed to load stays hidden and keeps its fresh values.
        if (s.partCount <= 0) continue;
        s.leftX = old.leftX;
        s.topY = old.topY;
        s.alpha = old.alpha;
        s.zoom = old.zoom;
        s.groupAlpha = old.groupAlpha;
        s.groupOffsetX = old.groupOffsetX;
        s.groupOffsetY = old.groupOffsetY;
    }
    // A set sprite in the middle of its move is composed again.
    if (l.movingSlot >= 0) composeMovingSprite(e);
    deleteOverlayGraphic(e);
    if (!l.overlay.name.empty()) showOverlay(e, l.overlay.name, -1);
    // The name and alpha are copied first, since showFace writes to the same record and sets the
    // alpha to 255.
    const std::string face = l.face.name;
    const int32_t faceAlpha = l.face.alpha;
    showFace(e, face, -1);
    l.face.alpha = faceAlpha;
}

namespace {

// Frames of a move: 16 ms each, 64 ms in skip mode.
int moveFrames(const Engine& e, int time) { return time / (e.message.skip != 0 ? 64 : 16); }

// The alpha at step t of n for a move in, out or along.
int moveAlpha(int kind, int t, int n) {
    // For ten frames a move in runs from 25 to 255 and a move out from 255 down to 25. The final 0
    // of a move out is set by the caller after the loop.
    return kind == 0 ? (t + 1) * 255 / n : kind == 1 ? (n - t) * 255 / n : 255;
}

} // namespace

// Can be called again at any time: it replaces the old graphic, or only deletes it when no slot is
// moving.
void composeMovingSprite(Engine& e) {
    LayerState& l = e.layers;
    e.graphics.deleteGraphic(l.movingGraphic);
    l.movingGraphic = -1;
    if (l.movingSlot < 0 || l.movingSlot >= 5) return;
    const int image = composeSetSprite(e, l.sprites[size_t(l.movingSlot)]);
    if (image < 0) return;
    l.movingGraphic = e.graphics.makeGraphicFromImage(image);
    e.graphics.deleteImage(image);
}

int composeSetSprite(Engine& e, const SpriteSlot& s) {
    const CacheEntry* body = cacheEntry(e, LayerCache::SpriteBody, s.parts[0]);
    if (s.partCount <= 0 || !body || body->image < 0) return -1;
    Graphics& g = e.graphics;
    // The picture has the size of the body, so a part reaching beyond the body is cut off. The
    // caller owns the result.
    const int image = g.makeImage(body->width, body->height, true);
    if (g.copyImageRect(body->image, 0, 0, body->width, body->height, image, 0, 0) != 0) {
        g.deleteImage(image);
        return -1;
    }
    for (int k = 1; k < s.partCount; ++k) {
        const CacheEntry* part = cacheEntry(e, LayerCache::SpritePart, s.parts[size_t(k)]);
        if (part) blendImageInto(e, image, part->image, part->x, part->y);
    }
    return image;
}

int composeSpriteNameImage(Engine& e, const std::string& name, int& bodyX, int& bodyY) {
    bodyX = bodyY = 0;
    std::vector<std::string> members{name};
    if (name.starts_with('#')) {
        auto set = findSet(e.sets.spriteSets, name, kSpriteParts);
        if (!set || set->empty()) {
            reportMissing(e, name);
            return -1;
        }
        members = std::move(*set);
    }
    // A plain name is taken whole here, so a comma in it would not be read as an offset.
    SetMember body = name.starts_with('#') ? parseMember(members[0]) : SetMember{name, 0, 0};
    if (body.x != 0 && body.y == 0) body = {body.image, 0, body.x}; // a single number is the vertical offset
    Graphics& g = e.graphics;
    // Loads directly and deletes what it loads, so neither the store nor the sprite caches change.
    // The caller owns the composed image.
    const int picture = loadPicture(e, body.image);
    if (picture < 0) return -1;
    const int image = copyImageWithAlpha(g, picture);
    g.deleteImage(picture);
    if (image < 0) return -1;
    for (size_t k = 1; k < members.size(); ++k) {
        const SetMember m = parseMember(members[k]);
        const int part = loadPicture(e, m.image);
        // A missing part is left out of the picture; only a missing body makes the call fail.
        if (part < 0) continue;
        blendImageInto(e, image, part, m.x, m.y);
        g.deleteImage(part);
    }
    bodyX = body.x;
    bodyY = body.y;
    return image;
}

bool spriteNameExists(Engine& e, const std::string& name) {
    // A set counts as existing when its "#" line is in the list, even with no members and without
    // looking for its pictures.
    if (name.starts_with('#')) return findSet(e.sets.spriteSets, name, kSpriteParts).has_value();
    return imageExists(e.archives, e.folders.game, name);
}

void moveGroupSlot(Engine& e, int kind, int slot, int time, int x, int y) {
    if (slot < 0 || slot >= 5) return;
    SpriteSlot& s = e.layers.sprites[size_t(slot)];
    const bool in = kind == GroupMoveIn;
    // A move in starts at the given offset and ends at 0. The other kinds start from the current
    // offset, so they continue from an earlier move.
    const int startX = in ? x : s.groupOffsetX / 256, startY = in ? y : s.groupOffsetY / 256;
    const int targetX = in ? 0 : x, targetY = in ? 0 : y;
    const int n = moveFrames(e, time);
    if (n > 0) {
        // 300 pixels in 31 frames are 9 a frame. The last frame draws at 270 and the exact 300 is
        // set after the loop.
        const int dx = (targetX - startX) / n, dy = (targetY - startY) / n;
        // Lag from before the move must not count, or the first frames would be skipped.
        e.shell.lagFrames = 0;
        if (pictureOfSpriteName(s.name).starts_with('#')) {
            // The slot is set first because composeMovingSprite reads it, and a rebuild during the
            // move uses it to compose the graphic again.
            e.layers.movingSlot = slot;
            composeMovingSprite(e);
        }
        for (int t = 0; t < n && !e.shell.quitRequested;) {
            s.groupOffsetX = (t * dx + startX) * 256;
            s.groupOffsetY = (t * dy + startY) * 256;
            s.groupAlpha = moveAlpha(kind, t, n) * 256;
            // The value returned by modalFrame is added as extra steps, so the move can pass over
            // positions instead of taking longer.
            t += 1 + modalFrame(e);
        }
    }
    e.graphics.deleteGraphic(e.layers.movingGraphic);
    e.layers.movingGraphic = e.layers.movingSlot = -1;
    // Also reached when the time is too short for one frame or on quitting, so the slot ends in
    // its final state in each case.
    s.groupOffsetX = targetX * 256;
    s.groupOffsetY = targetY * 256;
    s.groupAlpha = kind == GroupMoveOut ? 0 : 255 * 256;
}

void moveObject(Engine& e, int kind, int object, int time, int x, int y, int) {
    if (object < 0 || object >= int(e.layers.objects.size())) return;
    // References to the record words, so each step is visible to the frame drawn by modalFrame.
    int32_t &ox = objectWord(e, object, ObjectX), &oy = objectWord(e, object, ObjectY);
    int32_t& alpha = objectWord(e, object, ObjectAlpha);
    int startX = ox, startY = oy, endX = x, endY = y;
    if (kind == ObjectMoveIn) {
        // A move in runs from the given point to where the object stood, so the two ends change
        // places. The start is written back at once.
        std::swap(startX, endX);
        std::swap(startY, endY);
        ox = startX;
        oy = startY;
    }
    const int n = moveFrames(e, time);
    if (n > 0) {
        const int dx = (endX - startX) / n, dy = (endY - startY) / n;
        for (int t = 0; t < n && !e.shell.quitRequested;) {
            ox = t * dx + startX;
            oy = t * dy + startY;
            alpha = moveAlpha(kind, t, n);
            t += 1 + modalFrame(e);
        }
    }
    ox = endX;
    oy = endY;
    // A move out leaves the object set but transparent; its picture stays loaded.
    alpha = kind == ObjectMoveOut ? 0 : 255;
}

void scrollPicture(Engine& e, const std::string& name, int direction, int speed) {
    registerSeenPicture(e, name);
    int w = 0, h = 0;
    const int image = lookupStoreImage(e, name, w, h);
    if (image < 0) return;
    Graphics& g = e.graphics;
    // The graphic is made at once and the end view is copied below, so the store picture needs no
    // hold.
    const int graphic = g.makeGraphicFromImage(image);
    UpdateMenuState(e, 3);
    const int W = screenWidth(e), H = screenHeight(e);
    static constexpr int kSpeeds[6] = {1, 2, 4, 8, 16, 32};
    const int pixels = kSpeeds[std::clamp(speed, 0, 5)];
    struct Path {
        int startX, startY, stepX, stepY, distance, viewX, viewY;
    };
    // A picture 1200 high on a screen of 600 starts at -600 for direction 0 and moves down to 0,
    // ending on its upper part. Direction 2 starts at 0 and moves up, ending on its lower part.
    const Path path = direction == 0   ? Path{0, H - h, 0, 1, h - H, 0, 0}
                      : direction == 1 ? Path{W - w, 0, 1, 0, w - W, 0, 0}
                      : direction == 2 ? Path{0, 0, 0, -1, h - H, 0, h - H}
                                       : Path{0, 0, -1, 0, w - W, w - W, 0};
    // The view it ends on becomes the background picture.
    const int view = g.makeImage(W, H, false);
    g.copyImageRect(image, path.viewX, path.viewY, W, H, view, 0, 0);
    // Done before the scroll, so the background is already right when a click breaks it off. The
    // layer owns this image.
    setBackgroundPicture(e, view, true);
    // A picture no larger than the screen in this direction has a distance of 0 or less and is not
    // scrolled.
    for (int m = 0; m < path.distance; m += pixels) {
        if (e.platform.pump() == -1) e.shell.quitRequested = 1;
        if (e.shell.quitRequested || e.platform.mouseButtons() != 0) break;
        g.setDrawTargetBackBuffer();
        g.clear();
        g.setBlendMode(BlendMode::Alpha, 255);
        g.draw(e.shell.drawOffsetX + path.startX + m * path.stepX, e.shell.drawOffsetY + path.startY + m * path.stepY,
               graphic, false);
        presentFrame(e);
    }
    g.deleteGraphic(graphic);
    UpdateMenuState(e, 0);
}

} // namespace qarn
