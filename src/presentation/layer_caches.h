// The three small caches that turn store pictures into graphics for the
// layers: background parts (10 entries), sprite bodies (40) and sprite
// parts (40), each entry with a life counter (0 = free).
//
// Every lookup first ages all entries of its cache by one (an entry reaching
// 0 is released: graphic deleted, name cleared), then searches by name.
// Background parts and bodies: a hit or a new entry gets life 10; a miss
// replaces the entry with the smallest life. Sprite parts: a hit or a new
// entry gets life 39, a miss takes the first free entry, and with none free
// "エンジンの設計ミス" is reported: live parts are never evicted. Drawing
// refreshes a body to 4 and a part to 8. A lookup with the empty name
// releases every entry of its cache.
//
// An entry that a shown layer refers to is marked shown: ageing never frees
// it and a miss does not take it while another entry can be taken.
// The caches own their graphics; their pixel images are held in the store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qarn {

struct Engine;

struct CacheEntry {
    std::string name;
    int graphic = -1;
    int image = -1;      // the store's pixel image (held)
    int width = 0, height = 0;
    int x = 0, y = 0;    // background parts: position; sprite parts: offset
    int life = 0;
    bool shown = false;
};

enum class LayerCache { BackgroundPart, SpriteBody, SpritePart };

struct LayerCaches {
    std::array<CacheEntry, 10> backgroundParts;
    std::array<CacheEntry, 40> bodies;
    std::array<CacheEntry, 40> parts;
};

// The entry index for the name, loading it when needed; -1 on failure or
// for the empty name (which empties the cache).
int lookupBackgroundPart(Engine& e, std::string_view name);
int lookupSpriteBody(Engine& e, std::string_view name);
int lookupSpritePart(Engine& e, std::string_view name);

CacheEntry* cacheEntry(Engine& e, LayerCache cache, int index);

// After drawing: a live body gets life 4, a live part life 8.
void refreshSpriteBody(Engine& e, int index);
void refreshSpritePart(Engine& e, int index);
// Marks an entry as shown by a layer (or no longer).
void setCacheEntryShown(Engine& e, LayerCache cache, int index, bool shown);

void emptyCache(Engine& e, LayerCache cache);
void emptyLayerCaches(Engine& e);

} // namespace qarn
