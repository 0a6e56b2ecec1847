// The character page: the message file's lines read safely, the page keys
// with locked characters and the empty place, opening with the centre
// figure, face steps over missing combinations and the polled message file.
#include <gtest/gtest.h>

#include <filesystem>

#include "screens/character_page.h"
#include "screens/extras_viewer.h"
#include "support/script_world.h"

namespace qarn {
namespace {

using test::sjis;

TEST(MessageFile, FirstLinesOnlyAndBadBytesReplaced) {
    // A full-width space stands in for the speaker when the first line is empty or the file has no
    // text.
    const std::string wide = sjis("　");
    const struct {
        std::string bytes, speaker;
        std::vector<std::string> lines;
    } cases[] = {
        {sjis("ミカ\r\n一行目\n二行目\n三行目\n"), sjis("ミカ"), {sjis("一行目"), sjis("二行目")}},
        {"\nhello", wide, {"hello"}},
        {"", wide, {}},
        {std::string("A\x01\xff\x81", 4) + "\nB", "A???", {"B"}},
        {std::string(100000, 'x'), std::string(256, 'x'), {}},
    };
    for (const auto& c : cases) {
        // The first line is the speaker and at most two more are kept, so the third text line is
        // dropped. A control byte, an invalid byte and a lead byte without its trail each become
        // one "?", and a speaker of 100000 bytes is cut to 256.
        const MessageFileText t = parseMessageFile(c.bytes);
        EXPECT_EQ(t.speaker, c.speaker);
        EXPECT_EQ(t.lines, c.lines);
    }
}

// All flags are off, so "CONDITION:5" below is not met.
const uint8_t kNoFlags[125] = {};

TEST(CharacterPageKeys, ALockedConditionAfterBodyAndFaceShowsQuestionMarks) {
    // The condition comes last in its block, after the body and face have been read. Locking
    // therefore has to take back what is already stored and not merely skip later lines.
    const CharPageDef d = parseCharacterPage({"AXIS_BTN:0,100,200,400,50,30", sjis("CHARA:ミカ,#MK,ユイ,#YU")},
                                             {{"BODY:A,1,B,2", "FACE:X,1"}, {"BODY:A,1", "FACE:X,1", "CONDITION:5"}},
                                             kNoFlags, sizeof kNoFlags);
    // Two characters from CHARA and the empty place behind them.
    ASSERT_EQ(d.characters.size(), 3u);
    EXPECT_EQ(d.characters[0].bodies.size(), 2u);
    EXPECT_EQ(d.characters[1].name, sjis("？？？"));
    // The prefix is hidden along with the name, so it no longer gives "#YU" away.
    EXPECT_EQ(d.characters[1].prefix, sjis("？？？"));
    EXPECT_TRUE(d.characters[1].bodies.empty());
    EXPECT_TRUE(d.characters[1].faces.empty());
    EXPECT_EQ(d.characters[2].name, sjis("なし")) << "AXIS_BTN before CHARA adds the empty place";
}

// A small game with one page and one character. open() must succeed before a test touches the
// viewer, since it returns false when the start fails or the page is not showing.
struct CharacterWorld : test::ScriptWorld {
    bool open() {
        add("_view", {"#RULE_VIEWER", ":VIEW_0", "{", "}", ":VIEW_1", "{", "TYPE:4", "SET:1",
                      "AXIS_BTN:0,100,200,400,50,30", "CHARA:MIKA,#MK", "SEL_Y:10,40,70,100,20", "SEL_X:0,20,100,20",
                      "}", "{", "BODY:UNIFORM,U", "FACE:SMILE,1,ANGRY,2,SAD,3", "}"});
        // The long sleep holds the script still while the tests call the viewer's functions
        // directly.
        add("_start", {"!G62 = 1", "@VIEWER 1", "@SLEEP 60000"});
        e.shell.screenWidth = 640, e.shell.screenHeight = 480;
        e.graphics.resize(640, 480);
        // Names are made of prefix, body and face number: "#MK" + "U" + "1". "#MKU2" is left out
        // on purpose to give the face steps a gap. The list is set before start() because the page
        // looks for its figure on opening.
        e.sets.spriteSetNames = {"#MKU1", "#MKU3"};
        if (!start()) return false;
        frames(2);
        return e.game.mode == ModeViewer;
    }
    const CharPlace& centre() const { return e.viewer.chars.places[2]; }
};

TEST(CharacterPage, OpensWithTheCentreFigureAndFaceStepsSkipMissingSets) {
    CharacterWorld w;
    ASSERT_TRUE(w.open());
    const CharViewState& s = w.e.viewer.chars;
    EXPECT_EQ(s.selected, 2);
    // MIKA is character 0, so 1 is the empty place added because of AXIS_BTN.
    EXPECT_EQ(s.places[1].character, 1) << "the left place shows nobody";
    EXPECT_EQ(s.places[3].character, 1);
    EXPECT_EQ(w.e.layers.sprites[0].name, "");
    EXPECT_EQ(w.e.layers.sprites[1].name, "#MKU1");
    EXPECT_EQ(s.rows[0], "MIKA");
    EXPECT_EQ(s.rows[2], "SMILE");
    // The next face: "#MKU2" is not a sprite set, so ANGRY is passed over.
    w.e.shell.mouseX = 105, w.e.shell.mouseY = 75;
    // Finds the button under the pointer. The presses that follow act on it without another move.
    viewerMove(w.e);
    EXPECT_EQ(w.e.viewer.hovered, 125);
    viewerPress(w.e, ButtonLeft);
    // From face 0 the step passes 1 and lands on 2, whose set "#MKU3" exists.
    EXPECT_EQ(w.centre().face, 2);
    EXPECT_EQ(s.rows[2], "SAD");
    EXPECT_EQ(w.e.layers.sprites[1].name, "#MKU3");
    viewerPress(w.e, ButtonLeft);
    EXPECT_EQ(w.centre().face, 0) << "on round to the first face";
    // Without any existing combination body and face return to the first.
    w.e.sets.spriteSetNames = {"#MKU1"};
    w.e.viewer.chars.places[2].face = 2;
    viewerPress(w.e, ButtonLeft);
    EXPECT_EQ(w.centre().face, 0);
    EXPECT_EQ(w.centre().body, 0);
}

TEST(CharacterPage, TheMessageFileIsPolledByItsTime) {
    CharacterWorld w;
    ASSERT_TRUE(w.open());
    CharViewState& s = w.e.viewer.chars;
    // No message file exists yet, so the page shows its built-in explanation.
    EXPECT_EQ(s.message.speaker, sjis("メッセージ機能の説明"));
    const std::filesystem::path file = w.dir / std::filesystem::path(u8"メッセージ.txt");
    test::writeFile(file, sjis("ミカ\nこんにちは\n"));
    // Makes sure the game folder finds the file under this name; otherwise the checks below would
    // fail for a reason that has nothing to do with reading it.
    ASSERT_TRUE(w.e.folders.game.find(sjis("メッセージ.txt"))) << file;
    ReadMessageFile(w.e, 1);
    EXPECT_EQ(s.message.speaker, sjis("ミカ"));
    test::writeFile(file, sjis("ユイ\nまたね\n"));
    // Both writes can fall within the same step of the file clock. Moving the time on by two
    // seconds makes sure that the poll sees a change.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    ReadMessageFile(w.e, 1);
    EXPECT_EQ(s.message.speaker, sjis("ユイ"));
    EXPECT_EQ(s.message.lines, std::vector<std::string>{sjis("またね")});
    std::filesystem::remove(file);
    // With the file gone the text last read must not stay: the explanation and its two lines come
    // back.
    ReadMessageFile(w.e, 1);
    EXPECT_EQ(s.message.speaker, sjis("メッセージ機能の説明"));
    EXPECT_EQ(s.message.lines.size(), 2u);
}

} // namespace
} // namespace qarn
