// The scene tree end to end: a game built by qnd with a "seltree" section
// of two chapters (page marks in both), an entry of twelve scenes of which
// five are reached, and one-colour view pictures, played headless with
// scripted pointer moves and clicks; the state dump shows the level, page,
// listed nodes and hover, the screenshots the masks and written texts.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"
#include "support/run_process.h"
#include "support/headless_play.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

constexpr uint32_t kChapters = 0x000040, kEntries = 0x002000, kScenes = 0x200000, kLit = 0x00C800,
                   kMask = 0x404040, kExit = 0x808000, kExitLit = 0xC8C800;

struct SceneTreeGame : testing::Test, test::SourceGame, test::HeadlessPlay {

    void SetUp() override {
        writeSourceFolder("Tree");
        writeColourPicture("CP01", 640, 480, kChapters);
        writeColourPicture("CP01_ONM", 100, 30, kLit);
        writeColourPicture("CP01_MASK", 100, 30, kMask);
        writeColourPicture("CHA", 640, 480, kEntries);
        writeColourPicture("CHA_ONM", 200, 30, kLit);
        writeColourPicture("CHA_MASK", 200, 30, kMask);
        writeColourPicture("ENA", 640, 480, kScenes);
        writeColourPicture("ENA_ONM", 200, 20, kLit);
        writeColourPicture("ENA_MASK", 200, 20, kMask);
        writeColourPicture("ST_EXIT", 40, 40, kExit);
        writeColourPicture("ST_EXIT_ONM", 40, 40, kExitLit);
        for (const char* a : {"PG_L", "PG_R"}) {
            writeColourPicture(a, 20, 20, kExit);
            writeColourPicture(std::string(a) + "_ONM", 20, 20, kExitLit);
        }
        for (int j = 1; j <= 10; ++j) {
            writeColourPicture("PG_P" + std::to_string(j), 20, 20, kExit);
            writeColourPicture("PG_P" + std::to_string(j) + "_ONM", 20, 20, kExitLit);
        }
        std::string tree = "#RULE_ETC\nEXIT:600,440,640,480\nPAGE:10,440,40,440";
        for (int j = 0; j < 10; ++j) tree += "," + std::to_string(100 + 30 * j) + ",440";
        tree += "\nDESC1,0,0,12\nDESC2,0,0,12\nDESC3,210,0,10,210,12,10,210,24,10\n"
                "●1,20,20,CHAPTER A,CHA\n○2,20,20,ENTRY ONE,ENA\n・10,20,20,L1\\NL2\\NL3,SC1\n"
                "・11,20,100,SCENE TWO,SC2.PART2\n";
        for (int k = 0; k < 10; ++k)
            tree += "・" + std::to_string(12 + k) + ",20," + std::to_string(140 + 25 * k) + ",S,SC1\n";
        tree += "▲0\n○3,20,20,ENTRY TWO,ENB\n●4,20,80,CHAPTER B,CHB\n○5,20,20,ENTRY B1,ENC\n▲0\n"
                "○6,20,20,ENTRY B2,END\n";
        writeFile(src / "scripts" / "seltree.S", tree);
        writeFile(src / "scripts" / "sc1.S", "!V3 = 1\n:PART2\n!V4 = 1\n@CLICK\n");
        writeFile(src / "scripts" / "sc2.S", "!V5 = 1\n:PART2\n!V6 = 1\n@CLICK\n");
    }
    void play(const std::vector<std::string>& start, int frames, const std::vector<int>& shotFrames,
              const std::string& events) {
        std::vector<std::string> lines{"!E1 = 1", "!E2 = 1", "!E10 = 1", "!E11 = 1", "!E12 = 1", "!E13 = 1",
                                       "!E14 = 1"};
        lines.insert(lines.end(), start.begin(), start.end());
        lines.insert(lines.end(), {"!V1 = 5", "@CLICK"});
        buildWithStart(lines);
        if (HasFatalFailure()) return;
        HeadlessPlay::run(*this, game, frames, shotFrames, events);
    }
    // Pixels of the box x1 <= x < x2, y1 <= y < y2 that differ from the colour.
    int written(size_t shot, int x1, int y1, int x2, int y2, uint32_t rgb) const {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) n += at(shot, x, y) != rgb;
        return n;
    }
};

// The pointer positions of the test's tree.
const char* const kChapterA = "move 30 30\n";
const char* const kEntryOne = "move 30 30\n";
const char* const kPrev = "move 15 445\n";
const char* const kNext = "move 45 445\n";
const char* const kThirdPage = "move 165 445\n";

std::string event(int frame, const char* action) { return std::to_string(frame) + " " + action; }
std::string clickAt(int frame, const char* move, const char* button = "left") {
    return event(frame, move) + std::to_string(frame + 1) + " click " + button + "\n";
}

TEST_F(SceneTreeGame, LevelsPagesArrowsAndPageButtonsListTheRightNodes) {
    const struct {
        std::string events;
        std::vector<std::string> expected;
    } cases[] = {
        // The chapter: one page mark gives two pages; the entry's scenes
        // counted 5 of 12.
        {clickAt(30, kChapterA),
         {"\"level\": 1, \"selection\": [0, 0], \"page\": 0, \"pageCount\": 2",
          "\"listed\": [{\"node\": 1, \"kind\": 3, \"seen\": true, \"seenCount\": 5, \"totalCount\": 12}]"}},
        // The previous arrow on page 0 goes to the last page.
        {clickAt(30, kChapterA) + clickAt(50, kPrev), {"\"page\": 1, \"pageCount\": 2", "\"listed\": [{\"node\": 15,"}},
        // The next arrow on the last page goes to page 0.
        {clickAt(30, kChapterA) + clickAt(50, kPrev) + clickAt(70, kNext), {"\"page\": 0, \"pageCount\": 2"}},
        // A page button past the last page counts page marks on into the
        // next chapter.
        {clickAt(30, kChapterA) + clickAt(50, kThirdPage), {"\"page\": 2,", "\"listed\": [{\"node\": 19,"}},
        // The entry's twelve scenes; a right press goes back to level 1 on
        // the same page; a right press at level 0 closes the tree.
        {clickAt(30, kChapterA) + clickAt(50, kEntryOne),
         {"\"level\": 2, \"selection\": [0, 0], \"page\": 0, \"pageCount\": 0", "{\"node\": 13, \"kind\": 4"}},
        {clickAt(30, kChapterA) + clickAt(50, kPrev) + clickAt(70, kPrev) + clickAt(90, kEntryOne) +
             "110 click right\n",
         {"\"level\": 1, \"selection\": [0, 0], \"page\": 0, \"pageCount\": 2", "\"mode\": 9,"}},
        {"30 click right\n", {"\"sceneTree\": {\"open\": false", "\"V1\": 5", "\"mode\": 1,"}},
        // The exit rectangle: its right and bottom edges are outside.
        {event(30, "move 639 479\n"), {"\"hover\": 100,"}},
        {event(30, "move 599 479\n"), {"\"hover\": 0,"}},
        // An unavailable chapter cannot be hovered.
        {event(30, "move 30 90\n"), {"\"hover\": 0,", "\"level\": 0,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        play({"@SELTREE"}, 140, {}, c.events);
        for (const std::string& text : c.expected) EXPECT_TRUE(dumps(text)) << text << "\n" << json;
    }
}

TEST_F(SceneTreeGame, TheViewsShowMasksHighlightsCountsAndDescriptionLines) {
    play({"@SELTREE"}, 100, {18, 30, 60}, event(10, "move 30 30\n") + "20 click left\n" + "40 click left\n" +
                                              event(50, "move 30 105\n"));
    ASSERT_EQ(shots.size(), 3u);
    // Chapters: A hovered (highlight), B not reached (mask), the exit.
    EXPECT_EQ(at(0, 25, 25), kLit);
    EXPECT_EQ(at(0, 25, 85), kMask);
    EXPECT_EQ(at(0, 610, 450), kExit);
    EXPECT_EQ(at(0, 15, 445), kChapters) << "no page controls at the chapters";
    // Entries: the count "[05/12]" written at (x + 304, y + 14), the page
    // controls with the current page's button lit.
    EXPECT_GT(written(1, 324, 34, 420, 56, kEntries), 20);
    EXPECT_EQ(written(1, 324, 60, 420, 80, kEntries), 0);
    EXPECT_EQ(at(1, 15, 445), kExit);
    EXPECT_EQ(at(1, 105, 445), kExitLit);
    EXPECT_EQ(at(1, 135, 445), kExit);
    // Scenes: the description with two "\N" on three lines of DESC3, the
    // unreached scenes masked, the hovered scene lit.
    for (int line = 0; line < 3; ++line)
        EXPECT_GT(written(2, 230, 20 + 12 * line, 330, 30 + 12 * line, kScenes), 5) << line;
    EXPECT_EQ(written(2, 230, 62, 330, 95, kScenes), 0) << "nothing below the third line";
    EXPECT_EQ(at(2, 25, 105), kLit);
    EXPECT_EQ(at(2, 25, 145 + 25 * 3), kMask) << "scene flag 15 is not set";
    EXPECT_EQ(at(2, 25, 145 + 25 * 2), kScenes) << "scene flag 14 is set";
}

TEST_F(SceneTreeGame, AChosenSceneRunsAsARecollectionFromItsLabelOrItsStart) {
    const struct {
        const char* move;
        std::vector<std::string> expected, absent;
    } cases[] = {
        {"move 30 105\n", {"\"V6\": 1", "\"script\": \"SC2\"", "\"S1\": 2"}, {"\"V5\"", "\"V1\""}},
        {"move 30 25\n", {"\"V3\": 1", "\"V4\": 1", "\"script\": \"SC1\""}, {"\"V1\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        play({"@SELTREE"}, 300, {}, clickAt(30, kChapterA) + clickAt(50, kEntryOne) + clickAt(70, c.move));
        for (const std::string& text : c.expected) EXPECT_TRUE(dumps(text)) << text << "\n" << json;
        for (const std::string& text : c.absent) EXPECT_FALSE(dumps(text)) << text << "\n" << json;
        EXPECT_TRUE(dumps("\"sceneTree\": {\"open\": false")) << json;
        EXPECT_TRUE(dumps("\"mode\": 1,")) << json;
    }
}

TEST_F(SceneTreeGame, ContinueReturnsToTheRememberedPositionAndViewOnlyWhenThereIsOne) {
    writeFile(src / "scripts" / "sc2.S", "!V6 = 1\n@SELTREE CONTINUE\n!V7 = 1\n@CLICK\n");
    const std::string toScene = clickAt(30, kChapterA) + clickAt(50, kEntryOne) + clickAt(70, "move 30 105\n");
    const struct {
        std::vector<std::string> start;
        int frames;
        std::string events;
        std::vector<std::string> expected, absent;
    } cases[] = {
        // Back in the tree at the scene's view, the main script at the
        // remembered place in the script that opened the tree.
        {{"@SELTREE"}, 300, toScene,
         {"\"V6\": 1", "\"level\": 2, \"selection\": [0, 0]", "\"mode\": 9,", "\"script\": \"_START\"",
          "\"callStack\": []"},
         {"\"V7\"", "\"V1\""}},
        // Leaving the tree goes on after the first SELTREE.
        {{"@SELTREE"}, 400, toScene + "300 click right\n320 click right\n340 click right\n",
         {"\"V6\": 1", "\"V1\": 5", "\"sceneTree\": {\"open\": false", "\"mode\": 1,"},
         {"\"V7\""}},
        // Nothing remembered: the script is not moved, the tree opens at
        // the chapters.
        {{"@SELTREE CONTINUE", "!V8 = 1"}, 120, "60 click right\n",
         {"\"V8\": 1", "\"V1\": 5", "\"level\": 0,", "\"savedScript\": \"\""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        play(c.start, c.frames, {}, c.events);
        for (const std::string& text : c.expected) EXPECT_TRUE(dumps(text)) << text << "\n" << json;
        for (const std::string& text : c.absent) EXPECT_FALSE(dumps(text)) << text << "\n" << json;
    }
}

TEST_F(SceneTreeGame, FullMakesEveryNodeAvailable) {
    play({"@SELTREE FULL", "@SELTREE"}, 80, {}, clickAt(30, kChapterA));
    EXPECT_TRUE(dumps("\"seenCount\": 12, \"totalCount\": 12")) << json;
    EXPECT_TRUE(dumps("\"E21\": 1")) << json;
    // Chapter B, now available, has none of its pictures: its view opens
    // with what was found, and its hit boxes are empty.
    play({"@SELTREE FULL", "@SELTREE"}, 100, {90}, clickAt(30, "move 30 90\n") + clickAt(60, "move 30 30\n"));
    EXPECT_TRUE(dumps("\"level\": 1, \"selection\": [1, 0], \"page\": 0, \"pageCount\": 2")) << json;
    EXPECT_TRUE(dumps("\"listed\": [{\"node\": 17,")) << json;
    EXPECT_EQ(at(0, 300, 200), 0u) << "no background picture";
    EXPECT_EQ(at(0, 610, 450), kExit);
}

} // namespace
} // namespace qarn
