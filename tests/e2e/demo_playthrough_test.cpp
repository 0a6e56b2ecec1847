// The demo played through with scripted input that waits for the game
// (tests/data/playthrough/*.events, written by make_events.py there): from
// the title through both branches of the first choice and of the battle to
// the staff roll and back to the title, with no script error, every
// scripted step reached, and the pictures at named points as the story has
// them; and a game saved in the middle, loaded by a new engine.
#include <gtest/gtest.h>

#include <map>

#include "platform/graphics/image_files.h"
#include "support/built_demo.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/rgb.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::Rgb;

struct DemoPlaythrough : testing::Test, test::HeadlessHome {
    std::filesystem::path game = home / "demo", shots = home / "shots";
    test::ProcessResult run;
    std::string json;
    std::map<std::string, DecodedImage> pictures;

    // Copies the built demo (unless `build` is off: the folder of the run
    // before) and plays the events file for `frames` passes; the
    // pictures it names (and "end", the last pass) come back by name.
    void play(const std::string& eventsFile, int frames, bool build = true) {
        if (build) test::copyBuiltDemo(game);
        std::filesystem::create_directories(shots);
        std::string events = readFile(std::string(QARN_SOURCE_DIR) + "/tests/data/playthrough/" + eventsFile);
        for (size_t at = events.find("SHOTS/"); at != std::string::npos; at = events.find("SHOTS/", at))
            events.replace(at, 6, shots.string() + "/");
        test::writeFile(home / "events.txt", events);
        const std::string dump = (home / "state.json").string();
        run = test::runProcess(QARN_BIN,
                               {"--headless", "--frames", std::to_string(frames), "--events",
                                (home / "events.txt").string(), "--screenshot",
                                std::to_string(frames - 1) + ":" + (shots / "end.png").string(), "--dump-state",
                                dump, game.string()},
                               env());
        json = readFile(dump);
        for (const auto& entry : std::filesystem::directory_iterator(shots)) {
            const std::string bytes = readFile(entry.path());
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            ASSERT_TRUE(image) << entry.path();
            pictures[entry.path().stem().string()] = std::move(*image);
        }
    }
    Rgb at(const std::string& picture, int x, int y) const {
        const DecodedImage& p = pictures.at(picture);
        return test::rgbOf(p.pixels[size_t(y) * size_t(p.width) + size_t(x)]);
    }
    // Whether any pixel of the rectangle is light (text, frames).
    bool anyLight(const std::string& picture, int x1, int y1, int x2, int y2) const {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (const Rgb c = at(picture, x, y); c.r > 200 && c.g > 200 && c.b > 200) return true;
        return false;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

bool flag(const std::string& json, const std::string& name) { return json.find("\"" + name + "\": 1") != std::string::npos; }

// A run that reached the title again with every scripted step taken and no
// script error on the way.
#define EXPECT_BACK_AT_THE_TITLE()                                                                                 \
    do {                                                                                                           \
        ASSERT_EQ(run.exitCode, 0) << run.err;                                                                     \
        EXPECT_EQ(run.err.find("never ran"), std::string::npos) << run.err;                                        \
        EXPECT_TRUE(dumps("\"scriptErrors\": 0")) << json;                                                         \
        EXPECT_TRUE(dumps("\"script\": \"STITLE\"")) << json;                                                      \
        for (const char* p : {"title", "title_again"}) {                                                           \
            ASSERT_TRUE(pictures.count(p)) << p;                                                                   \
            const Rgb lamp = at(p, 820, 215);                                                                      \
            EXPECT_TRUE(lamp.r > 240 && lamp.g > 220) << p << ": the lighthouse's lamp on the title";             \
            EXPECT_TRUE(anyLight(p, 392, 360, 632, 395)) << p << ": the title menu";                              \
        }                                                                                                          \
    } while (0)

// The story's pictures at the points every play passes: the harbour's first
// page with its text, the keeper's room (the click map over the wooden
// wall), the first choice's answer, the battle's card frames, the last page.
#define EXPECT_THE_STORYS_PICTURES()                                                                               \
    do {                                                                                                           \
        for (const char* p : {"harbour", "room", "choice", "battle", "ending"}) ASSERT_TRUE(pictures.count(p)) << p; \
        EXPECT_TRUE(anyLight("harbour", 88, 582, 936, 728)) << "the harbour's text in the window";                 \
        const Rgb wall = at("room", 300, 60);                                                                      \
        EXPECT_TRUE(wall.r > 120 && wall.r > wall.g && wall.g > wall.b) << "the room's wooden wall";              \
        EXPECT_TRUE(anyLight("choice", 232, 232, 792, 284)) << "the first answer's text";                          \
        EXPECT_EQ(at("battle", 4, 400), (Rgb{204, 184, 122})) << "the battle's card frame";                        \
        EXPECT_TRUE(anyLight("ending", 88, 582, 936, 728)) << "the last page's text";                              \
    } while (0)

// Akari's way up the tower and the battle won: every chapter, the click
// map's key and shard, the staff roll and back to the title.
TEST_F(DemoPlaythrough, AkarisWayAndTheBattleWonReachTheTitleAgain) {
    play("climb_and_win.events", 16000);
    EXPECT_BACK_AT_THE_TITLE();
    EXPECT_THE_STORYS_PICTURES();
    for (const char* f : {"E1", "E2", "E3", "E4", "E5", "E10", "E12"}) EXPECT_TRUE(flag(json, f)) << f;
    for (const char* f : {"E11", "E13"}) EXPECT_FALSE(flag(json, f)) << f;
}

// Genzo's machine room and the battle lost: the other branch of both.
TEST_F(DemoPlaythrough, GenzosWayAndTheBattleLostReachTheTitleAgain) {
    play("help_and_lose.events", 16000);
    EXPECT_BACK_AT_THE_TITLE();
    EXPECT_THE_STORYS_PICTURES();
    for (const char* f : {"E1", "E2", "E3", "E4", "E5", "E11", "E13"}) EXPECT_TRUE(flag(json, f)) << f;
    for (const char* f : {"E10", "E12"}) EXPECT_FALSE(flag(json, f)) << f;
}

// A game saved in chapter 1 from the save screen is loaded from the title by
// a new engine, comes back on the saved page and plays on to the end.
TEST_F(DemoPlaythrough, ASaveInChapterOneLoadsInANewEngineAndFinishes) {
    play("save_in_chapter_1.events", 2500);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("never ran"), std::string::npos) << run.err;
    ASSERT_TRUE(pictures.count("before_save"));
    const DecodedImage saved = pictures.at("before_save");
    pictures.clear();
    std::filesystem::remove_all(shots);
    play("load_and_finish.events", 16000, false);
    EXPECT_BACK_AT_THE_TITLE();
    ASSERT_TRUE(pictures.count("loaded"));
    const DecodedImage& loaded = pictures.at("loaded");
    // The text's shapes: the page is read by now, so it comes back in the
    // read-text colour, grey instead of white; another page would differ in
    // most of its text.
    int differing = 0, text = 0;
    auto light = [](uint32_t p) { return (p >> 16 & 0xFF) > 100 && (p >> 8 & 0xFF) > 100 && (p & 0xFF) > 100; };
    for (int y = 582; y < 700; ++y)
        for (int x = 88; x < 936; ++x) {
            const size_t i = size_t(y) * size_t(loaded.width) + size_t(x);
            text += light(saved.pixels[i]);
            differing += light(loaded.pixels[i]) != light(saved.pixels[i]);
        }
    EXPECT_GT(text, 200) << "the saved page shows text";
    EXPECT_LT(differing * 5, text) << "the saved page's text comes back (up to the edges of the glyphs, "
                                       "blended in their other colour)";
    for (const char* f : {"E1", "E2", "E3", "E4", "E5", "E10", "E12"}) EXPECT_TRUE(flag(json, f)) << f;
}

} // namespace
} // namespace qarn
