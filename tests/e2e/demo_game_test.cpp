// The demo game: qnd builds it from games/demo and the engine plays it
// headless.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "support/run_process.h"

// The demo waits for a click at the ends of its pages from about frames 70,
// 230, 300, 380, 490, 540, 610, 660, 730 and 780 on, opens the choice at
// dawn at 880 and waits after its answer from 935; the credits end about
// 650 frames after the choice. Each click comes 20 frames into its wait.
#define FRAMES "1800"
#define EVENTS                                                                                           \
    "90 click left\n250 click left\n320 click left\n400 click left\n510 click left\n560 click left\n" \
    "630 click left\n680 click left\n750 click left\n800 click left\n"                                 \
    "890 key down\n900 key enter\n"                                                                     \
    "955 click left\n"

namespace qarn {
namespace {

TEST(DemoGame, BuildsAndStarts) {
    test::TempDir home;
    auto game = (home / "demo").string();
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", std::string(QARN_SOURCE_DIR) + "/games/demo", game});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    for (const char* f : {"_CONFIG.QND", "qn_scr.qnd"}) EXPECT_TRUE(std::filesystem::exists(home / "demo" / f)) << f;

    auto listing = test::runProcess(QND_BIN, {"ls", game + "/qn_scr.qnd"});
    for (const char* s : {"_START", "STITLE", "PROLOGUE", "NIGHT", "MESSAGE", "DAWN", "CHOICE"})
        EXPECT_NE(listing.out.find(s), std::string::npos) << s;

    std::filesystem::create_directories(home / "run");
    std::string dump = (home / "state.json").string();
    // The player clicks through the pages of the story and the keeper's log,
    // takes the first choice at dawn with the arrow key and Enter, reads its
    // line, and watches the credits.
    test::writeFile(home / "events.txt", EVENTS);
    auto run = test::runProcess(QARN_BIN, {"--headless", "--frames", FRAMES, "--events",
                                           (home / "events.txt").string(), "--dump-state", dump, game},
                                {{"XDG_RUNTIME_DIR", (home / "run").string()},
                                 {"XDG_CONFIG_HOME", (home / "config").string()},
                                 {"XDG_DATA_HOME", (home / "data").string()},
                                 {"XDG_CACHE_HOME", (home / "cache").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string json = test::readFile(dump);
    EXPECT_NE(json.find("\"frame\": " FRAMES), std::string::npos) << json;
    EXPECT_NE(json.find("\"quitRequested\": 0"), std::string::npos) << json;
    // The title counted the visit, the prologue's loop lit five lamps
    // (1 + 2 + 3 + 4 + 5), the night chose dawn and dawn ran to its end under
    // its orange sky, where the keeper wrote the log, the player chose to look
    // at the ship, a sparkle held the story and the credits rolled and ended;
    // the harbour theme and the sea still play.
    for (const char* v : {"\"V10\": 1", "\"V20\": 5", "\"V21\": 15", "\"V30\": 3", "\"V40\": 30", "\"V41\": 1",
                          "\"V50\": 1", "\"V51\": 2", "\"V42\": 1", "\"decided\": 1",
                          "\"staffRoll\": {\"ready\": 0, \"fast\": 0, \"ending\": 0",
                          "{\"slot\": 0, \"name\": \"\", \"base\": \"SPARKLE\", \"state\": 0",
                          "\"script\": \"DAWN\"",
                          "\"name\": \"SF80\"", "\"musicNumber\": 1", "\"streamState\": 1",
                          "\"currentLoop\": \"WAVES\"",
                          // A fresh game takes the configuration's window opacity.
                          "\"G67\": 200"})
        EXPECT_NE(json.find(v), std::string::npos) << v << "\n" << json;
}

TEST(DemoGame, BuildRefusesAFolderWithoutScripts) {
    test::TempDir home;
    test::writeFile(home / "src" / "config.txt", "game_name = \"X\"\n");
    auto r = test::runProcess(QND_BIN, {"build", (home / "src").string(), (home / "out").string()});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("no script sources"), std::string::npos) << r.err;
}

} // namespace
} // namespace qarn
