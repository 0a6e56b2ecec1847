/*
 * Checks how archive tables are parsed and written, and what mounting a folder of archives finds.
 * The table tests pass bytes, built by hand in oneRecord or by the archive() fixture, to
 * parseArchiveTable and look at the names, offsets and sizes it fills in. The mount tests write
 * files into the temporary folder of a MountedGame and then call a mount function, which sees the
 * folder as it is at that moment; a file added later needs another mount. Mounting returns 0 only
 * when the first script archive is there, so these tests write qn_scr.qnd first.
 */
#include <gtest/gtest.h>

#include "platform/game_folder.h"
#include "resources/archives.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::archive;
using test::TempDir;
using test::writeFile;

// A table of one record of size r with the given name bytes and fields.
std::string oneRecord(size_t r, const std::string& name, int32_t size, int32_t offset,
                      size_t fileExtra = 64) {
    // A 16-byte header with the magic at 0, the record size at 4 and the record count at 6, then
    // the single record, whose last eight bytes are size and offset.
    std::string b(16 + r, '\0');
    b.replace(0, 4, "QNE0");
    writeU16(b, 4, static_cast<uint32_t>(r));
    writeU16(b, 6, 1);
    // The copy is cut at the record's end. A 16-byte name fills a 16-byte record, and the fields
    // then overwrite its second half, leaving no NUL between name and numbers.
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), r)), b.begin() + 16);
    if (r >= 8) {
        writeU32(b, 16 + r - 8, static_cast<uint32_t>(size));
        writeU32(b, 16 + r - 4, static_cast<uint32_t>(offset));
    }
    // With r = 16 the table ends at byte 32, the offset the valid case uses, and the file is 96
    // bytes long.
    return b + std::string(fileExtra, 'x');
}

// Two separate results: tableUsable is what the parser returns, entries is how many records it
// kept. A table can be usable and still end up empty.
struct HostileCase {
    const char* what;
    std::string bytes;
    bool tableUsable;
    size_t entries;
};

// A bad record size or a cut-off table refuses the whole table, while a bad name, size or offset
// drops just that record.
TEST(ArchiveTable, HostileTablesAreRefusedOrDropEntries) {
    // In the overflow case the sum is 0xFFFFFFFE, which is -2 as a signed 32-bit number and would
    // pass a plain comparison with the file size. The header-only case claims five records of 16
    // bytes in a 16-byte file; its string has an explicit length because the literal contains
    // NULs.
    const std::vector<HostileCase> cases = {
        {"valid record", oneRecord(16, "ABC", 4, 32), true, 1},
        {"record size below the minimum", oneRecord(12, "A", 0, 0), false, 0},
        {"name without NUL before the fields", oneRecord(16, "ABCDEFGHIJKLMNOP", 4, 32), true, 0},
        {"negative size", oneRecord(16, "A", -1, 32), true, 0},
        {"negative offset", oneRecord(16, "A", 4, -5), true, 0},
        {"entry past the end of the file", oneRecord(16, "A", 1000, 32), true, 0},
        {"offset plus size overflows", oneRecord(16, "A", 0x7FFFFFFF, 0x7FFFFFFF), true, 0},
        {"header only, records missing", std::string("QNE0\x10\x00\x05\x00", 8) + std::string(8, '\0'), false, 0},
        {"short header", std::string("QNE0", 4), false, 0},
    };
    for (const auto& c : cases) {
        ArchiveTable t;
        bool usable = parseArchiveTable(c.bytes, c.bytes.size(), ArchiveFamily::Script, t);
        EXPECT_EQ(usable, c.tableUsable) << c.what;
        EXPECT_EQ(t.size(), c.entries) << c.what;
        // The arrays run in parallel by index, so a dropped record must be missing from all of
        // them.
        EXPECT_EQ(t.offsets.size(), t.size()) << c.what;
        EXPECT_EQ(t.messageBases.size(), t.size()) << c.what;
    }
}

// The same bytes are read as two families and only the family argument differs. For Script 13 is
// the smallest size these tests see accepted, as 12 is refused above.
TEST(ArchiveTable, AppendRecordsNeedRoomForTheKindByte) {
    // 13 bytes hold a one-byte name and the numeric fields, but not the kind.
    std::string b = oneRecord(13, "A", 0, 16);
    b.replace(0, 4, "QNA2");
    ArchiveTable t;
    EXPECT_FALSE(parseArchiveTable(b, b.size(), ArchiveFamily::Append, t));
    EXPECT_TRUE(parseArchiveTable(b, b.size(), ArchiveFamily::Script, t));
}

TEST(ArchiveTable, NamesAreUpperCasedAsciiOnlyAndFirstMatchWins) {
    // "ソ" is 0x83 0x5C and "a" inside "ｱ"-free text: trail bytes stay.
    std::string name = test::sjis("ソa");
    std::string bytes = archive(ArchiveFamily::Image, {{name, "one"}, {"bg", "two"}, {"BG", "three"}});
    ArchiveTable t;
    ASSERT_TRUE(parseArchiveTable(bytes, bytes.size(), ArchiveFamily::Image, t));
    EXPECT_EQ(t.names[0], test::sjis("ソA"));
    int i = t.find("BG");
    // Both "bg" and "BG" are stored as "BG", so the lookup has two candidates and must return
    // index 1, whose data is "two".
    ASSERT_EQ(i, 1);
    EXPECT_EQ(bytes.substr(static_cast<size_t>(t.offsets[1]), static_cast<size_t>(t.sizes[1])), "two");
}

// The longest name sets the size for every record: eight letters plus 13 bytes makes 21, and
// append records need one more for the kind, 22.
TEST(ArchiveTable, WriterUsesTheSmallestRecordSize) {
    std::string plain = archive(ArchiveFamily::Image, {{"LONGNAME", "x"}, {"A", "y"}});
    std::string append = archive(ArchiveFamily::Append, {{"LONGNAME", "x", 1}, {"A", "y", 1}});
    EXPECT_EQ(readU16(plain, 4), 8u + 13u);
    EXPECT_EQ(readU16(append, 4), 8u + 14u);
    EXPECT_EQ(plain.substr(0, 4), "QNG1");
    EXPECT_EQ(append.substr(0, 4), "QNA2");
}

// The folder is built from dir.path(), so dir must stay declared before it: members are
// initialized in declaration order.
struct MountedGame {
    TempDir dir;
    GameFolder folder{dir.path()};
    ArchiveSet set;
    int mount() { return mountArchives(set, folder, ""); }
};

TEST(Archives, MountFailsOnlyWithoutTheFirstScriptArchive) {
    MountedGame g;
    EXPECT_EQ(g.mount(), 1);
    writeFile(g.dir / "qn_scr.qnd", "garbage"); // wrong magic still mounts
    EXPECT_EQ(g.mount(), 0);
    EXPECT_EQ(g.set.script[0].size(), 0u);
    EXPECT_FALSE(g.set.script[0].scrambled);
}

// Numbering differs by family. Append names carry the index itself, while the others leave out the
// number for index 0 and use index + 1 after that, so image index 9 is qn_gra10.
TEST(Archives, FileNamesOfTheFamilies) {
    EXPECT_EQ(appendArchiveName(3), "qn_apnd3.qnd");
    EXPECT_EQ(scriptArchiveName(0), "qn_scr.qnd");
    EXPECT_EQ(scriptArchiveName(1), "qn_scr2.qnd");
    EXPECT_EQ(scriptArchiveName(2), "qn_scr3.qnd");
    EXPECT_EQ(imageArchiveName(0), "qn_gra.qnd");
    EXPECT_EQ(imageArchiveName(9), "qn_gra10.qnd");
    EXPECT_EQ(kitPackName("qn_cv", 0), "qn_cv.qnd");
    EXPECT_EQ(kitPackName("qn_cv", 1), "qn_cv2.qnd");
}

TEST(Archives, AppendSlotWithWrongMagicIsPresentButEmpty) {
    MountedGame g;
    writeFile(g.dir / "qn_scr.qnd", archive(ArchiveFamily::Script, {}));
    // The upper-case file name also shows that archives are found whatever the case of their name
    // on disk.
    writeFile(g.dir / "QN_APND4.QND", "QNx1 not an append archive");
    ASSERT_EQ(g.mount(), 0);
    EXPECT_TRUE(g.set.append[4].present);
    EXPECT_EQ(g.set.append[4].size(), 0u);
    EXPECT_FALSE(g.set.append[5].present);
}

struct ImageCase {
    const char* name;
    bool exists;
};

TEST(Archives, ImageExistsRules) {
    MountedGame g;
    writeFile(g.dir / "qn_scr.qnd", archive(ArchiveFamily::Script, {}));
    writeFile(g.dir / "qn_apnd2.qnd",
              archive(ArchiveFamily::Append, {{"APIC", "p", EntryPicture}, {"AVOICE", "v", EntryVoice}}));
    writeFile(g.dir / "qn_gra3.qnd", archive(ArchiveFamily::Image, {{"BG01", "b"}}));
    writeFile(g.dir / "qn_pg2" / "Pack.png", "png");
    ASSERT_EQ(g.mount(), 0);
    // S001 counts as existing though no file holds it, but S0011 does not; a name starting with #
    // is accepted too. AVOICE is in the append archive but is a voice, not a picture. Pack is
    // found without its extension and in either case.
    const std::vector<ImageCase> cases = {
        {"", false},      {"S001", true},   {"s001", true},    {"S0011", false},
        {"#ANY", true},   {"#", true},      {"apic", true},    {"AVOICE", false},
        {"bg01", true},   {"BG02", false},  {"Pack", true},    {"PACK", true},
    };
    for (const auto& c : cases) EXPECT_EQ(imageExists(g.set, g.folder, c.name), c.exists) << c.name;
}

TEST(Archives, MusicSourceAndTracks) {
    MountedGame g;
    writeFile(g.dir / "qn_scr.qnd", archive(ArchiveFamily::Script, {}));
    writeFile(g.dir / "qn_bgm.qnd", archive(ArchiveFamily::Music, {{"M01", "aaaa"}, {"M12", "bb"}}));
    ASSERT_EQ(g.mount(), 0);
    EXPECT_EQ(g.set.musicSource, MusicSource::Archive);
    ASSERT_TRUE(findMusicTrack(g.set, 12).has_value());
    EXPECT_EQ(*findMusicTrack(g.set, 12), g.set.music.offsets[1]);
    // Track 2 is absent although the archive has a second entry: the number in the name decides,
    // not the position.
    EXPECT_FALSE(findMusicTrack(g.set, 2).has_value());
    // Both files present: music plays from separate Ogg files.
    writeFile(g.dir / "qn_ogm.qnd", "");
    ASSERT_EQ(g.mount(), 0);
    EXPECT_EQ(g.set.musicSource, MusicSource::OggFiles);
}

// Slot 9 is found although slots 1 to 8 have no folder, so a gap does not end the search. The
// effect and picture prefixes are filled in even though their folders do not exist here.
TEST(Archives, KitPacksAreFoldersWithPrefixes) {
    MountedGame g;
    writeFile(g.dir / "qn_scr.qnd", archive(ArchiveFamily::Script, {}));
    writeFile(g.dir / "qn_cv" / "A.ogg", "");
    writeFile(g.dir / "qn_cv10" / "B.ogg", "");
    ASSERT_EQ(g.mount(), 0);
    EXPECT_TRUE(g.set.voice[0].present);
    EXPECT_FALSE(g.set.voice[1].present);
    EXPECT_TRUE(g.set.voice[9].present);
    EXPECT_EQ(g.set.voice[0].prefix, "qn_cv\\");
    EXPECT_EQ(g.set.voice[9].prefix, "qn_cv10\\");
    EXPECT_EQ(g.set.effect[2].prefix, "qn_se3\\");
    EXPECT_EQ(g.set.picture[1].prefix, "qn_pg2\\");
}

TEST(Archives, MovieTableFromTheOpticalDriveFolderOnlyWhenMissingHere) {
    MountedGame g;
    TempDir disc;
    writeFile(g.dir / "qn_scr.qnd", archive(ArchiveFamily::Script, {}));
    writeFile(disc / "qn_anim.qnd", archive(ArchiveFamily::Movie, {{"OP", "mpeg"}}));
    ASSERT_EQ(mountArchives(g.set, g.folder, disc.path().string()), 0);
    EXPECT_EQ(g.set.movie.find("OP"), 0);
    EXPECT_EQ(g.set.movie.file, disc / "qn_anim.qnd");
    // Once the game folder has its own movie archive, it replaces the disc's table instead of
    // being merged with it, so OP is gone after the second mount.
    writeFile(g.dir / "qn_anim.qnd", archive(ArchiveFamily::Movie, {{"ED", "mpeg"}}));
    ASSERT_EQ(mountArchives(g.set, g.folder, disc.path().string()), 0);
    EXPECT_EQ(g.set.movie.find("OP"), -1);
    EXPECT_EQ(g.set.movie.find("ED"), 0);
}

} // namespace
} // namespace qarn
