// End-to-end: a game folder made with qnd, started by the real engine in
// headless mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "shell/exit_status.h"
#include "support/game_fixture.h"

namespace qarn {
namespace {

using test::TempDir;
using test::writeFile;

// Builds game folders, mostly with the qnd tool, starts the engine on them through the shell and
// checks the exit status, standard error and the files left behind. Commands go through sh, which
// points the XDG folders and TMPDIR into a temporary home and captures both output streams in the
// work folder. The make helpers fill the game folder piece by piece, so a test gets the failure it
// wants by leaving a piece out. The log switch has to be written before the engine starts, since
// startupLog reads what that run put in the game folder.
struct Outcome {
    int exitCode;
    std::string out, err;
};

// Single quotes keep the shell from splitting or expanding a path. The path must hold no single
// quote itself, as that would end the quoting.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

class GameFolderE2E : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so these three are made anew too.
    TempDir home, game, work;

    // The variables are set by env in front of the command, so the test process keeps its own
    // environment. Each call redirects to the same two files; the Outcome holds the text read back
    // before a later call replaces it.
    Outcome sh(const std::string& command) {
        std::string env = "env XDG_CONFIG_HOME=" + q(home / "config") + " XDG_DATA_HOME=" + q(home / "data") +
                          " XDG_CACHE_HOME=" + q(home / "cache") + " XDG_RUNTIME_DIR=" + q(home.path()) +
                          " TMPDIR=" + q(home.path()) + " ";
        std::string full = env + command + " >" + q(work / "out") + " 2>" + q(work / "err");
        int status = std::system(full.c_str());
        // std::system gives a wait status, not an exit code: on Linux an exit with 3 arrives as
        // 768, and WEXITSTATUS takes the 3 out. If the shell did not exit normally, or could not
        // be started, the result is -1.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::readFile(work / "out"),
                test::readFile(work / "err")};
    }
    Outcome qnd(const std::string& args) { return sh(std::string(QND_BIN) + " " + args); }
    // The game folder comes last and extra goes in before it, so extra can hold further options.
    // Three frames make a run that gets as far as the game end by itself.
    Outcome qarn(const std::string& extra = "") {
        return sh(std::string(QARN_BIN) + " --headless --frames 3 --settings " + q(home / "settings.reg") + " " +
                  extra + " " + q(game.path()));
    }
    // ASSERT needs a function returning void, and a failure here leaves this helper, not the test
    // that called it.
    void makeConfig() {
        writeFile(work / "config.txt", "game_name = \"E2E\"\ngame_title = \"E2E Game\"\nsize_code = 0\n");
        ASSERT_EQ(qnd("config " + q(work / "config.txt") + " " + q(game / "_CONFIG.QND")).exitCode, 0);
    }
    void makeScripts(bool withStart) {
        writeFile(work / "_start.CMP", test::tinyStartScript());
        writeFile(work / "other.CMP", test::tinyStartScript());
        std::string files = q(work / "other.CMP");
        // Without this file the archive is still well formed and holds one script, so the engine
        // gets past opening it and fails at the start script.
        if (withStart) files += " " + q(work / "_start.CMP");
        ASSERT_EQ(qnd("pack script " + q(game / "qn_scr.qnd") + " " + files).exitCode, 0);
    }
    void logSwitchOn() {
        writeFile(home / "settings.reg",
                  "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\QARN]\n"
                  "\"QN_LOG_INIT\"=dword:00000001\n");
    }
    // Splits the log at CRLF and converts each line to UTF-8 for comparing with the literals. The
    // file is read again on each call.
    std::vector<std::string> startupLog() {
        std::string bytes = test::readFile(game / "起動ログ.txt");
        std::vector<std::string> lines;
        for (size_t pos = 0; pos < bytes.size();) {
            size_t e = bytes.find("\r\n", pos);
            // A last piece with no CRLF is dropped: "ab\r\nc" gives just "ab".
            if (e == std::string::npos) break;
            lines.push_back(toUtf8(bytes.substr(pos, e - pos)));
            pos = e + 2;
        }
        return lines;
    }
};

TEST_F(GameFolderE2E, StartsAndLogsEveryLabel) {
    makeConfig();
    makeScripts(true);
    logSwitchOn();
    Outcome r = qarn("--dump-state " + q(work / "state.json"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> log = startupLog();
    // This has to stop the test, because front and back of an empty vector are undefined.
    ASSERT_FALSE(log.empty()) << r.err;
    EXPECT_EQ(log.front(), "初期化開始");
    EXPECT_EQ(log.back(), "初期化完了");
    // 18 labels (sound starts: no failure label).
    EXPECT_EQ(log.size(), 18u);
    EXPECT_EQ(r.err.find("起動に必要なファイル"), std::string::npos) << r.err;
}

// Both cases end with the same message and status, so the last label in the log tells them apart:
// it shows how far start-up came before it gave up.
TEST_F(GameFolderE2E, MissingScriptArchiveOrStartScriptEndsWithTheMessage) {
    struct Case {
        bool archive, start;
        const char* last;
    } cases[] = {{false, false, "FAT読み込み開始"}, {true, false, "初期スクリプト"}};
    for (const auto& c : cases) {
        // Both rounds share one game folder, so an archive must not carry over into a round that
        // is meant to lack it. remove_all accepts a path that does not exist.
        std::filesystem::remove_all(game.path() / "qn_scr.qnd");
        makeConfig();
        if (c.archive) makeScripts(c.start);
        logSwitchOn();
        Outcome r = qarn();
        EXPECT_EQ(r.exitCode, ExitMissingFiles);
        EXPECT_NE(r.err.find("qarn: 起動に必要なファイルがみつかりません。"), std::string::npos) << r.err;
        // A start script that is absent must not be reported as a key problem.
        EXPECT_EQ(r.err.find("wrong script key"), std::string::npos) << r.err;
        ASSERT_FALSE(startupLog().empty());
        EXPECT_EQ(startupLog().back(), c.last);
    }
}

// With an archive but no _CONFIG.QND the engine takes the folder as holding no game: status 0, no
// message and no log.
TEST_F(GameFolderE2E, MissingConfigurationEndsSilently) {
    makeScripts(true);
    Outcome r = qarn();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(game / "起動ログ.txt"));
}

// Goes from binary to text, back to binary and to text again. The two dumps are compared with each
// other and not with config.txt, which sets just three keys.
TEST_F(GameFolderE2E, ConfigDumpOfAWrittenFileGivesTheSameText) {
    makeConfig();
    Outcome dump = qnd("config --dump " + q(game / "_CONFIG.QND"));
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    writeFile(work / "dumped.txt", dump.out);
    ASSERT_EQ(qnd("config " + q(work / "dumped.txt") + " " + q(work / "again.qnd")).exitCode, 0);
    Outcome again = qnd("config --dump " + q(work / "again.qnd"));
    EXPECT_EQ(again.out, dump.out);
    EXPECT_NE(dump.out.find("game_title = \"E2E Game\""), std::string::npos);
}

TEST_F(GameFolderE2E, PackListAndExtractAScript) {
    makeScripts(true);
    Outcome ls = qnd("ls " + q(game / "qn_scr.qnd"));
    ASSERT_EQ(ls.exitCode, 0) << ls.err;
    // The file was packed as _start.CMP: the listing shows the name in capitals, while extract
    // below finds it by the lower-case name.
    EXPECT_NE(ls.out.find("_START"), std::string::npos);
    EXPECT_NE(ls.out.find("OTHER"), std::string::npos);
    ASSERT_EQ(qnd("extract " + q(game / "qn_scr.qnd") + " _start " + q(work / "x.CMP")).exitCode, 0);
    EXPECT_EQ(test::readFile(work / "x.CMP"), test::tinyStartScript());
    // A name that is not in the archive has to give a failing status.
    EXPECT_NE(qnd("extract " + q(game / "qn_scr.qnd") + " nothere " + q(work / "y.CMP")).exitCode, 0);
}

TEST_F(GameFolderE2E, FontSizesAreHeldToWhatTheMessageWindowCanUse) {
    // The tool refuses a base size past the largest, and says why.
    writeFile(work / "big.txt", "game_name = \"E2E\"\nbase_font_size = 255\n");
    Outcome refused = qnd("config " + q(work / "big.txt") + " " + q(work / "big.qnd"));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("line 2: base_font_size: 255 is larger than 48, the largest font size"),
              std::string::npos)
        << refused.err;
    // A refused configuration must leave no output file that could pass for a good one.
    EXPECT_FALSE(std::filesystem::exists(work / "big.qnd"));
    // The engine given such a file clamps the base size to 48: with FONT_ADJ
    // -40 the glyph cells are those of 8 pixels (20 x 30), not of 200.
    std::string config = test::configBytes("E2E", "E2E Game");
    // Byte 518 holds the base font size. Setting it by hand gets a value into the file that the
    // tool would have refused.
    config[518] = char(255);
    writeFile(game / "_CONFIG.QND", config);
    makeScripts(true);
    // The key path is made of the name and title given to configBytes above. ffffffd8 is -40 as a
    // signed 32-bit number, and 48 - 40 gives the 8 pixels.
    writeFile(home / "settings.reg", "Windows Registry Editor Version 5.00\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\E2E\\E2E Game]\n"
                                     "\"FONT_ADJ\"=dword:ffffffd8\n");
    ASSERT_EQ(qarn().exitCode, 0);
    const auto fontset = game / "_FONTSET.QND";
    ASSERT_TRUE(std::filesystem::exists(fontset));
    // With cells of 20 x 30 this comes to 128 + 29,721,600 = 29,721,728 bytes, so a different cell
    // size shows in the file size.
    EXPECT_EQ(std::filesystem::file_size(fontset), 128u + 2u * 20 * 30 * 24768);
    // Starts as zeros, so a read that fails cannot match by chance.
    char cells[2] = {};
    std::ifstream(fontset, std::ios::binary).read(cells, 2);
    // The file begins with the cell width and height: 0x14 is 20 and 0x1e is 30.
    EXPECT_EQ(std::string(cells, 2), std::string("\x14\x1e"));
}

} // namespace
} // namespace qarn
