// Scripted input that waits for the game: "next" lines play a small game
// (two message pages, a choice, the save screen) without a single frame
// number, the same file at two display rates whose frames differ. The same
// session with the frame journal on and off presents the same pictures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/image_files.h"
#include "support/colour_pictures.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

constexpr test::Rgb kSaveScreen{64, 64, 64}; // "sys_sv1"

struct WaitedGame : testing::Test, test::SourceGame {
    void SetUp() override {
        writeSourceFolder("Waits");
        writeFile(src / "config.txt", "game_name = \"Waits\"\ngame_title = \"Waits\"\nsize_code = 0\n"
                                      "save_quick_page = 2\nsave_thumbnail = 64, 48, 500, 100\n"
                                      "save_panel = 200, 60, 20, 100, 0, 70, 4, 4\n"
                                      "save_columns = 1\nsave_rows = 2\nsave_pages = 2\n");
        ASSERT_TRUE(test::writeColourPng(src / "pictures" / "sys_sv1.png", 640, 480, kSaveScreen));
        ASSERT_TRUE(test::writeColourPng(src / "pictures" / "A.png", 40, 60, {32, 64, 192}));
        buildWithStart({"@TITLEMODE 0", "@SAVECTRL 0", "@BG S008,0", "一つ目の頁です。", "@SPR A,0", "二つ目の頁です。",
                        "@SELECT", "{", "<右へ", "!V1 = 1", "<左へ", "!V1 = 2", "}", "!V2 = 5", "@BG S080,4",
                        "三つ目の頁です。", "!V3 = 1", "四つ目の頁です。"});
    }
    static std::string sessionEvents() {
        return "next click left    # the first page, once it is all shown\n"
               "next click left\n"
               "next key down      # the choice: the second option\n"
               "next key down\n"
               "next key enter\n"
               "next menu 保存      # the third page: the save screen\n"
               "next move 30 110\n"
               "next click left    # the first slot\n";
    }
    struct Run {
        test::ProcessResult result;
        std::string json;
        std::vector<DecodedImage> shots;
    };
    Run play(int refreshHz) {
        const std::string shot0 = (home / "a.png").string(), shot1 = (home / "b.png").string();
        writeFile(home / "events.txt", sessionEvents() + "next+5 shot " + shot0 + "\n"
                                       // At 30 Hz a pass's second frame already sees the
                                       // next pass's events: the shot keeps a pass clear.
                                       "next+2 click right # back to the story\n"
                                       "next click left\n"
                                       "next shot " + shot1 + "\n");
        const std::string dump = (home / "state.json").string();
        Run r;
        r.result = test::runProcess(QARN_BIN,
                                    {"--headless", "--frames", "1500", "--refresh-hz", std::to_string(refreshHz),
                                     "--events", (home / "events.txt").string(), "--dump-state", dump, game.string()},
                                    env());
        r.json = readFile(dump);
        for (const std::string& path : {shot0, shot1}) {
            const std::string bytes = readFile(path);
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            if (image) r.shots.push_back(std::move(*image));
        }
        return r;
    }
};

TEST_F(WaitedGame, NextLinesPlayTheSameAtEveryDisplayRate) {
    for (int hz : {60, 30}) {
        std::filesystem::remove_all(game / "save");
        const Run r = play(hz);
        ASSERT_EQ(r.result.exitCode, 0) << hz << r.result.err;
        EXPECT_EQ(r.result.err.find("never ran"), std::string::npos) << hz << r.result.err;
        // The second option was chosen after both pages, the save made on
        // the third page, and the fourth page reached and fully shown.
        for (const char* want : {"\"V1\": 2", "\"V2\": 5", "\"V3\": 1", "\"overlay\": 0", "\"text\": \"四つ目の頁です。\"", "\"displayState\": 0"})
            EXPECT_NE(r.json.find(want), std::string::npos) << hz << " " << want << r.json;
        EXPECT_TRUE(std::filesystem::exists(game / "save" / "save01.sav")) << hz;
        ASSERT_EQ(r.shots.size(), 2u) << hz;
        auto at = [&](size_t shot, int x, int y) {
            return test::rgbOf(r.shots[shot].pixels[size_t(y) * 640 + size_t(x)]);
        };
        EXPECT_EQ(at(0, 5, 5), kSaveScreen) << hz;  // the save screen, settled
        EXPECT_NE(at(1, 5, 5), kSaveScreen) << hz;  // the story again
    }
}

// Every presented frame of a session (typing, a sprite, a choice with
// hover, a transition, the save screen, a pause at the last page) is the
// same whether frames that would come out as the shown one are drawn again
// or not; and such frames were found.
TEST_F(WaitedGame, FramesKeptByTheJournalAreTheFramesDrawnInFull) {
    constexpr int kFrames = 320;
    std::string shots;
    // "%" stands for the run's file-name prefix.
    for (int f = 1; f < kFrames; ++f) shots += std::to_string(f) + " shot %" + std::to_string(f) + ".png\n";
    std::filesystem::create_directories(home / "shots");
    std::vector<std::vector<uint32_t>> frames[2];
    std::string dumps[2];
    for (int full = 0; full < 2; ++full) {
        std::filesystem::remove_all(game / "save");
        std::string events = sessionEvents() + "next click right\nnext+3 move 300 300\nnext+3 move 310 320\nnext click left\n" + shots;
        const std::string prefix = (home / "shots" / (full ? "full" : "kept")).string();
        for (size_t at = events.find('%'); at != std::string::npos; at = events.find('%', at)) events.replace(at, 1, prefix);
        writeFile(home / "events.txt", events);
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(kFrames), "--events",
                                         (home / "events.txt").string(), "--dump-state", dump};
        if (full) args.push_back("--redraw-every-frame");
        args.push_back(game.string());
        auto run = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("never ran"), std::string::npos) << run.err;
        dumps[full] = readFile(dump);
        for (int f = 1; f < kFrames; ++f) {
            const std::string bytes = readFile(prefix + std::to_string(f) + ".png");
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            ASSERT_TRUE(image) << full << " " << f;
            frames[full].push_back(std::move(image->pixels));
        }
    }
    EXPECT_NE(dumps[0].find("\"V3\": 1"), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[0].find("\"frameJournal\": {\"on\": true"), std::string::npos);
    EXPECT_NE(dumps[1].find("\"frameJournal\": {\"on\": false"), std::string::npos);
    const size_t at = dumps[0].find("\"kept\": ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stol(dumps[0].substr(at + 8)), 100) << dumps[0].substr(at, 20);
    size_t changes = 0;
    for (size_t f = 0; f < frames[0].size(); ++f) {
        EXPECT_TRUE(frames[0][f] == frames[1][f]) << "frame " << f + 1;
        if (f > 0 && frames[1][f] != frames[1][f - 1]) ++changes;
    }
    EXPECT_GT(changes, 20u) << "the session shows something moving";
}

} // namespace
} // namespace qarn
