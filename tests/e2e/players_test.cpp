// The desktop services end to end: a small game built by qnd, played by the
// headless engine. The game controller plays it like mouse and keys, F12
// saves the presented picture, developer mode prints script errors.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

// Builds a small three-page game with qnd, plays it in the headless engine from a written list of
// input events, and judges the run by its state dump, saved pictures and error output. SetUp
// builds the default story before each test, and play() is then one run of 120 passes. A test that
// needs another story rewrites story.S and builds again into the same game folder before it calls
// play(). The runs of one test share a home folder, so the events and dump files are overwritten
// by the next run, while a settings file named in both carries over.
struct PlayersGame : ::testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "built";

    void SetUp() override {
        writeFile(src / "config.txt", "game_name = \"Pad Test\"\ngame_title = \"パッド\"\nsize_code = 0\n");
        // The entry script just jumps to story, so a test can swap the whole game by rewriting
        // story.S alone.
        writeFile(src / "scripts" / "_start.S", "@JMP story\n");
        // Three pages, each counted in V1, then a choice of colour by V1.
        writeFile(src / "scripts" / "story.S",
                  "!S1 = 1\n@BG S016,0\n!V1 = 1\n一つ目の頁。\n!V1 = 2\n二つ目の頁。\n!V1 = 3\n"
                  "@BG SF80,0\n三つ目の頁。\n!V1 = 4\n@STOP\n");
        // The sources hold Japanese text in UTF-8, hence --utf8. A fatal failure here keeps the
        // test body from running against a game that was not built.
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    }
    // Plays `frames` passes with the events; the state dump's text.
    std::string play(const std::string& events, std::vector<std::string> extra = {},
                     std::map<std::string, std::string> moreEnv = {}, test::ProcessResult* result = nullptr) {
        // Written on each call, so no events of an earlier run are left over; empty events give an
        // empty file and --events still names one that exists.
        writeFile(home / "events.txt", events);
        std::vector<std::string> args{"--headless", "--frames", "120", "--events", (home / "events.txt").string(),
                                      "--dump-state", (home / "state.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The game folder stays the last argument, after whatever options the test adds.
        args.push_back(game.string());
        auto env = this->env();
        // Inserting into a map keeps the entries it already has, so moreEnv can add variables but
        // not replace one that env() sets.
        env.insert(moreEnv.begin(), moreEnv.end());
        auto r = test::runProcess(QARN_BIN, args, env);
        // A fatal ASSERT needs a function returning void, so a failed run is recorded here and the
        // dump is still returned.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        if (result) *result = r;
        return readFile(home / "state.json");
    }
};

// Plays each case twice, by mouse or keys and by pad, and wants the same dump and the same final
// picture from both.
TEST_F(PlayersGame, ThePadPlaysLikeMouseAndKeys) {
    const struct {
        const char* what;
        const char* byMouseOrKeys;
        const char* byPad;
        // V1 is set just before each page, so it tells how far the story went: two clicks leave
        // pages one and two and end with V1 at 3, while a button held from pass 20 to 60 counts as
        // one press and ends with 2. Without this check two runs that both ignored their input
        // would also agree.
        const char* v1; // where the story stands at the end
    } cases[] = {
        {"A clicks", "20 click left\n40 click left\n", "20 pad a down\n21 pad a up\n40 pad a down\n41 pad a up\n",
         "\"V1\": 3"},
        {"held A is a held button", "20 down left\n60 up left\n", "20 pad a down\n60 pad a up\n", "\"V1\": 2"},
        {"the right shoulder holds skip", "20 keydown ctrl\n30 keyup ctrl\n", "20 pad rb down\n30 pad rb up\n",
         "\"V1\": 4"},
        {"the d-pad turns the wheel", "20 key down\n40 key down\n", "20 pad down down\n21 pad down up\n"
                                                                     "40 pad down down\n41 pad down up\n",
         "\"V1\": 3"},
        {"B and Start are the right button", "20 click right\n40 click right\n",
         "20 pad b down\n21 pad b up\n40 pad start down\n41 pad start up\n", "\"V1\": 1"},
    };
    for (const auto& c : cases) {
        // Pass 119 lies well after the last event, at pass 60, so the picture shows where the
        // story came to rest.
        const std::string mouse = play(c.byMouseOrKeys, {"--screenshot", "119:" + (home / "m.png").string()});
        const std::string pad = play(c.byPad, {"--screenshot", "119:" + (home / "p.png").string()});
        EXPECT_NE(mouse.find(c.v1), std::string::npos) << c.what << "\n" << mouse;
        // The whole dumps are compared as text, so a field added to the dump that names the input
        // device or varies from run to run would break this test.
        EXPECT_EQ(pad, mouse) << c.what;
        EXPECT_EQ(readFile(home / "p.png"), readFile(home / "m.png")) << c.what;
    }
}

// Each branch of the choice stores its own number in V2, so V2 names the entry that was taken.
TEST_F(PlayersGame, ThePadTakesAChoiceLikeTheKeys) {
    // A choice of three: the d-pad moves down to the third and back up to the
    // second, A takes it.
    writeFile(src / "scripts" / "story.S",
              "!S1 = 1\n@BG S016,0\n@SELECT\n{\n<一\n!V2 = 1\n<二\n!V2 = 2\n<三\n!V2 = 3\n}\n@STOP\n");
    // SetUp has already built the default story; without this second build play() would run that
    // one.
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
    const std::string keys = play("20 key down\n25 key down\n30 key down\n40 key up\n50 key enter\n");
    const std::string pad = play("20 pad down down\n21 pad down up\n25 pad down down\n26 pad down up\n30 pad down down\n31 pad down up\n"
                                 "40 pad up down\n41 pad up up\n50 pad a down\n51 pad a up\n");
    EXPECT_NE(keys.find("\"V2\": 2"), std::string::npos) << keys;
    EXPECT_NE(pad.find("\"V2\": 2"), std::string::npos) << pad;
    EXPECT_NE(pad.find("\"decided\": 2"), std::string::npos) << pad;
}

TEST_F(PlayersGame, F12SavesThePresentedPicture) {
    const auto pictures = home / "pictures";
    // The key of pass 50 is read before that pass draws: the picture of pass 49.
    std::string json = play("20 click left\n40 click left\n50 key f12\n",
                            {"--screenshot", "49:" + (home / "shot.png").string()},
                            {{"XDG_PICTURES_DIR", pictures.string()}});
    EXPECT_NE(json.find("\"screenshots\": 1"), std::string::npos) << json;
    std::vector<std::filesystem::path> saved;
    // Iterating a folder that does not exist throws, so a run that saved nothing fails here
    // instead of reaching the size check.
    for (const auto& entry : std::filesystem::directory_iterator(pictures / "qarn")) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    // The file name starts with game_name, not the Japanese game_title, and the space of "Pad
    // Test" has become an underscore.
    EXPECT_EQ(saved[0].filename().string().substr(0, 9), "Pad_Test-");
    EXPECT_EQ(saved[0].extension(), ".png");
    const std::string png = readFile(saved[0]);
    EXPECT_FALSE(png.empty());
    // Compares file bytes, not pixels: F12 and --screenshot must encode the same picture in the
    // same way.
    EXPECT_EQ(png, readFile(home / "shot.png"));
    // Two presses in the same second get two files.
    play("50 key f12\n52 key f12\n", {}, {{"XDG_PICTURES_DIR", (home / "two").string()}});
    // The folder "two" is new to this run, so the picture saved by the first run is not counted.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home / "two" / "qarn")) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST_F(PlayersGame, AnUnwritablePicturesFolderGivesAMessage) {
    // A plain file in the folder's place makes creating anything below it fail for every user,
    // whereas permission bits would not stop root.
    writeFile(home / "blocked", "a file where the folder would go\n");
    test::ProcessResult r;
    // play() also expects exit code 0, so the failed save must not end the run.
    std::string json = play("50 key f12\n", {}, {{"XDG_PICTURES_DIR", (home / "blocked").string()}}, &r);
    EXPECT_NE(r.err.find("qarn: the screenshot was not saved: "), std::string::npos) << r.err;
    EXPECT_NE(json.find("\"screenshots\": 0"), std::string::npos) << json;
    // The empty form of the field must be absent: some message is recorded, and its wording is
    // left open.
    EXPECT_EQ(json.find("\"screenshotError\": \"\""), std::string::npos) << json;
}

TEST_F(PlayersGame, DeveloperModePrintsScriptErrorsWithNameAndLine) {
    writeFile(src / "scripts" / "story.S", "!V1 = 1\n@BG nosuch\n@STOP\n");
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    test::ProcessResult quiet, dev, stored;
    play("", {}, {}, &quiet);
    // Messages name the picture in capitals although the script writes nosuch, so the search must
    // use capitals too; a search for the small letters could pass with the error printed.
    EXPECT_EQ(quiet.err.find("NOSUCH"), std::string::npos) << quiet.err;
    std::string json = play("", {"--dev"}, {}, &dev);
    EXPECT_NE(dev.err.find("qarn: STORY.S(2): "), std::string::npos) << dev.err;
    EXPECT_NE(dev.err.find("GRA:NOSUCH"), std::string::npos) << dev.err;
    EXPECT_NE(json.find("\"scriptErrorsShown\": 1"), std::string::npos) << json;
    // Nothing of the machine: no folder of the game or the home.
    EXPECT_EQ(dev.err.find(home.path().string()), std::string::npos) << dev.err;
    // The settings store's developer value does the same.
    writeFile(home / "settings.reg", "Windows Registry Editor Version 5.00\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Kestrune\\QARN]\n\"QN_DEV\"=dword:00000001\n");
    play("", {"--settings", (home / "settings.reg").string()}, {}, &stored);
    EXPECT_NE(stored.err.find("qarn: STORY.S(2): "), std::string::npos) << stored.err;
}

TEST_F(PlayersGame, F5ReloadsOnlyInDeveloperMode) {
    // The click moves the story to page two before F5 is pressed, so V1 tells the outcomes apart:
    // 2 when the key does nothing, 1 when the game starts over.
    const char* events = "20 click left\n40 key f5\n";
    std::string plain = play(events);
    EXPECT_NE(plain.find("\"reloads\": 0"), std::string::npos) << plain;
    EXPECT_NE(plain.find("\"V1\": 2"), std::string::npos) << plain;
    test::ProcessResult r;
    std::string dev = play(events, {"--dev"}, {}, &r);
    EXPECT_NE(dev.find("\"reloads\": 1"), std::string::npos) << dev;
    // Back at the start: the story runs again to its first page.
    EXPECT_NE(dev.find("\"V1\": 1"), std::string::npos) << dev;
    EXPECT_NE(r.err.find("qarn: the game folder was reloaded"), std::string::npos) << r.err;
}

TEST_F(PlayersGame, TextCopyOptionAndMenuItem) {
    std::string off = play("");
    EXPECT_NE(off.find("\"copyText\": 0"), std::string::npos) << off;
    // The menu label names what choosing it will do: it offers to copy while copying is off, and
    // to stop while it is on.
    EXPECT_NE(off.find("\"テキストをコピー\""), std::string::npos) << off;
    EXPECT_NE(off.find("\"copies\": 0"), std::string::npos) << off;
    std::string on = play("20 click left\n", {"--copy-text"});
    EXPECT_NE(on.find("\"copyText\": 1"), std::string::npos) << on;
    // Each page went to the clipboard once it had come up.
    EXPECT_NE(on.find("\"copies\": 2"), std::string::npos) << on;
    // One click shows two pages, which gives two copies, and the clipboard text is that of the
    // second.
    EXPECT_NE(on.find("\"copiedText\": \"二つ目の頁。\""), std::string::npos) << on;
    EXPECT_NE(on.find("\"テキストのコピーを止める\""), std::string::npos) << on;
    // The menu item switches it and the settings store keeps it.
    const std::string settings = (home / "settings.reg").string();
    std::string chosen = play("10 menu テキストをコピー\n", {"--settings", settings});
    EXPECT_NE(chosen.find("\"copyText\": 1"), std::string::npos) << chosen;
    EXPECT_NE(readFile(settings).find("\"COPY_TEXT\"=dword:00000001"), std::string::npos) << readFile(settings);
    // This run gets no --copy-text and picks no menu item; the value can come only from the
    // settings file the run before it wrote, so the order of the two matters.
    std::string next = play("", {"--settings", settings});
    EXPECT_NE(next.find("\"copyText\": 1"), std::string::npos) << next;
}

} // namespace
} // namespace qarn
