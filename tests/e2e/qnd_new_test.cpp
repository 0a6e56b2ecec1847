// qnd new makes a game source folder that qnd build turns into a game the
// engine plays to its title; qnd build's progress and summary.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;

// The folder name with its space is deliberate: it must come out whole as game_name in config.txt,
// and it makes any unquoted path in a shell command fail.
struct QndNew : ::testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "My Game", game = home / "built";
    test::ProcessResult qnd(const std::vector<std::string>& args) { return test::runProcess(QND_BIN, args); }
};

TEST_F(QndNew, NewThenBuildThenPlayReachesTheTitle) {
    auto made = qnd({"new", src.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    for (const char* f : {"config.txt", "README.txt", "scripts/_start.S", "scripts/stitle.S", "pictures/title.png",
                          "pictures/sys_tw.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(src / f)) << f;
    EXPECT_NE(readFile(src / "config.txt").find("game_name = \"My Game\""), std::string::npos);
    // Built as Shift-JIS and as UTF-8 sources alike.
    for (std::vector<std::string> build : {std::vector<std::string>{"build"}, {"build", "--utf8"}}) {
        // The options come first, then source and output folder. Both passes use the same output
        // folder, so the second also checks that a build over an existing game succeeds and
        // reports the same counts.
        build.push_back(src.string());
        build.push_back(game.string());
        auto built = qnd(build);
        ASSERT_EQ(built.exitCode, 0) << built.err;
        EXPECT_EQ(built.err, ""); // no terminal: no progress line
        // The whole line is compared, so adding a script or picture to what qnd new writes means
        // changing these counts too.
        EXPECT_EQ(built.out, "qnd build: " + game.string() +
                                 ": 3 scripts compiled, 4 pictures packed, 2 archives, 0 kit packs\n");
        // Both passes dump to this path, so the exit code is asserted before the file is read. The
        // title has to be reached within the 60 frames.
        const auto dump = home / "state.json";
        auto run = test::runProcess(QARN_BIN, {"--headless", "--dev", "--frames", "60", "--dump-state", dump.string(),
                                               game.string()},
                                    env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string json = readFile(dump);
        EXPECT_NE(json.find("\"script\": \"STITLE\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"name\": \"TITLE\""), std::string::npos) << json;
        EXPECT_NE(json.find("\"scriptErrors\": 0"), std::string::npos) << json;
        EXPECT_NE(json.find("\"G67\": 200"), std::string::npos) << "the window shows: " << json;
    }
}

TEST_F(QndNew, RefusesAFolderThatIsThere) {
    test::writeFile(src / "mine.txt", "keep");
    auto r = qnd({"new", src.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is there already and not an empty folder"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(src / "mine.txt"), "keep");
    // No config.txt means the refusal came before the new files were written, not halfway through.
    EXPECT_FALSE(std::filesystem::exists(src / "config.txt"));
    // A missing argument gives 2, apart from the 1 of a refused folder.
    EXPECT_EQ(qnd({"new"}).exitCode, 2);
}

TEST_F(QndNew, BuildShowsProgressOnATerminalAndNamesFileAndLineOfErrors) {
    ASSERT_EQ(qnd({"new", src.string()}).exitCode, 0);
    // util-linux script(1) gives the build a terminal.
    const std::string command = std::string("'") + QND_BIN + "' build '" + src.string() + "' '" + game.string() + "'";
    // With -e the exit code is that of the build, not of script itself. The terminal merges the
    // build's two output streams, so progress and summary are both looked for in out.
    auto onTerminal = test::runProcess("/usr/bin/script", {"-qec", command, "/dev/null"});
    ASSERT_EQ(onTerminal.exitCode, 0) << onTerminal.err << onTerminal.out;
    // Carriage return and erase-to-end-of-line let each progress text replace the one before.
    EXPECT_NE(onTerminal.out.find("\r\033[Kqnd build: compiling 3 scripts"), std::string::npos) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("packing qn_gra.qnd (4 files)"), std::string::npos) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("3 scripts compiled, 4 pictures packed"), std::string::npos) << onTerminal.out;

    // The first line is valid and the unknown command stands on the second, hence STORY(2) below.
    test::writeFile(src / "scripts" / "story.S", "!V1 = 1\n@NOSUCH 3\n");
    auto broken = qnd({"build", src.string(), game.string()});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("STORY(2):(COMPILE) "), std::string::npos) << broken.err;
    EXPECT_NE(broken.out.find("the compiler reported errors"), std::string::npos) << broken.out;
}

} // namespace
} // namespace qarn
