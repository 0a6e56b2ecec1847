// The image store: the named store of decoded pixel images through which
// every layer picture is loaded, and the rebuild of all graphics.
//
// Up to 50 entries (name, pixel image, size in KB = w x h x 4 / 1024, width,
// height) within a budget of 40000 KB (20000 KB when setting G64 is on).
// New pictures go in at the insertion cursor, which moves on and wraps
// after entry 49; when the store is full or over its budget the entry at
// the cursor is evicted first (not the least recently used one). With the
// colour filter (S15) or the negative flag (S26) active every load is
// fresh and stored under the name "$$$$$"; a change of either empties the
// store and the layer caches.
//
// Pixel images handed out belong to the store. A holder that keeps one
// beyond the next load (the layer caches, a shown layer) holds it: a held
// entry is never evicted, and an entry released while held (an empty-name
// call, a filter change) keeps its pixel image until the last hold ends.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

struct Engine;

constexpr int kImageStoreEntries = 50;
constexpr char kFilteredImageName[] = "$$$$$";

struct ImageStoreEntry {
    std::string name;   // upper-cased, or "$$$$$"
    int image = -1;
    int32_t kb = 0;
    int width = 0, height = 0;
};

struct ImageStore {
    std::vector<ImageStoreEntry> entries;
    int cursor = 0;
    int64_t totalKb = 0;
    int32_t appliedFilter = 0;   // S15 when last applied
    int32_t appliedNegative = 0; // S26 when last applied
    std::map<int, int> holds;    // pixel image -> number of holders
    std::set<int> released;      // released from the store, still held
    int probeGraphic = -1;       // the 1 x 1 graphic made by the rebuild
};

// The budget in KB for the current settings.
int64_t imageStoreBudgetKb(const Engine& e);

// The pixel image of this name with its size, or -1 (reported as
// "GRA:" + name + " がない"). An empty name empties the store and gives -1.
int lookupStoreImage(Engine& e, std::string_view name, int& width, int& height);

// Releases every entry of the store.
void emptyImageStore(Engine& e);

// Holds and lets go of a pixel image handed out by the store.
void holdStoreImage(Engine& e, int image);
void releaseStoreImage(Engine& e, int image);

// Rebuilds every graphic from its pixel image: after the graphics were
// lost, for MEMCLR, and once at start-up without the layers.
void rebuildAllGraphics(Engine& e, bool withLayers = true);

} // namespace qarn
