/*
 * Runs the picture, movie, voice and image-sequence loaders against a temporary game folder. The
 * fixtures write small archives and loose picture files, point an engine at the folder and mount
 * the archives; the tests then ask by name and check which source answered. They also cover files
 * copied out to the temp folder: when a copy is reused or rewritten, where it may land and when it
 * is removed.
 */
#include <gtest/gtest.h>

#include "platform/graphics/png_writer.h"
#include "resources/archives.h"
#include "resources/image_sequences.h"
#include "resources/movies.h"
#include "resources/picture_codec.h"
#include "resources/picture_loader.h"
#include "resources/voice_extract.h"
#include "support/game_fixture.h"
#include "support/test_engine.h"

namespace qarn {
namespace {

// A 2 x 1 codec picture whose first pixel is `colour`.
std::string codecPicture(uint32_t colour) {
    // The two colours are handed over as their 8 bytes in memory. firstPixel reads them back the
    // same way, so colours compare as whole numbers.
    const uint32_t px[2] = {colour, 0xFF000000u};
    auto bytes = encodePicture(2, 1, std::span(reinterpret_cast<const uint8_t*>(px), 8), 0);
    return std::string(bytes->begin(), bytes->end());
}

struct LoaderGame {
    // Order matters: e refers to the engine inside t, so t must come first, and on destruction the
    // engine goes before the folder it was using.
    test::TempDir dir;
    test::TestEngine t;
    Engine& e = *t;
    LoaderGame() { e.folders.game.setRoot(dir.path()); }
    // Call this after writing the archives a test needs, since it mounts what the folder holds
    // then. It returns void because ASSERT_EQ needs that, and a failure leaves only this method,
    // not the calling test.
    void mount() {
        test::writeFile(dir / "qn_scr.qnd", test::archive(ArchiveFamily::Script, {}));
        ASSERT_EQ(mountArchives(e.archives, e.folders.game, ""), 0);
    }
    void png(const std::string& path, uint32_t colour) {
        std::vector<uint32_t> px = {colour};
        std::filesystem::create_directories((dir / path).parent_path());
        ASSERT_TRUE(writePng((dir / path).string(), px.data(), 1, 1, 1));
    }
    // Expects a valid handle, so a failed load (-1) must not be passed in.
    uint32_t firstPixel(int image) { return *reinterpret_cast<uint32_t*>(e.graphics.imagePixels(image)); }
};

TEST(PictureLoader, SearchOrderAppendThenPacksThenImageArchives) {
    LoaderGame g;
    // The names overlap on purpose. A is here and in the image archive, B in the pack and the
    // image archive, so the colour tells which source won. V is a voice here but a picture there,
    // so the search must pass over this entry.
    test::writeFile(g.dir / "qn_apnd3.qnd",
                    test::archive(ArchiveFamily::Append, {{"A", codecPicture(0xFF0000AA), EntryPicture, 0},
                                                          {"V", "not a picture", EntryVoice, 0}}));
    test::writeFile(g.dir / "qn_gra.qnd", test::archive(ArchiveFamily::Image, {{"A", codecPicture(0xFF0000CC), 0, 0},
                                                                              {"B", codecPicture(0xFF0000CC), 0, 0},
                                                                              {"C", codecPicture(0xFF0000CC), 0, 0},
                                                                              {"V", codecPicture(0xFF0000CC), 0, 0},
                                                                              {"BAD", "QN\x01\x04garbage", 0, 0}}));
    g.png("qn_pg/B.png", 0x800000BB);
    g.png("qn_pg/sub/D.png", 0xFF0000DD);
    g.mount();
    EXPECT_EQ(g.firstPixel(loadPicture(g.e, "a")), 0xFF0000AAu);   // the append archive wins
    EXPECT_EQ(g.firstPixel(loadPicture(g.e, "B")), 0x800000BBu);   // then the pack, alpha kept
    EXPECT_EQ(g.firstPixel(loadPicture(g.e, "c")), 0xFF0000CCu);   // then the image archive
    EXPECT_EQ(g.firstPixel(loadPicture(g.e, "V")), 0xFF0000CCu);   // a voice entry is no picture
    EXPECT_EQ(g.firstPixel(loadPicture(g.e, "SUB\\D")), 0xFF0000DDu);
    EXPECT_EQ(loadPicture(g.e, "NONE"), -1);
    EXPECT_EQ(loadPicture(g.e, "..\\qn_pg\\B"), -1);               // never out of its folder
    // Read just before the damaged picture, so that only its own report is counted, whatever the
    // earlier misses did.
    const int before = g.e.scriptErrors.count;
    EXPECT_EQ(loadPicture(g.e, "BAD"), -1);                        // damaged: reported
    EXPECT_EQ(g.e.scriptErrors.count, before + 1);
}

struct MovieGame : LoaderGame {
    std::string movie = std::string(100000, 'm');
    MovieGame() {
        // The bytes step by 7 and repeat only every 256, so misplaced data would show in the
        // comparison.
        for (size_t i = 0; i < movie.size(); ++i) movie[i] = static_cast<char>(i * 7);
        test::writeFile(dir / "qn_anim.qnd", test::archive(ArchiveFamily::Movie, {{"OPENING", movie, 0, 0},
                                                                                  {"..\\EVIL", "x", 0, 0}}));
        test::writeFile(dir / "qn_apnd1.qnd", test::archive(ArchiveFamily::Append, {{"V01", "OggS-voice", EntryVoice, 0}}));
        // The base constructor has already set the game folder; mounting waits until both archives
        // are written.
        mount();
        e.folders.temp = (dir / "tmp");
        std::filesystem::create_directory(e.folders.temp);
    }
};

TEST(PictureMedia, AMovieIsCopiedOnceAndOnlyAWholeCopyIsReused) {
    MovieGame g;
    // The request differs from the entry OPENING in case and has an extension, yet must find it.
    const auto path = prepareMovie(g.e, "opening.mpg");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.parent_path(), g.e.folders.temp);
    EXPECT_EQ(path.extension(), ".mpg");
    EXPECT_EQ(test::readFile(path), g.movie);
    const auto stamp = std::filesystem::last_write_time(path);
    EXPECT_EQ(prepareMovie(g.e, "OPENING"), path);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp); // not copied again
    // At 10 bytes instead of 100000 the file still exists under the right name, so existence alone
    // must not be enough for reuse.
    std::filesystem::resize_file(path, 10);                  // a copy cut short
    EXPECT_EQ(prepareMovie(g.e, "OPENING"), path);
    EXPECT_EQ(test::readFile(path), g.movie);
    EXPECT_TRUE(prepareMovie(g.e, "MISSING").empty());
    // The archive's own name never becomes the file name.
    const auto evil = prepareMovie(g.e, "..\\EVIL");
    ASSERT_FALSE(evil.empty());
    EXPECT_EQ(evil.parent_path(), g.e.folders.temp);
    // Finishing deletes the movie prepared last, here the oddly named one, and clears the
    // remembered path.
    finishMovie(g.e);
    EXPECT_FALSE(std::filesystem::exists(evil));
    EXPECT_TRUE(g.e.media.lastMovieFile.empty());
}

TEST(PictureMedia, VoicesAreWrittenAnewEachTime) {
    MovieGame g;
    const auto path = extractVoice(g.e, "v01");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.extension(), ".ogg");
    EXPECT_EQ(test::readFile(path), "OggS-voice");
    // Unlike a movie, an existing voice file is not reused: the changed text must give way to the
    // archive's data. Case and extension of the request do not alter the path.
    test::writeFile(path, "changed");
    EXPECT_EQ(extractVoice(g.e, "V01.MPG"), path);
    EXPECT_EQ(test::readFile(path), "OggS-voice");
    // A link planted at the target is replaced, not followed.
    const auto victim = g.dir / "victim";
    test::writeFile(victim, "keep");
    // The old file has to go first, because create_symlink fails when the target name exists.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(victim, path);
    EXPECT_EQ(extractVoice(g.e, "V01"), path);
    EXPECT_EQ(test::readFile(victim), "keep");
    // OPENING exists only in the movie archive, which a voice lookup must not use.
    EXPECT_TRUE(extractVoice(g.e, "OPENING").empty());
}

TEST(PictureSequences, DigitProbeAndFrameNames) {
    LoaderGame g;
    // Three digits in OP001 are what the probe should find, so frame 7 is later written as OP007.
    // No archive is mounted; loose files suffice.
    g.png("QN_JPG2/OP001.JPG", 0xFF000000); // the probe loads any picture file
    g.png("QN_JPG2/OP100.JPG", 0xFF000000);
    const ImageSequence seq = findFullScreenSequence(g.e, "OP");
    ASSERT_TRUE(seq.found());
    EXPECT_EQ(seq.digits, 3);
    EXPECT_EQ(seq.firstPrefix, "QN_JPG2\\");
    EXPECT_EQ(sequenceFramePath(seq, 7), "QN_JPG2\\OP007.JPG");
    // The digit count is a minimum width: 12 keeps both digits at width 1 and becomes 00012 at
    // width 5.
    EXPECT_EQ(sequenceFrameName("p\\", "N", 12, 1), "p\\N12.JPG");
    EXPECT_EQ(sequenceFrameName("p\\", "N", 12, 5), "p\\N00012.JPG");
    std::string last;
    // Keeps the latest report, since a failed search must also name the missing sequence.
    g.e.scriptErrors.onReport = [&](const ScriptError& r) { last = r.message; };
    EXPECT_FALSE(findFullScreenSequence(g.e, "NONE").found());
    EXPECT_EQ(last, "ANIM:NONE" + test::sjis(" がない"));
    g.png("qn_jpg/BG1.JPG", 0xFF000000);
    const ImageSequence bg = findBackgroundSequence(g.e, "BG");
    EXPECT_EQ(bg.digits, 1);
    // The first prefix applies to frame 1 alone here; frame 2 comes from another folder.
    EXPECT_EQ(sequenceFramePath(bg, 1), "qn_jpg\\BG1.JPG");
    EXPECT_EQ(sequenceFramePath(bg, 2), "qn_anim\\BG2.JPG");
}

} // namespace
} // namespace qarn
