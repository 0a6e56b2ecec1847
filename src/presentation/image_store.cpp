/*
 * Hands out decoded pictures by name from a bounded list and remakes the graphics after they were
 * lost. A lookup first reacts to a changed filter, then searches, makes room, loads, filters and
 * inserts at the cursor. Eviction and deletion both go through the hold counts: a held picture is
 * passed over when room is made, and one that leaves the list while held is deleted by the release
 * that ends its last hold. The rebuild relies on pixel images outliving the graphics made from
 * them.
 */
#include "presentation/image_store.h"

#include <span>

#include "minigames/battle.h"
#include "script/scene_tree.h"
#include "platform/text_encoding.h"
#include "presentation/backlog.h"
#include "presentation/colour_filter.h"
#include "presentation/glyph_atlas.h"
#include "presentation/layer_caches.h"
#include "presentation/layers.h"
#include "presentation/manga_symbols.h"
#include "presentation/transitions.h"
#include "presentation/window_parts.h"
#include "resources/picture_loader.h"
#include "script/choices.h"
#include "screens/save_load.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "engine.h"
#include "screens/extras_viewer.h"
#include "presentation/message_window.h"

namespace qarn {
namespace {

// Deletes the pixel image at once when nobody holds it. Otherwise it is put in `released`, and
// releaseStoreImage deletes it when the count reaches zero.
void dropImage(Engine& e, int image) {
    if (image < 0) return;
    ImageStore& st = e.imageStore;
    auto it = st.holds.find(image);
    if (it != st.holds.end() && it->second > 0) {
        st.released.insert(image);
        return;
    }
    e.graphics.deleteImage(image);
}

void removeEntry(Engine& e, size_t index) {
    ImageStore& st = e.imageStore;
    // The size comes off the total before the erase, because the index names the next entry
    // afterwards.
    st.totalKb -= st.entries[index].kb;
    dropImage(e, st.entries[index].image);
    st.entries.erase(st.entries.begin() + static_cast<std::ptrdiff_t>(index));
}

bool held(const ImageStore& st, int image) {
    auto it = st.holds.find(image);
    return it != st.holds.end() && it->second > 0;
}

// The entry to evict: the one at the cursor, or the first after it that
// nobody holds; -1 when every entry is held.
int evictionIndex(const ImageStore& st) {
    const int count = static_cast<int>(st.entries.size());
    const int start = st.cursor >= count ? 0 : st.cursor;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % count;
        if (!held(st, st.entries[static_cast<size_t>(i)].image)) return i;
    }
    return -1;
}

} // namespace

int64_t imageStoreBudgetKb(const Engine& e) { return e.vars.g[setting::SmallPictureCache] != 0 ? 20000 : 40000; }

// Entries go from the back, so no erase has to shift others. Held images survive this in
// `released`.
void emptyImageStore(Engine& e) {
    ImageStore& st = e.imageStore;
    while (!st.entries.empty()) removeEntry(e, st.entries.size() - 1);
    st.cursor = 0;
    st.totalKb = 0;
}

void holdStoreImage(Engine& e, int image) {
    if (image >= 0) ++e.imageStore.holds[image];
}

// Ends one hold; an image without holds is ignored. The image is deleted here only if its entry
// has left the store. Otherwise it stays listed and can be evicted from now on.
void releaseStoreImage(Engine& e, int image) {
    ImageStore& st = e.imageStore;
    auto it = st.holds.find(image);
    if (it == st.holds.end()) return;
    if (--it->second > 0) return;
    st.holds.erase(it);
    if (st.released.erase(image)) e.graphics.deleteImage(image);
}

int lookupStoreImage(Engine& e, std::string_view nameIn, int& width, int& height) {
    ImageStore& st = e.imageStore;
    const int32_t filter = e.vars.s[sysval::ColourFilter], negative = e.vars.s[sysval::NegativeFlag];
    // 1. A changed filter makes every stored picture and graphic stale.
    if (filter != st.appliedFilter || negative != st.appliedNegative) {
        st.appliedFilter = filter;
        st.appliedNegative = negative;
        // The store is emptied before the caches. Images the caches still hold pass into
        // `released` and are deleted as the caches let go of them.
        emptyImageStore(e);
        emptyLayerCaches(e);
    }
    // 2. The empty name empties the store.
    if (nameIn.empty()) {
        emptyImageStore(e);
        return -1;
    }
    const std::string name = sjisUpper(nameIn);
    const bool filtered = filter != 0 || (negative & 1);
    // 3. Unfiltered pictures are shared by name.
    if (!filtered)
        for (const ImageStoreEntry& en : st.entries)
            if (en.name == name) {
                width = en.width;
                height = en.height;
                return en.image;
            }
    // 4. Room: evict at the cursor while full or over the budget.
    const int64_t budget = imageStoreBudgetKb(e);
    // Room is made before the new size is known, so one picture may take the total over the
    // budget: 39000 KB plus 3600 KB gives 42600, and the next load evicts. The count is brought
    // down to 49 to leave a place for the new entry.
    while (!st.entries.empty() &&
           (st.totalKb > budget || st.entries.size() > size_t(kImageStoreEntries - 1))) {
        const int i = evictionIndex(st);
        // With every entry held nothing can go, and the list grows past its limit for a while.
        if (i < 0) break;
        removeEntry(e, static_cast<size_t>(i));
        // Removing an entry before the cursor shifts the rest down by one, so the cursor follows
        // to stay on the same picture.
        if (i < st.cursor) --st.cursor;
        st.cursor = std::min(st.cursor, static_cast<int>(st.entries.size()));
    }
    // 5. Load.
    const int image = loadPicture(e, name);
    if (image < 0) {
        reportScriptError(e.scriptErrors, ErrorRuntime,
                          "GRA:" + std::string(nameIn) + fromUtf8(" がない").value_or(""));
        return -1;
    }
    int w = 0, h = 0;
    e.graphics.imageSize(image, w, h);
    // 6. Filter and negative.
    ImageStoreEntry entry{name, image, static_cast<int32_t>(int64_t(w) * h * 4 / 1024), w, h};
    // The pixels are changed in place. That needs an image of its own for this load, which is why
    // filtered pictures skip the search by name above.
    if (filtered) {
        auto* px = reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image));
        std::span<uint32_t> pixels(px, size_t(w) * size_t(h));
        if (filter != 0) applyColourFilter(pixels, filter);
        if (negative & 1) applyNegative(pixels);
        entry.name = kFilteredImageName;
    }
    // 7. Store at the cursor; the cursor moves on and wraps after entry 49.
    const int at = std::min(st.cursor, static_cast<int>(st.entries.size()));
    // The insert shifts the later entries up. An 800 x 600 picture adds 1875 KB.
    st.entries.insert(st.entries.begin() + at, entry);
    st.totalKb += entry.kb;
    st.cursor = at + 1 >= kImageStoreEntries ? 0 : at + 1;
    width = w;
    height = h;
    return image;
}

// Deletes the graphics but leaves the store filled, so the steps below can take their pixel images
// from it without decoding again.
void rebuildAllGraphics(Engine& e, bool withLayers) {
    // 1. Every graphic goes; the probe graphic comes back first.
    e.graphics.deleteAllGraphics();
    e.imageStore.probeGraphic = e.graphics.makeGraphic(1, 1, false);
    // 2. Window graphics and the shared hiragana glyphs.
    recreateWindowGraphics(e);
    recreateHiraganaGraphics(e);
    recreateMessageWindowGraphics(e);
    // 3. Caches and objects.
    emptyLayerCaches(e);
    reloadObjectGraphics(e);
    rebuildTransitionGraphics(e);
    if (!withLayers) return;
    // 4. What the screen showed.
    rebuildSaveScreenGraphics(e);
    rebuildOverlayGraphics(e);
    rebuildSymbolGraphics(e);
    replayModeLayers(e);
    rebuildChoiceGraphics(e);
    remakeBattleGraphics(e);
    rebuildSceneTreeGraphics(e);
    RebuildViewerGraphics(e);
}

} // namespace qarn
