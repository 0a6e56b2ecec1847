// Manga symbols and the staff roll end to end: small games built by qnd
// with a definition file "_object" and plain-colour pictures, played
// headless; the screenshots show the symbols and the roll at chosen frames
// and the state dump their records.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"
#include "support/run_process.h"
#include "support/screenshots.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

constexpr uint32_t kRed = 0xC80000, kGreen = 0x00C800;

struct SymbolGame : testing::Test, test::SourceGame {
    std::string json;
    std::vector<DecodedImage> shots;

    void SetUp() override { writeSourceFolder("Symbols"); }
    void picture(const std::string& name, int w, int h, uint32_t rgb) { writeColourPicture(name, w, h, rgb); }
    void definitions(const std::vector<std::string>& lines) {
        std::string text = "#RULE_ETC\n";
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_object.S", text);
    }
    // Builds and plays the script for `frames` frames with screenshots at
    // the given frames and input events.
    void play(const std::vector<std::string>& lines, int frames, const std::vector<int>& shotFrames,
              const std::string& events = "") {
        buildWithStart(lines);
        if (HasFatalFailure()) return;
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--dump-state", dump};
        test::addShotArguments(args, home.path(), shotFrames);
        test::addEventsArgument(args, home.path(), events);
        args.push_back(game.string());
        auto run = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(dump);
        ASSERT_EQ(test::readShots(home.path(), shotFrames, shots), -1) << "a screenshot is missing";
    }
    uint32_t at(size_t shot, int x, int y) const {
        const DecodedImage& s = shots[shot];
        return s.pixels[size_t(y) * size_t(s.width) + size_t(x)] & 0xFFFFFF;
    }
    // The first column of row y holding the colour, or -1.
    int firstColumn(size_t shot, int y, uint32_t rgb) const {
        for (int x = 0; x < shots[shot].width; ++x)
            if (at(shot, x, y) == rgb) return x;
        return -1;
    }
    // The pixels of row y between x1 and x2 that differ from the colour.
    int differing(size_t shot, int x1, int x2, int y, uint32_t rgb) const {
        int n = 0;
        for (int x = x1; x < x2; ++x) n += at(shot, x, y) != rgb;
        return n;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

TEST_F(SymbolGame, ASymbolOverASpriteMovesFrameByFrameAndHolds) {
    picture("BODY", 40, 40, kRed);
    picture("DOT", 10, 10, kGreen);
    // The dot starts on the top centre of the body (320, 440) and moves
    // 5 pixels a frame to the right, twenty times, then holds.
    definitions({":WAVE", "TYPE:TOP", "GRA:DOT", "P1,[20,X+5,W1,],H"});
    play({"!G62 = 1", "@BG S000", "@SPR BODY@WAVE", "@CLICK"}, 60, {8, 14, 55}); // no fades: the symbol starts at once
    const int a = firstColumn(0, 440, kGreen), b = firstColumn(1, 440, kGreen), c = firstColumn(2, 440, kGreen);
    EXPECT_GE(a, 315);
    EXPECT_LT(a, b) << "it moved between the frames";
    EXPECT_EQ(b - a, 30) << "six frames of 5 pixels";
    EXPECT_EQ(c, 415) << "at its hold point: x 100";
    EXPECT_EQ(at(2, 320, 460), kRed);
    EXPECT_TRUE(dumps("{\"slot\": 0, \"name\": \"WAVE\", \"base\": \"WAVE\", \"state\": 2, \"frame\": 1, \"frames\": 1"))
        << json;
    EXPECT_TRUE(dumps("\"x\": 100, \"y\": 0, \"alpha\": 255, \"pass\": 1}")) << json;
}

TEST_F(SymbolGame, DevoteHoldsTheStoryAndClickLetsAClickRunItToTheHold) {
    picture("DOT", 10, 10, kGreen);
    definitions({":HOLD", "TYPE:ABS,DEVOTE", "GRA:DOT", "X50,Y50,P1,W40,H", ":TAP", "TYPE:ABS,CLICK", "GRA:DOT",
                 "X80,Y80,P1,W250,X90,H"});
    const struct {
        const char* symbol;
        int frames;
        const char* events;
        bool storyGoesOn;
        int x, y;
    } cases[] = {
        {"HOLD", 20, "", false, 50, 50},
        {"HOLD", 80, "", true, 50, 50},
        {"TAP", 80, "", false, 80, 80},
        {"TAP", 80, "40 click left\n", true, 90, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.frames) + " " + c.events);
        play({"@BG S000", std::string("@MANPU ") + c.symbol + ",2", "!V1 = 1", "@CLICK"}, c.frames, {c.frames - 1},
             c.events);
        EXPECT_EQ(dumps("\"V1\": 1"), c.storyGoesOn) << json;
        EXPECT_TRUE(dumps("\"symbolState\": " + std::string(c.storyGoesOn ? "0" : c.symbol[0] == 'H' ? "1" : "2")))
            << json;
        EXPECT_EQ(firstColumn(0, c.y, kGreen), c.x - 5) << json;
    }
}

TEST_F(SymbolGame, TheMessageTagAppliesTheSymbolAndTheTextWaitsWhileItHolds) {
    picture("DOT", 10, 10, kGreen);
    definitions({":HOLD", "TYPE:ABS,DEVOTE", "GRA:DOT", "X50,Y50,P1,W40,H"});
    const struct {
        int frames;
        const char* typed;
        const char* symbolState;
    } cases[] = {{20, "\"typed\": 1,", "\"symbolState\": 1"}, {80, "\"typed\": 2,", "\"symbolState\": 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        play({"!G62 = 1", "@BG S000", "あ[MANP HOLD,2]い", "!V1 = 1"}, c.frames, {c.frames - 1});
        EXPECT_TRUE(dumps(c.typed)) << json;
        EXPECT_TRUE(dumps(c.symbolState)) << json;
        EXPECT_TRUE(dumps("{\"slot\": 2, \"name\": \"HOLD\"")) << json;
        EXPECT_EQ(firstColumn(0, 50, kGreen), 45) << "the dot stands at (50, 50)";
    }
}

TEST_F(SymbolGame, TheStaffRollRisesItsLinesOverItsBackgroundAndEnds) {
    constexpr uint32_t kBack = 0x000040;
    picture("ROLLBG", 640, 480, kBack);
    // Interval 808: a line every 49 frames (49 x 166 > 8080), lines 40 high
    // (the low byte of the interval).
    std::vector<std::string> script{"!S192 = 24", "@ROLLMODE 1,320,808", "@BG ROLLBG", "STAFF", std::string(200, 'W')};
    for (int i = 0; i < 5; ++i) script.push_back("LINE");
    script.insert(script.end(), {"@ROLLMODE 0", "!V1 = 1", "@CLICK"});
    play(script, 650, {300, 450});
    // Over: back in play, the script went on after the fade-out.
    EXPECT_TRUE(dumps("\"mode\": 1,")) << json;
    EXPECT_TRUE(dumps("\"V1\": 1")) << json;
    EXPECT_TRUE(dumps("\"lines\": []")) << json;
    // At frame 300 the background is up and the first two lines have risen
    // from y 600, 49 pixels apart; the long one reaches both screen edges.
    EXPECT_EQ(at(0, 5, 5), kBack);
    int rowShort = -1, rowLong = -1;
    for (int y = 0; y < 480 && rowLong < 0; ++y) {
        if (rowShort < 0 && differing(0, 300, 340, y, kBack) > 0 && at(0, 5, y) == kBack) rowShort = y;
        if (rowShort >= 0 && differing(0, 0, 12, y, kBack) > 0 && differing(0, 628, 640, y, kBack) > 0) rowLong = y;
    }
    EXPECT_GT(rowShort, 280);
    EXPECT_LT(rowShort, 320);
    EXPECT_GT(rowLong - rowShort, 44);
    EXPECT_LT(rowLong - rowShort, 55);
    // At frame 450 the roll is ending: the last background is gone and the
    // lines fade out.
    EXPECT_EQ(at(1, 5, 5), 0u);
}

TEST_F(SymbolGame, AClickFastForwardsTheRollOnlyAfterTheGameIsCleared) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared);
        play({cleared ? "!E999 = 1" : "!E998 = 1", "!S192 = 24", "@ROLLMODE 1,320,50", "ONE", ":MORE", "TWO", "@GO MORE"},
             46, {},
             "40 click left\n");
        const size_t at = json.find("{\"text\": \"ONE\", \"x\": ");
        ASSERT_NE(at, std::string::npos) << json;
        const int y = std::stoi(json.substr(json.find("\"y\": ", at) + 5));
        if (cleared)
            EXPECT_LT(y, 500) << json;
        else
            EXPECT_GT(y, 540) << json;
    }
}

} // namespace
} // namespace qarn
