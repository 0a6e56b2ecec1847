/*
 * Tests how paths written in the game's own style become real files on disk. A path is split into
 * components, which are then looked up without regard to ASCII case and with Shift-JIS names
 * converted. A path that climbs with ".." is expected to fail in the splitter, in find() and in
 * pathForWrite() alike. The later tests cover bounded reads, plain file names, a temporary folder
 * and the choice of save folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/game_folder.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::sjis;
using test::TempDir;
using test::writeFile;

TEST(GameFolder, RefusedDataPaths) {
    // The explicit length 3 keeps the NUL inside the string, which would otherwise end after "a".
    const std::vector<std::string> refused = {
        "", "\\abs", "/abs", "..", "a\\..\\b", "../x", "C:\\x", "C:x", "a\\b:c",
        std::string("a\0b", 3), "\\", ".",
    };
    for (const auto& p : refused) EXPECT_FALSE(GameFolder::splitDataPath(p)) << p;
}

TEST(GameFolder, SplitsOnSeparatorsButNotOnTrailBytes) {
    // "ソ" is 0x83 0x5C: its trail byte is a backslash.
    std::string so = sjis("ソ");
    auto parts = GameFolder::splitDataPath("qn_cv\\" + so + "\\.\\x/y\\\\z");
    ASSERT_TRUE(parts);
    // The lone "." and the empty component between the doubled backslashes vanish, while the 0x5C
    // inside so does not split it.
    EXPECT_EQ(*parts, (std::vector<std::string>{"qn_cv", so, "x", "y", "z"}));
}

TEST(GameFolder, MatchesComponentsIgnoringAsciiCase) {
    TempDir d;
    writeFile(d / "QN_CV" / "Voice01.OGG", "v");
    // On disk this name is UTF-8; the lookup below asks for it in Shift-JIS.
    writeFile(d / "表示" / "ファイル.txt", "sjis name");
    GameFolder g(d.path());
    EXPECT_EQ(g.find("qn_cv\\voice01.ogg"), d / "QN_CV" / "Voice01.OGG");
    EXPECT_TRUE(g.isFile("Qn_Cv/VOICE01.ogg"));
    EXPECT_TRUE(g.isFolder("qn_cv"));
    EXPECT_FALSE(g.isFile("qn_cv"));
    EXPECT_EQ(g.readFile(sjis("表示\\ファイル.TXT")), "sjis name");
    EXPECT_FALSE(g.find("qn_cv\\missing.ogg"));
    // The file exists at the end of this path, but ".." fails it regardless.
    EXPECT_FALSE(g.find("qn_cv\\..\\qn_cv\\voice01.ogg"));
}

TEST(GameFolder, RawShiftJisNamesAreFoundToo) {
    TempDir d;
    std::string raw = sjis("データ");
    writeFile(d.path() / raw, "raw");
    GameFolder g(d.path());
    EXPECT_EQ(g.readFile(raw), "raw");
}

TEST(GameFolder, PathForWriteKeepsAnExistingNameOrUsesUtf8) {
    TempDir d;
    writeFile(d / "LOG.TXT", "");
    GameFolder g(d.path());
    EXPECT_EQ(g.pathForWrite("log.txt"), d / "LOG.TXT");
    EXPECT_EQ(g.pathForWrite(sjis("起動ログ.txt")), d / "起動ログ.txt");
    // A missing parent folder gives no path.
    EXPECT_FALSE(g.pathForWrite("nofolder\\x.txt"));
    EXPECT_FALSE(g.pathForWrite("..\\x.txt"));
}

TEST(GameFolder, ReadAtIsBoundedByTheFile) {
    TempDir d;
    writeFile(d / "f.bin", "0123456789");
    GameFolder g(d.path());
    // Ten bytes from offset 8 leave two, however many are asked for.
    EXPECT_EQ(g.readAt("f.bin", 8, 100), "89");
    EXPECT_EQ(g.readAt("f.bin", 50, 4), "");
}

TEST(GameFolder, PlainFileNames) {
    struct Case {
        std::string in, out;
    } cases[] = {{"voice01", "voice01"}, {"..", "_"}, {"", "_"}, {"a/b\\c:d", "a_b_c_d"},
                 {sjis("ソ"), "ソ"}, {std::string("x\ny"), "x_y"}};
    for (const auto& c : cases) EXPECT_EQ(plainFileName(c.in), c.out) << c.in;
}

TEST(GameFolder, PrivateTemporaryFolderIsOwnerOnly) {
    auto t = makePrivateTempFolder();
    ASSERT_TRUE(t);
    struct stat st {};
    ASSERT_EQ(stat(t->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    writeFile(*t / "a.ogg", "x");
    removePrivateTempFolder(*t);
    EXPECT_FALSE(std::filesystem::exists(*t));
}

TEST(GameFolder, SaveFolderMovesWhenTheGameFolderIsReadOnly) {
    TempDir game, data;
    writeFile(game / "SAVE" / "save00.sav", "");
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    GameFolder g(game.path());
    EXPECT_EQ(chooseSaveFolder(g, "GAME", true), game / "SAVE");
    // The slash becomes an underscore, so the name stays one component below the data folder.
    EXPECT_EQ(chooseSaveFolder(g, "../GAME", false), data.path() / "qarn" / ".._GAME" / "save");
}

} // namespace
} // namespace qarn
