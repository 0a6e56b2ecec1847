// qnd on hostile or careless input: archives whose tables lie, names with
// control characters, a wrong script key, files that are not pictures.
#include <gtest/gtest.h>

#include <filesystem>

#include "resources/picture_codec.h"
#include "support/game_fixture.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

test::ProcessResult qnd(const std::vector<std::string>& args) { return test::runProcess(QND_BIN, args); }

struct Record {
    std::string name;
    int32_t size, offset;
};

// An image-archive table by hand: header, records of 32 bytes; `count`
// may claim more records than are given.
std::string imageTable(const std::vector<Record>& records, uint16_t count) {
    std::string out = "QN01";
    out += std::string(12, '\0');
    writeU16(out, 4, 32);
    writeU16(out, 6, count);
    for (const Record& r : records) {
        std::string rec(32, '\0');
        std::copy(r.name.begin(), r.name.end(), rec.begin());
        writeU32(rec, 24, static_cast<uint32_t>(r.size));
        writeU32(rec, 28, static_cast<uint32_t>(r.offset));
        out += rec;
    }
    return out;
}

// A 24-bit BMP of two pixels (blue, then red).
std::string tinyBmp() {
    std::string b(54, '\0');
    b[0] = 'B', b[1] = 'M';
    writeU32(b, 2, 62);
    writeU32(b, 10, 54);
    writeU32(b, 14, 40);
    writeU32(b, 18, 2);
    writeU32(b, 22, 1);
    writeU16(b, 26, 1);
    writeU16(b, 28, 24);
    writeU32(b, 34, 8);
    return b + std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00", 8);
}

struct LsCase {
    const char* file;
    std::string bytes;
    int exitCode;
    const char* err;                  // a part of standard error ("" none)
    std::vector<const char*> listed;  // names expected in the listing
};

class QndLs : public ::testing::TestWithParam<LsCase> {};

TEST_P(QndLs, ListsWhatTheFileHolds) {
    const LsCase& c = GetParam();
    TempDir dir;
    test::writeFile(dir / c.file, c.bytes);
    auto r = qnd({"ls", (dir / c.file).string()});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (*c.err) EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    else EXPECT_EQ(r.err, "");
    for (const char* name : c.listed) EXPECT_NE(r.out.find(name), std::string::npos) << name << "\n" << r.out;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << "no control character reaches the terminal";
}

// Two records whole, a table that claims five, and data right after them.
std::string claimsFive() {
    std::string t = imageTable({{"A", 4, 80}, {"B", 4, 84}}, 5);
    return t + "datadata";
}

INSTANTIATE_TEST_SUITE_P(Table, QndLs, ::testing::Values(
    LsCase{"pics.qnd", claimsFive(), 0, "3 entries past the end of the file", {"A ", "B "}},
    LsCase{"pics.qnd", imageTable({{"A", 4, 48}, {"LATE", 100, 52}}, 2) + "data", 0,
           "1 entries past the end of the file", {"A "}},
    LsCase{"pics.qnd", imageTable({{"A", 4, 48}}, 1) + "data", 0, "", {"A "}},
    LsCase{"qn_scr.qnd", imageTable({{"A", 4, 48}}, 1) + "data", 1, "no QNE0 magic", {}},
    LsCase{"qn_gra.qnd", "not an archive at all", 1, "no QN?1 magic", {}},
    LsCase{"qn_bgm.qnd", imageTable({{"M01", 4, 48}}, 1) + "data", 0, "", {"M01"}},
    LsCase{"pics.qnd", imageTable({{"\x1B[2J", 4, 48}}, 1) + "data", 0, "", {"\\x1B[2J"}}));

// A 2000 MB archive (sparse) with five entries is listed and an entry
// taken out within a small memory limit: only the table and the entry are
// read.
TEST(QndLsLarge, ReadsOnlyTheTableAndTheEntry) {
    TempDir dir;
    const uint64_t total = 2000ull << 20;
    std::vector<Record> records;
    for (int i = 0; i < 4; ++i) records.push_back({"E" + std::to_string(i), 4, 176 + 4 * i});
    records.push_back({"BIG", int32_t(total - 192), 192});
    std::string bytes = imageTable(records, 5) + "e0e0e1e1e2e2e3e3";
    fs::path file = dir / "big.qnd";
    test::writeFile(file, bytes);
    fs::resize_file(file, total);
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit; // the sanitizer reserves more address space than any limit allows
#else
    const std::string limit = "ulimit -v 400000; ";
#endif
    auto ls = test::runProcess("/bin/sh", {"-c", limit + "exec \"$0\" ls \"$1\"", QND_BIN, file.string()});
    EXPECT_EQ(ls.exitCode, 0) << ls.err;
    EXPECT_NE(ls.out.find("BIG"), std::string::npos) << ls.out;
    EXPECT_NE(ls.out.find("E3"), std::string::npos) << ls.out;
    auto ex = test::runProcess("/bin/sh", {"-c", limit + "exec \"$0\" extract \"$1\" e2 \"$2\"", QND_BIN,
                                           file.string(), (dir / "e2").string()});
    EXPECT_EQ(ex.exitCode, 0) << ex.err;
    EXPECT_EQ(test::readFile(dir / "e2"), "e2e2");
}

TEST(QndExtract, AWrongScriptKeyIsSaidAndWritesNothing) {
    TempDir dir;
    test::writeFile(dir / "_start.CMP", test::tinyStartScript());
    ASSERT_EQ(qnd({"pack", "script", (dir / "qn_scr.qnd").string(), "--script-key", "OTHER-KEY",
                   (dir / "_start.CMP").string()}).exitCode, 0);
    auto wrong = qnd({"extract", (dir / "qn_scr.qnd").string(), "_start", (dir / "out").string()});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.err.find("wrong script key"), std::string::npos) << wrong.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
    auto right = qnd({"extract", "--script-key", "OTHER-KEY", (dir / "qn_scr.qnd").string(), "_start",
                      (dir / "out").string()});
    EXPECT_EQ(right.exitCode, 0) << right.err;
    EXPECT_EQ(test::readFile(dir / "out"), test::tinyStartScript());
}

TEST(QndExtract, ANameWithControlCharactersIsShownEscaped) {
    TempDir dir;
    test::writeFile(dir / "a.qnd", imageTable({{"A", 4, 48}}, 1) + "data");
    auto r = qnd({"extract", (dir / "a.qnd").string(), "\x1B]0;owned\x07", (dir / "out").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("\\x1B]0;owned\\x07"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
}

TEST(QndPack, EveryPictureFormatIsEncodedAndOtherFilesRefused) {
    TempDir dir;
    test::writeFile(dir / "blue.bmp", tinyBmp());
    test::writeFile(dir / "notes.txt", "not a picture");
    fs::path gra = dir / "qn_gra.qnd";
    ASSERT_EQ(qnd({"pack", "image", gra.string(), (dir / "blue.bmp").string()}).exitCode, 0);
    ASSERT_EQ(qnd({"extract", gra.string(), "blue", (dir / "blue.pic").string()}).exitCode, 0);
    std::string pic = test::readFile(dir / "blue.pic");
    auto raw = decodePictureBytes(std::span(reinterpret_cast<const uint8_t*>(pic.data()), pic.size()));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->width, 2);
    EXPECT_EQ(raw->bytes, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    // A picture entry of an append archive too; a text file is refused.
    for (const char* kind : {"image", "append"}) {
        auto r = qnd({"pack", kind, (dir / "x.qnd").string(), (dir / "notes.txt").string()});
        EXPECT_EQ(r.exitCode, 1) << kind;
        EXPECT_NE(r.err.find("notes.txt: not a picture"), std::string::npos) << r.err;
    }
}

TEST(QndPack, TwoFilesOfOneEntryNameAreRefusedWithBothNames) {
    TempDir dir;
    test::writeFile(dir / "a" / "Room.bmp", tinyBmp());
    test::writeFile(dir / "b" / "ROOM.bmp", tinyBmp());
    auto r = qnd({"pack", "image", (dir / "x.qnd").string(), (dir / "a" / "Room.bmp").string(),
                  (dir / "b" / "ROOM.bmp").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("a/Room.bmp and "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("b/ROOM.bmp give the same entry name ROOM"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.qnd"));
    // In an append archive a script and a picture of one name are both found.
    test::writeFile(dir / "ROOM.CMP", test::tinyStartScript());
    EXPECT_EQ(qnd({"pack", "append", (dir / "y.qnd").string(), (dir / "a" / "Room.bmp").string(),
                   (dir / "ROOM.CMP").string()}).exitCode, 0);
}

} // namespace
} // namespace qarn
