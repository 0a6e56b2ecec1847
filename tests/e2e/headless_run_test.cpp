// The engine binary run headless: state dumps, the single-instance guard,
// scripted input and repeatability.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/graphics/image_files.h"
#include "platform/instance_lock.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::TempDir;

// Starts the engine binary as a child process and judges it by its exit status, its standard error
// and the JSON state dump it writes on ending. The game is a folder with a configuration and an
// archive holding one tiny start script, written straight from test data without the qnd tool. The
// qarn helper runs a child to its end in the environment of the temporary home; the
// single-instance test also keeps a second child running beside it. Dumps are searched as plain
// text, so the expected strings depend on the exact spacing of the JSON.
struct HeadlessRun : ::testing::Test, test::HeadlessHome {
    std::string makeGame() {
        auto game = home / "game";
        test::writeFile(game / "_CONFIG.QND", test::configBytes());
        test::writeFile(game / "qn_scr.qnd",
                        test::archive(ArchiveFamily::Script, {{"_START", test::tinyStartScript()}}));
        return game.string();
    }
    test::ProcessResult qarn(std::vector<std::string> args) { return test::runProcess(QARN_BIN, args, env()); }
};

// Three passes are asked for, but the dump says frame 0: the run ends before the first pass,
// without an error, and the dump is written all the same with no variables in it.
TEST_F(HeadlessRun, EmptyFolderEndsAtOnceAndStillDumps) {
    std::string dump = (home / "out.json").string();
    std::filesystem::create_directories(home / "empty");
    auto r = qarn({"--headless", "--frames", "3", "--dump-state", dump, (home / "empty").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string json = test::readFile(dump);
    EXPECT_NE(json.find("\"frame\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"vars\": {}"), std::string::npos) << json;
}

TEST_F(HeadlessRun, GameRunsForTheGivenPasses) {
    std::string dump = (home / "out.json").string();
    auto r = qarn({"--headless", "--frames", "5", "--dump-state", dump, makeGame()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string json = test::readFile(dump);
    EXPECT_NE(json.find("\"frame\": 5"), std::string::npos) << json;
    // Reaching the frame limit ends the run without counting as a request to quit.
    EXPECT_NE(json.find("\"quitRequested\": 0"), std::string::npos) << json;
}

TEST_F(HeadlessRun, SecondCopyEndsSilently) {
    std::string game = makeGame();
    // A first copy that runs a long while.
    int first = test::startProcess(QARN_BIN, {"--headless", "--frames", "2000000", game}, env());
    // Wait until it holds the guard.
    bool running = false;
    // Tries up to 200 times with 20 ms between, so the first copy has at least about 4 seconds to
    // start.
    for (int i = 0; i < 200 && !running; ++i) {
        InstanceLock probe;
        // The probe runs inside the test process, so that process needs the children's runtime
        // folder for a while; otherwise it would look for the guard in another place.
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        // A failed acquire means that the first copy holds the guard. The name must be the one the
        // engine uses, or the probe would succeed every time.
        running = !probe.acquire("QARN_EXEC");
        if (!running) {
            // The probe got the guard itself, so it gives it back before the wait to let the first
            // copy take it.
            probe.release();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Keeps the changed variable from reaching the tests that run later in this process.
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(running);
    std::string dump = (home / "second.json").string();
    auto start = std::chrono::steady_clock::now();
    auto r = qarn({"--headless", "--frames", "100", "--dump-state", dump, game});
    // The second copy has to give up at once and not wait for the first, which would run far
    // longer than this.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(test::readFile(dump).find("\"frame\": 0"), std::string::npos) << "it never ran a pass";
    kill(first, SIGTERM);
    // Collects the ended child, so that no zombie process stays behind.
    test::waitProcess(first);
}

TEST_F(HeadlessRun, BadEventsLineIsRefusedWithItsNumber) {
    test::writeFile(home / "events.txt", "0 move 1 1\n# fine\n5 press left\n");
    auto r = qarn({"--headless", "--events", (home / "events.txt").string(), makeGame()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("line 3: unknown action 'press'"), std::string::npos) << r.err;
}

TEST_F(HeadlessRun, ScriptedInputRunRepeatsExactly) {
    std::string game = makeGame();
    // The first number on a line is the pass in which the event happens. The last one comes at 14,
    // so a run of 20 passes takes them all.
    test::writeFile(home / "events.txt",
                    "0 move 100 120\n"
                    "3 keydown ctrl\n"
                    "6 move 300 200\n"
                    "8 click left\n"
                    "10 wheel -1\n"
                    "12 scale 1.5\n"
                    "14 keyup ctrl\n");
    // Both runs get the same game and events and differ just in the name of the dump file, so the
    // dumps can be compared byte for byte.
    auto run = [&](const std::string& name) {
        std::string dump = (home / name).string();
        auto r = qarn({"--headless", "--frames", "20", "--events", (home / "events.txt").string(),
                       "--dump-state", dump, game});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return test::readFile(dump);
    };
    std::string a = run("a.json"), b = run("b.json");
    EXPECT_EQ(a, b);
    // The later move, at pass 6, decides the position; 100 would mean that it was lost.
    EXPECT_NE(a.find("\"mouseX\": 300"), std::string::npos) << a;
    EXPECT_NE(a.find("\"windowScale\": 1.5"), std::string::npos) << a;
    EXPECT_NE(a.find("標準サイズ"), std::string::npos) << a;
}

// The key goes down in pass 2 and no keyup follows, so it still counts as held when the run ends
// after pass 5.
TEST_F(HeadlessRun, CtrlHeldAtTheEndShowsInTheDump) {
    test::writeFile(home / "events.txt", "2 keydown ctrl\n");
    std::string dump = (home / "d.json").string();
    auto r = qarn({"--headless", "--frames", "5", "--events", (home / "events.txt").string(), "--dump-state",
                   dump, makeGame()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string json = test::readFile(dump);
    EXPECT_NE(json.find("\"skip\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"S8\": 1"), std::string::npos) << json;
}

TEST_F(HeadlessRun, ScreenshotOfAPass) {
    std::string shot = (home / "shot.png").string();
    // The number before the colon is the pass to capture and the rest is the path. Pass 2 lies
    // within the 4 passes of this run.
    auto r = qarn({"--headless", "--frames", "4", "--screenshot", "2:" + shot, makeGame()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string png = test::readFile(shot);
    auto image = decodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
    // Must stop the test, since the lines below dereference the optional.
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 480);
    // A game that shows nothing presents the cleared, opaque back buffer.
    for (uint32_t px : image->pixels) ASSERT_EQ(px, 0xFF000000u);
}

// Each list has one thing wrong: a frame count without headless mode, a count that is no number, a
// screenshot without its pass, an unknown option, and two folders. The first list spells out its
// type because the braced ones after it take theirs from it.
TEST_F(HeadlessRun, BadOptionsAreRefused) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--frames", "3"},
                                          {"--headless", "--frames", "x"},
                                          {"--headless", "--screenshot", "nocolon"},
                                          {"--bogus"},
                                          {"a", "b"}}) {
        auto r = qarn(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("qarn: "), std::string::npos);
    }
}

} // namespace
} // namespace qarn
