// cmake --install to a temporary prefix: the programs, both manual pages
// (rendered by man and naming every option and subcommand), the desktop
// entry (valid for desktop-file-validate) with its icons, and the demo game,
// which the installed qarn plays when it finds no game.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "platform/graphics/image_files.h"
#include "shell/command_line.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

namespace fs = std::filesystem;
using test::readFile;

// Runs cmake --install into a prefix inside the temporary home before every test, then examines
// the result as a user would find it. One test checks files and icons, one compares the help texts
// with the rendered manual pages, and one starts the installed engine without a game. manPage and
// optionsIn work as a pair: one gives the page as plain text, the other the option names to look
// for in it. The programs under test here are the installed ones, so paths they work out from
// their own place lead into the prefix.
struct Install : ::testing::Test, test::HeadlessHome {
    // The base classes are built before this member, so home is ready to be used here.
    fs::path prefix = home / "prefix";
    void SetUp() override {
        auto r = test::runProcess(QARN_CMAKE, {"--install", QARN_BINARY_DIR, "--prefix", prefix.string()});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with
        // half an installation.
        ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    }
    // The page as man renders it, without its formatting.
    std::string manPage(const char* name, std::string* warnings) {
        const fs::path page = prefix / "share/man/man1" / name;
        // The page path is passed as $0, so it needs no quoting inside the script. The wide
        // MANWIDTH leaves room for long lines, so that names are not broken up, and col -b removes
        // the overstriking. The exit status is that of col, the last in the pipe; complaints from
        // man arrive on standard error, which the caller gets as warnings.
        auto r = test::runProcess("/bin/sh", {"-c", "LANG=C MANWIDTH=250 man --warnings -l \"$0\" | col -b",
                                              page.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        *warnings = r.err;
        return r.out;
    }
    // The words of a text starting with "--", "[" and "|" trimmed away.
    static std::vector<std::string> optionsIn(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream words(text);
        std::string w;
        while (words >> w) {
            size_t at = w.find("--");
            if (at == std::string::npos) continue;
            // Drops what stands before the dashes; the loop below then trims the end. "[--frames,"
            // becomes "--frames".
            w = w.substr(at);
            while (!w.empty() && (w.back() == ']' || w.back() == '|' || w.back() == ',')) w.pop_back();
            out.push_back(w);
        }
        return out;
    }
};

TEST_F(Install, PutsEveryFileInItsPlace) {
    for (const char* program : {"bin/qarn", "bin/qnd"}) {
        struct stat st {};
        ASSERT_EQ(stat((prefix / program).c_str(), &st), 0) << program;
        EXPECT_TRUE(st.st_mode & S_IXUSR) << program;
    }
    // Decodes every icon, because a picture of the wrong size in a folder would not show from its
    // path.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        const std::string png = readFile(prefix / "share/icons/hicolor" / dir / "apps/qarn.png");
        auto image = decodePng(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
        ASSERT_TRUE(image.has_value()) << dir;
        EXPECT_EQ(image->width, size);
        EXPECT_EQ(image->height, size);
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/qarn/demo/_CONFIG.QND"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/qarn/demo/qn_scr.qnd"));
    EXPECT_FALSE(fs::exists(prefix / "share/qarn/demo/save")); // nothing of runs in the build tree
    const fs::path desktop = prefix / "share/applications/qarn.desktop";
    auto valid = test::runProcess("/usr/bin/desktop-file-validate", {desktop.string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    // The validator can print hints and still end with 0, so its output has to be empty too.
    EXPECT_EQ(valid.out + valid.err, "");
    // The line breaks on both sides make this match the whole line; "Icon=qarn.png" would not do.
    EXPECT_NE(readFile(desktop).find("\nIcon=qarn\n"), std::string::npos);
}

TEST_F(Install, ManPagesRenderAndNameEveryOptionAndSubcommand) {
    std::string warnings;
    const std::string qarnPage = manPage("qarn.1", &warnings);
    EXPECT_EQ(warnings, "");
    EXPECT_NE(qarnPage.find("qarn - play a Japanese visual novel"), std::string::npos) << qarnPage;
    // Takes the options from the usage text itself, so a newly added option fails here until the
    // page names it.
    for (const std::string& option : optionsIn(usageText()))
        EXPECT_NE(qarnPage.find(option), std::string::npos) << option << " is missing from qarn(1)";

    const std::string qndPage = manPage("qnd.1", &warnings);
    EXPECT_EQ(warnings, "");
    auto help = test::runProcess((prefix / "bin/qnd").string(), {"--help"});
    ASSERT_EQ(help.exitCode, 0);
    std::istringstream lines(help.out);
    std::string line;
    int subcommands = 0;
    while (std::getline(lines, line)) {
        // In the help text the subcommands are the lines indented by two spaces; headings and
        // other lines are passed over.
        if (!line.starts_with("  ")) continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        ++subcommands;
        // Seven spaces at the start of a line are where man puts its body text. The name must
        // stand there with a space after it, so a mention in the middle of a sentence does not
        // count.
        EXPECT_NE(qndPage.find("\n       " + name + " "), std::string::npos) << name << " is missing from qnd(1)";
        for (const std::string& option : optionsIn(line))
            EXPECT_NE(qndPage.find(option), std::string::npos) << option << " of " << name << " is missing from qnd(1)";
    }
    // Guards against a changed help layout, with which the loop would find no subcommands and
    // check nothing.
    EXPECT_GE(subcommands, 9);
}

TEST_F(Install, WithoutAGameTheInstalledDemoPlaysAndSaysSo) {
    const fs::path empty = home / "empty", dump = home / "state.json";
    fs::create_directories(empty);
    // The shell changes into the empty folder first, because the engine looks for a game in the
    // current folder when none is named. The three paths come in as $0, $1 and $2, so they need no
    // escaping.
    auto r = test::runProcess("/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" --headless --frames 30 --dump-state \"$2\"",
                                          empty.string(), (prefix / "bin/qarn").string(), dump.string()},
                              env());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("qarn: no game in the current folder; playing the demo game installed in " +
                         (prefix / "share/qarn/demo").string()),
              std::string::npos)
        << r.err;
    const std::string json = readFile(dump);
    // An empty script name in the dump would mean that no script was running after the 30 passes.
    EXPECT_EQ(json.find("\"script\": \"\""), std::string::npos) << json;
    // The installed folder is shared: the run's files go to the player's folders.
    EXPECT_FALSE(fs::exists(prefix / "share/qarn/demo/save"));
    EXPECT_FALSE(fs::exists(prefix / "share/qarn/demo/_FONTSET.QND"));
    // The save folder is made under the data folder of the temporary home instead.
    EXPECT_TRUE(fs::is_directory(home / "data/qarn/QARN/save"));
    // A game folder named on the command line is played as given, even an empty one.
    auto given = test::runProcess((prefix / "bin/qarn").string(), {"--headless", "--frames", "3", empty.string()}, env());
    EXPECT_EQ(given.exitCode, 0);
    // The notice about the demo game must not appear, so any mention of it counts as a failure.
    EXPECT_EQ(given.err.find("demo"), std::string::npos) << given.err;
}

} // namespace
} // namespace qarn
