/*
 * Keeps graphics made from store pictures in three fixed arrays, so that layers can refer to them
 * by index. A lookup ages its cache, searches by name and, on a miss, fills an entry from the
 * store, taking a hold on the pixel image that lasts until the entry is released. Layers must set
 * the shown marks after changing what they refer to, since ageing and replacement go by those
 * marks and by the life counters.
 */
#include "presentation/layer_caches.h"

#include <span>

#include "platform/text_encoding.h"
#include "presentation/image_store.h"
#include "engine.h"

namespace qarn {
namespace {

// The views are over fixed arrays, so they and the indices stay valid while entries are released
// and refilled.
std::span<CacheEntry> entriesOf(Engine& e, LayerCache cache) {
    LayerCaches& c = e.layerCaches;
    switch (cache) {
    case LayerCache::BackgroundPart: return c.backgroundParts;
    case LayerCache::SpriteBody: return c.bodies;
    default: return c.parts;
    }
}

// Resetting the entry also clears its life, shown mark and position, which makes it free.
void releaseEntry(Engine& e, CacheEntry& en) {
    if (en.graphic >= 0) e.graphics.deleteGraphic(en.graphic);
    if (en.image >= 0) releaseStoreImage(e, en.image);
    en = CacheEntry{};
}

// An entry given life 10 and left alone is released by the tenth later lookup in its cache. A
// shown one stops at life 1 instead and goes at the first lookup after its mark is cleared.
void age(Engine& e, std::span<CacheEntry> entries) {
    for (CacheEntry& en : entries) {
        if (en.life <= 0) continue;
        if (--en.life == 0) {
            if (en.shown) en.life = 1; // still on the screen
            else releaseEntry(e, en);
        }
    }
}

int find(std::span<CacheEntry> entries, const std::string& name) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].life > 0 && entries[i].name == name) return static_cast<int>(i);
    return -1;
}

// Loads the picture into the entry; false (entry unchanged) when it fails.
bool fill(Engine& e, CacheEntry& en, const std::string& name, int life) {
    int w = 0, h = 0;
    const int image = lookupStoreImage(e, name, w, h);
    if (image < 0) return false;
    // The new hold is taken before the old entry is released, so the image cannot be deleted in
    // between if both are the same.
    holdStoreImage(e, image);
    const int graphic = e.graphics.makeGraphicFromImage(image);
    releaseEntry(e, en);
    en.name = name;
    en.image = image;
    en.graphic = graphic;
    en.width = w;
    en.height = h;
    en.life = life;
    return true;
}

// Background parts and bodies: a miss replaces the entry with the smallest
// life (the first on a tie), preferring entries no layer shows.
int lookupReplacing(Engine& e, LayerCache cache, std::string_view nameIn) {
    std::span<CacheEntry> entries = entriesOf(e, cache);
    if (nameIn.empty()) {
        emptyCache(e, cache);
        return -1;
    }
    // Ageing comes before the search, so an entry at life 1 that is not shown expires here and its
    // name then counts as a miss.
    age(e, entries);
    const std::string name = sjisUpper(nameIn);
    if (int hit = find(entries, name); hit >= 0) {
        entries[static_cast<size_t>(hit)].life = 10;
        return hit;
    }
    // The second pass matters only when every entry is shown. Free entries have life 0 and
    // therefore win: lives 3, 0 and 7 pick the second.
    int pick = -1;
    for (int pass = 0; pass < 2 && pick < 0; ++pass)
        for (size_t i = 0; i < entries.size(); ++i) {
            if (pass == 0 && entries[i].shown) continue;
            if (pick < 0 || entries[i].life < entries[static_cast<size_t>(pick)].life)
                pick = static_cast<int>(i);
        }
    // Loading may empty the caches (a filter change); the pick stays valid.
    if (!fill(e, entries[static_cast<size_t>(pick)], name, 10)) return -1;
    return pick;
}

} // namespace

int lookupBackgroundPart(Engine& e, std::string_view name) {
    return lookupReplacing(e, LayerCache::BackgroundPart, name);
}

int lookupSpriteBody(Engine& e, std::string_view name) {
    return lookupReplacing(e, LayerCache::SpriteBody, name);
}

int lookupSpritePart(Engine& e, std::string_view nameIn) {
    std::span<CacheEntry> entries = entriesOf(e, LayerCache::SpritePart);
    if (nameIn.empty()) {
        emptyCache(e, LayerCache::SpritePart);
        return -1;
    }
    age(e, entries);
    int freeEntry = -1;
    for (size_t i = 0; i < entries.size() && freeEntry < 0; ++i)
        if (entries[i].life == 0) freeEntry = static_cast<int>(i);
    const std::string name = sjisUpper(nameIn);
    if (int hit = find(entries, name); hit >= 0) {
        entries[static_cast<size_t>(hit)].life = 39;
        return hit;
    }
    // Tested after the search, so a full cache still answers hits.
    if (freeEntry < 0) {
        reportScriptError(e.scriptErrors, ErrorRuntime, fromUtf8("エンジンの設計ミス").value_or(""));
        return -1;
    }
    if (!fill(e, entries[static_cast<size_t>(freeEntry)], name, 39)) return -1;
    return freeEntry;
}

// Gives null for an index outside the cache, including the -1 of a failed lookup. A free entry is
// returned like a used one.
CacheEntry* cacheEntry(Engine& e, LayerCache cache, int index) {
    std::span<CacheEntry> entries = entriesOf(e, cache);
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(index)];
}

// The life is set, not raised: a body fresh from a lookup at 10 drops to 4 once it is drawn.
void refreshSpriteBody(Engine& e, int index) {
    if (CacheEntry* en = cacheEntry(e, LayerCache::SpriteBody, index); en && en->life > 0)
        en->life = 4;
}

void refreshSpritePart(Engine& e, int index) {
    if (CacheEntry* en = cacheEntry(e, LayerCache::SpritePart, index); en && en->life > 0)
        en->life = 8;
}

// A free entry cannot be marked as shown, whatever the caller asks.
void setCacheEntryShown(Engine& e, LayerCache cache, int index, bool shown) {
    if (CacheEntry* en = cacheEntry(e, cache, index)) en->shown = shown && en->life > 0;
}

// Shown entries are released too, so layers that keep indices must drop or renew them.
void emptyCache(Engine& e, LayerCache cache) {
    for (CacheEntry& en : entriesOf(e, cache)) releaseEntry(e, en);
}

void emptyLayerCaches(Engine& e) {
    emptyCache(e, LayerCache::BackgroundPart);
    emptyCache(e, LayerCache::SpriteBody);
    emptyCache(e, LayerCache::SpritePart);
}

} // namespace qarn
