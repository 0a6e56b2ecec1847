/*
 * Tests how pictures are found, kept and dropped, from the archive through the image store to the
 * sprite and background caches built on it. Each test makes its own game folder with StoreGame,
 * looks pictures up by name and then reads the engine's store and caches directly. The lookups
 * return a number, or -1 when they fail. Cache entries carry a life that falls as further lookups
 * are made, and a life of 0 marks a free entry. Filter and memory settings take effect at a later
 * load, so the tests set them first.
 */
#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "presentation/image_store.h"
#include "presentation/layer_caches.h"
#include "resources/archives.h"
#include "resources/picture_codec.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// A game folder with an image archive of `count` pictures "P0", "P1", ...
// of 32 x 32 pixels, pixel value 0xFF000000 | seed.
struct StoreGame {
    // Members are destroyed in reverse order, so the engine goes before the folder its archives
    // were mounted from. The reference e must also stay below t, which it is bound to.
    test::TempDir dir;
    test::TestEngine t;
    Engine& e = *t;
    explicit StoreGame(int count, int side = 32) {
        std::vector<PackEntry> pics;
        for (int i = 0; i < count; ++i) {
            // Picture 0 is 0xFF402010 and picture 1 is 0xFF412213. Blue grows fastest, by 3 per
            // picture, so up to 80 pictures no channel carries into the next one.
            std::vector<uint32_t> px(size_t(side) * side, 0xFF000000u | uint32_t(i * 0x010203 + 0x402010));
            auto bytes = encodePicture(side, side,
                                       std::span(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4), 0xC0);
            pics.push_back({"P" + std::to_string(i), std::string(bytes->begin(), bytes->end()), 0, 0});
        }
        test::writeFile(dir / "qn_gra.qnd", test::archive(ArchiveFamily::Image, pics));
        test::writeFile(dir / "qn_scr.qnd", test::archive(ArchiveFamily::Script, {}));
        e.folders.game.setRoot(dir.path());
        // An ASSERT macro returns from the function and so cannot be used in a constructor; a
        // failed mount is recorded and the test runs on.
        EXPECT_EQ(mountArchives(e.archives, e.folders.game, ""), 0);
    }
    int load(const std::string& name) {
        int w = 0, h = 0;
        return lookupStoreImage(e, name, w, h);
    }
    // Compares names exactly, case included, unlike the lookup, so callers must pass the spelling
    // that is in the store.
    bool stored(const std::string& name) const {
        for (const auto& en : e.imageStore.entries)
            if (en.name == name) return true;
        return false;
    }
};

// The lookup ignores case, so "p0" and "P0" share one entry. Its size is 32 * 32 * 4 = 4096 bytes,
// counted as 4 KB.
TEST(ImageStore, TheSameNameIsLoadedOnce) {
    StoreGame g(2);
    const int a = g.load("p0");
    int w = 0, h = 0;
    EXPECT_EQ(lookupStoreImage(g.e, "P0", w, h), a);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(g.e.imageStore.entries.size(), 1u);
    EXPECT_EQ(g.e.imageStore.totalKb, 4);
}

// The store holds 50 entries. Loading P50 replaces slot 0 (P0) and P51 replaces slot 1 (P1),
// because the cursor moves on by one at each eviction.
TEST(ImageStore, TheFiftyFirstPictureEvictsAtTheCursor) {
    StoreGame g(52);
    for (int i = 0; i < 50; ++i) ASSERT_GE(g.load("P" + std::to_string(i)), 0);
    EXPECT_EQ(g.e.imageStore.entries.size(), 50u);
    EXPECT_EQ(g.e.imageStore.cursor, 0);
    g.load("P2"); // a hit changes nothing, least recently used or not
    g.load("P50");
    EXPECT_FALSE(g.stored("P0"));
    EXPECT_TRUE(g.stored("P1"));
    EXPECT_TRUE(g.stored("P50"));
    EXPECT_EQ(g.e.imageStore.entries.size(), 50u);
    g.load("P51");
    EXPECT_FALSE(g.stored("P1"));
    EXPECT_TRUE(g.stored("P2"));
    EXPECT_EQ(g.e.imageStore.totalKb, 50 * 4);
}

TEST(ImageStore, TheBudgetEvictsAndCountsWhatItFrees) {
    StoreGame g(12, 1024); // 4096 KB each
    g.e.vars.g[64] = 1;    // low-memory mode: 20000 KB
    for (int i = 0; i < 12; ++i) ASSERT_GE(g.load("P" + std::to_string(i)), 0);
    // The budget may be overrun by one picture. Five take 20480 KB and fit under the bound of
    // 24096, while six would take 24576.
    EXPECT_LE(g.e.imageStore.totalKb, 20000 + 4096);
    int64_t sum = 0;
    for (const auto& en : g.e.imageStore.entries) sum += en.kb;
    EXPECT_EQ(sum, g.e.imageStore.totalKb);
}

TEST(ImageStore, AFilterGivesFreshFilteredEntriesAndSwitchingItOffEmptiesAll) {
    StoreGame g(2);
    // Fills a body and a store entry before the filter is set, so that the change has something to
    // throw away. The count of two below proves that P1 left the store.
    const int body = lookupSpriteBody(g.e, "P1");
    ASSERT_GE(body, 0);
    g.e.vars.s[15] = int32_t(0x01FF8080); // mode 1: red kept, green and blue halved
    const int a = g.load("P0");
    const int b = g.load("P0");
    // Filtered pictures share one name and are not found again by it, so the second load of P0
    // makes a second entry.
    EXPECT_NE(a, b);
    ASSERT_EQ(g.e.imageStore.entries.size(), 2u);
    EXPECT_EQ(g.e.imageStore.entries[0].name, kFilteredImageName);
    EXPECT_EQ(g.e.imageStore.entries[1].name, kFilteredImageName);
    EXPECT_EQ(g.e.layerCaches.bodies[size_t(body)].life, 0); // the filter change emptied the caches
    const uint32_t px = *reinterpret_cast<uint32_t*>(g.e.graphics.imagePixels(a));
    // A factor multiplies and then shifts by 8, so even 255 loses a little: red 0x40 becomes 0x3F,
    // green 0x20 becomes 0x10 and blue 0x10 becomes 0x08, giving 0xFF3F1008.
    EXPECT_EQ(px, 0xFF000000u | ((0x40 * 255) >> 8) << 16 | ((0x20 * 0x80) >> 8) << 8 | ((0x10 * 0x80) >> 8));
    // Puts a part in the cache, so that switching the filter off has one to clear.
    lookupSpritePart(g.e, "P1");
    g.e.vars.s[15] = 0;
    g.load("P1");
    EXPECT_EQ(g.e.imageStore.entries.size(), 1u);
    for (const auto& en : g.e.layerCaches.parts) EXPECT_EQ(en.life, 0);
}

TEST(ImageStore, GreyFilterAndNegative) {
    StoreGame g(1);
    g.e.vars.s[15] = int32_t(0x00FFFFFF); // mode 0, all factors 255
    g.e.vars.s[26] = 1;
    const int a = g.load("P0");
    const uint32_t px = *reinterpret_cast<uint32_t*>(g.e.graphics.imagePixels(a));
    // Grey comes first, then the factor, then the negative: 112 / 3 = 37, 37 * 255 >> 8 = 36, and
    // 255 - 36 = 219, or 0xDB in each colour channel.
    const uint32_t t = (0x40 + 0x20 + 0x10) / 3, c = 255 - ((t * 255) >> 8);
    EXPECT_EQ(px, 0xFF000000u | c << 16 | c << 8 | c);
}

TEST(ImageStore, AMissingPictureIsReported) {
    StoreGame g(1);
    std::string last;
    g.e.scriptErrors.onReport = [&](const ScriptError& r) { last = r.message; };
    EXPECT_EQ(g.load("NOPE"), -1);
    EXPECT_EQ(last, "GRA:NOPE" + test::sjis(" がない"));
    EXPECT_EQ(lookupSpriteBody(g.e, "NOPE"), -1);
}

TEST(ImageStore, FortyLivePartsThenTheFortyFirstIsADesignError) {
    // With 41 pictures P40 does exist, so its lookup fails for want of a free slot and not for
    // want of a picture.
    StoreGame g(41);
    // Forty parts on the screen: none of them ages out.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(lookupSpritePart(g.e, "P" + std::to_string(i)), i);
        setCacheEntryShown(g.e, LayerCache::SpritePart, i, true);
    }
    std::string last;
    g.e.scriptErrors.onReport = [&](const ScriptError& r) { last = r.message; };
    EXPECT_EQ(lookupSpritePart(g.e, "P40"), -1);
    EXPECT_EQ(last, test::sjis("エンジンの設計ミス"));
}

TEST(ImageStore, CacheLivesAgeOutUnlessShown) {
    StoreGame g(13);
    const int first = lookupSpriteBody(g.e, "P0");
    const int shown = lookupSpriteBody(g.e, "P1");
    setCacheEntryShown(g.e, LayerCache::SpriteBody, shown, true);
    for (int i = 2; i < 13; ++i) lookupSpriteBody(g.e, "P" + std::to_string(i));
    for (const auto& en : g.e.layerCaches.bodies) EXPECT_NE(en.name, "P0"); // aged out
    (void)first;
    EXPECT_GT(g.e.layerCaches.bodies[size_t(shown)].life, 0);
    refreshSpriteBody(g.e, shown);
    EXPECT_EQ(g.e.layerCaches.bodies[size_t(shown)].life, 4);
    // This lookup clears the whole cache, the body marked as shown included.
    lookupSpriteBody(g.e, "");
    for (const auto& en : g.e.layerCaches.bodies) EXPECT_EQ(en.graphic, -1);
}

TEST(ImageStore, HeldPicturesOutliveTheirEntry) {
    StoreGame g(1);
    const int body = lookupSpriteBody(g.e, "P0");
    // The image number has to be read now, since the later clearing of the cache wipes the entry.
    // The image lives until both the store and the body have let go of it.
    const int image = g.e.layerCaches.bodies[size_t(body)].image;
    emptyImageStore(g.e);
    int w = 0, h = 0;
    EXPECT_EQ(g.e.graphics.imageSize(image, w, h), 0); // the cache still uses it
    lookupSpriteBody(g.e, "");
    EXPECT_EQ(g.e.graphics.imageSize(image, w, h), -1);
}

TEST(ImageStore, TheRebuildRemakesGraphicsAndEmptiesTheCaches) {
    StoreGame g(1);
    const int body = lookupSpriteBody(g.e, "P0");
    // Graphic numbers do not survive a rebuild, so code that keeps one must look it up again.
    // Pixel images do survive and need no second decoding.
    const int oldGraphic = g.e.layerCaches.bodies[size_t(body)].graphic;
    rebuildAllGraphics(g.e);
    int w = 0, h = 0;
    EXPECT_EQ(g.e.graphics.graphicSize(oldGraphic, w, h), -1);
    EXPECT_EQ(g.e.graphics.graphicSize(g.e.imageStore.probeGraphic, w, h), 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(g.e.layerCaches.bodies[size_t(body)].life, 0);
    EXPECT_EQ(g.e.imageStore.entries.size(), 1u); // pixel images survive
}

TEST(ImageStore, BackgroundPartsReplaceTheShortestLifeAndPartsRefreshToEight) {
    StoreGame g(11);
    // Ten parts fill the cache; the eleventh replaces the oldest (P0, whose
    // life has aged lowest), and a hit gives back life 10.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(lookupBackgroundPart(g.e, "P" + std::to_string(i)), i);
    EXPECT_EQ(lookupBackgroundPart(g.e, "P5"), 5);
    EXPECT_EQ(g.e.layerCaches.backgroundParts[5].life, 10);
    EXPECT_EQ(lookupBackgroundPart(g.e, "P10"), 0);
    EXPECT_EQ(g.e.layerCaches.backgroundParts[0].name, "P10");
    EXPECT_EQ(lookupBackgroundPart(g.e, "NOPE"), -1);
    lookupBackgroundPart(g.e, "");
    for (const auto& en : g.e.layerCaches.backgroundParts) EXPECT_EQ(en.life, 0);

    // A drawn part that is alive gets life 8; a free one stays free.
    const int part = lookupSpritePart(g.e, "P1");
    EXPECT_EQ(g.e.layerCaches.parts[size_t(part)].life, 39);
    // The refresh sets the life and does not top it up: a new part at 39 drops to 8.
    refreshSpritePart(g.e, part);
    EXPECT_EQ(g.e.layerCaches.parts[size_t(part)].life, 8);
    refreshSpritePart(g.e, part + 1);
    EXPECT_EQ(g.e.layerCaches.parts[size_t(part) + 1].life, 0);
    refreshSpritePart(g.e, 40); // out of range: ignored
}

} // namespace
} // namespace qarn
