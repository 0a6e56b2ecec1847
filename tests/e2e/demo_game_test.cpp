// The demo game: qnd builds it from games/demo and the engine plays it
// headless.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "support/run_process.h"

namespace qarn {
namespace {

TEST(DemoGame, BuildsAndStarts) {
    test::TempDir home;
    auto game = (home / "demo").string();
    auto built = test::runProcess(QND_BIN, {"build", "--utf8", std::string(QARN_SOURCE_DIR) + "/games/demo", game});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    for (const char* f : {"_CONFIG.QND", "qn_scr.qnd"}) EXPECT_TRUE(std::filesystem::exists(home / "demo" / f)) << f;

    auto listing = test::runProcess(QND_BIN, {"ls", game + "/qn_scr.qnd"});
    for (const char* s : {"_START", "STITLE", "PROLOGUE", "NIGHT", "DAWN"})
        EXPECT_NE(listing.out.find(s), std::string::npos) << s;

    std::filesystem::create_directories(home / "run");
    std::string dump = (home / "state.json").string();
    // The player clicks through the four pages of the story.
    test::writeFile(home / "events.txt", "40 click left\n60 click left\n80 click left\n100 click left\n");
    auto run = test::runProcess(QARN_BIN, {"--headless", "--frames", "200", "--events",
                                           (home / "events.txt").string(), "--dump-state", dump, game},
                                {{"XDG_RUNTIME_DIR", (home / "run").string()},
                                 {"XDG_CONFIG_HOME", (home / "config").string()},
                                 {"XDG_DATA_HOME", (home / "data").string()},
                                 {"XDG_CACHE_HOME", (home / "cache").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string json = test::readFile(dump);
    EXPECT_NE(json.find("\"frame\": 200"), std::string::npos) << json;
    EXPECT_NE(json.find("\"quitRequested\": 0"), std::string::npos) << json;
    // The title counted the visit, the prologue's loop lit five lamps
    // (1 + 2 + 3 + 4 + 5), the night chose dawn and dawn ran to its end under
    // its orange sky; the harbour theme and the sea still play.
    for (const char* v : {"\"V10\": 1", "\"V20\": 5", "\"V21\": 15", "\"V30\": 3", "\"V40\": 30", "\"V41\": 1",
                          "\"script\": \"DAWN\"", "海の向こうに船が見える。",
                          "\"name\": \"SF80\"", "\"musicNumber\": 1", "\"streamState\": 1",
                          "\"currentLoop\": \"WAVES\""})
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
