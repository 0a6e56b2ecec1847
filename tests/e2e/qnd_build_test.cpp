// qnd build: what it takes from the source folder, how it replaces the
// game folder, and a game whose append archive overrides a script.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/game_fixture.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

// Builds a minimal game from a temporary source folder, often several times into the same game
// folder, and checks what that folder then holds or what the engine makes of it. A test edits the
// source between calls of build() and reads the exit code, the error text, the archive bytes or
// the state after a short run. The scripts differ in the number they give V1, which shows which of
// them ran.
class QndBuild : public ::testing::Test {
protected:
    TempDir home, src, out;
    // Lies one level below the temporary folder, so a test can see whatever a build leaves beside
    // it. It is initialised from out and must stay declared after it.
    fs::path game = out / "game";

    void SetUp() override {
        writeFile(src / "config.txt", "game_name = \"E2E\"\ngame_title = \"E2E Game\"\nsize_code = 0\n");
        writeFile(src / "scripts" / "_start.S", "!V1 = 1\n");
    }
    // Returns the result without checking it, because some tests expect the build to fail.
    test::ProcessResult build() { return test::runProcess(QND_BIN, {"build", src.path().string(), game.string()}); }
    // Points the settings, data, cache and temporary folders into the test's own home, so that a
    // run does not mix with the user's files.
    std::map<std::string, std::string> env() const {
        return {{"XDG_RUNTIME_DIR", home.path().string()},
                {"XDG_CONFIG_HOME", (home / "config").string()},
                {"XDG_DATA_HOME", (home / "data").string()},
                {"XDG_CACHE_HOME", (home / "cache").string()},
                {"TMPDIR", home.path().string()}};
    }
    std::string dumpAfterRun() {
        auto r = test::runProcess(QARN_BIN, {"--headless", "--frames", "5", "--settings", (home / "s.reg").string(),
                                             "--dump-state", (home / "dump.json").string(), game.string()},
                                  env());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return test::readFile(home / "dump.json");
    }
};

TEST_F(QndBuild, TheAppendArchiveIsTheOneTheEngineReadsAndItsScriptWins) {
    writeFile(src / "append" / "_start.S", "!V1 = 2\n");
    auto r = build();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(game / "qn_apnd1.qnd"));
    EXPECT_FALSE(fs::exists(game / "qn_apnd.qnd"));
    std::string dump = dumpAfterRun();
    // The 2 comes from the append folder's _start.S; the script archive's file of the same name
    // would have left 1.
    EXPECT_NE(dump.find("\"V1\": 2"), std::string::npos) << dump;
    // Without the append folder the script archive's script runs.
    fs::remove_all(src / "append");
    ASSERT_EQ(build().exitCode, 0);
    EXPECT_FALSE(fs::exists(game / "qn_apnd1.qnd")) << "an archive the build no longer makes is not kept";
    dump = dumpAfterRun();
    EXPECT_NE(dump.find("\"V1\": 1"), std::string::npos) << dump;
}

TEST_F(QndBuild, TheCharacterViewersTalkFileIsCopiedAndOtherLooseFilesAreNot) {
    const std::string talk = "\x83\x41\x83\x4a\x83\x8a\n\x82\xa0\n"; // Shift-JIS, as the viewer reads it
    // The file's name is UTF-8 but its text is not, so the byte comparison below also shows that
    // the copy converts nothing.
    writeFile(src / "メッセージ.txt", talk);
    writeFile(src / "notes.txt", "for the makers only\n");
    auto r = build();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::readFile(game / "メッセージ.txt"), talk);
    EXPECT_FALSE(fs::exists(game / "notes.txt"));
}

TEST_F(QndBuild, LinksLeavingTheSourceAreRefusedAndNamed) {
    // This first build makes the game folder that the refused build must leave alone.
    ASSERT_EQ(build().exitCode, 0);
    const std::string before = test::readFile(game / "qn_scr.qnd");
    writeFile(out / "secret.txt", "private");
    fs::create_directories(src / "qn_se");
    fs::create_symlink(out / "secret.txt", src / "qn_se" / "leak.ogg");
    fs::create_symlink("../scripts/_start.S", src / "qn_se" / "inside.ogg"); // stays inside: fine
    // With the script changed, a build that went through would alter qn_scr.qnd; without this
    // edit, equal bytes would prove nothing.
    writeFile(src / "scripts" / "_start.S", "!V1 = 3\n");
    auto r = build();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("qn_se/leak.ogg -> " + (out / "secret.txt").string()), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("inside.ogg"), std::string::npos) << r.err;
    EXPECT_EQ(test::readFile(game / "qn_scr.qnd"), before) << "the old game folder is left as it was";
    EXPECT_FALSE(fs::exists(game / "qn_se"));
}

TEST_F(QndBuild, AFailedBuildLeavesTheOldFolderAndASuccessfulOneKeepsItsOtherFiles) {
    ASSERT_EQ(build().exitCode, 0);
    writeFile(game / "save" / "save01.sav", "a saved game");
    const std::string before = test::readFile(game / "qn_scr.qnd");
    writeFile(src / "scripts" / "_start.S", "!V1 = 3\n");
    // A valid PNG signature followed by text: the file starts like a picture and fails when it is
    // decoded.
    writeFile(src / "pictures" / "broken.png", "\x89PNG\r\n\x1A\n not really");
    auto failed = build();
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(test::readFile(game / "qn_scr.qnd"), before);
    EXPECT_FALSE(fs::exists(game / "qn_gra.qnd"));
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(out.path())) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"game"}) << "no half-built folder stays behind";

    // With the picture gone, the script edit made before the failed build is still waiting, so
    // this build must change the archive and give V1 the value 3.
    fs::remove(src / "pictures" / "broken.png");
    ASSERT_EQ(build().exitCode, 0);
    EXPECT_NE(test::readFile(game / "qn_scr.qnd"), before);
    // The build did not make the saved game and must carry it over, unlike an archive of its own
    // that it no longer makes.
    EXPECT_EQ(test::readFile(game / "save" / "save01.sav"), "a saved game");
    EXPECT_NE(dumpAfterRun().find("\"V1\": 3"), std::string::npos);
}

} // namespace
} // namespace qarn
