// The demo game: qnd builds it from games/demo and the engine plays it
// headless.
#include <gtest/gtest.h>

#include "support/built_demo.h"
#include "support/game_fixture.h"
#include "support/run_process.h"

// The demo is played through by the play-through tests; here it builds and
// starts on its title.
#define FRAMES "300"

namespace qarn {
namespace {

TEST(DemoGame, BuildsAndStarts) {
    test::TempDir home;
    auto game = (home / "demo").string();
    // The build made the folder with qnd from games/demo (a build that fails
    // stops the build); the test plays a copy.
    test::copyBuiltDemo(game);
    for (const char* f : {"_CONFIG.QND", "qn_scr.qnd"}) EXPECT_TRUE(std::filesystem::exists(home / "demo" / f)) << f;

    auto listing = test::runProcess(QND_BIN, {"ls", game + "/qn_scr.qnd"});
    for (const char* s : {"_START", "STITLE", "STORY", "CH1_HARBOUR", "CH2_LIGHTHOUSE", "CH3_STORM", "CH4_FOG",
                          "CH5_DAWN", "CLICKMAP", "BATTLE", "CREDITS", "_SYSTEM", "_VIEW", "_MAP", "SELTREE",
                          "MAPCTRL", "_OBJECT", "_SYS_MES"})
        EXPECT_NE(listing.out.find(s), std::string::npos) << s;

    std::filesystem::create_directories(home / "run");
    std::string dump = (home / "state.json").string();
    auto run = test::runProcess(QARN_BIN, {"--headless", "--frames", FRAMES, "--dump-state", dump, game},
                                {{"XDG_RUNTIME_DIR", (home / "run").string()},
                                 {"XDG_CONFIG_HOME", (home / "config").string()},
                                 {"XDG_DATA_HOME", (home / "data").string()},
                                 {"XDG_CACHE_HOME", (home / "cache").string()}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string json = test::readFile(dump);
    EXPECT_NE(json.find("\"frame\": " FRAMES), std::string::npos) << json;
    // The title waits in its menu (a click map) over its picture with the
    // title music; a fresh game takes the configuration's window opacity.
    for (const char* v : {"\"quitRequested\": 0", "\"script\": \"STITLE\"", "\"mode\": 3", "\"musicNumber\": 1",
                          "\"waitingForPlayer\": true", "\"scriptErrors\": 0", "\"G67\": 210"})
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
