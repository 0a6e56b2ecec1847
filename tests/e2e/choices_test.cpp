// Choices and click maps end to end: small games built by qnd, played
// headless with scripted pointer, button and key events; the state dump
// shows the branch taken and the screenshots the choice frames and maps.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/graphics/image_files.h"
#include "support/colour_pictures.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::Rgb;
using test::writeFile;

const Rgb kBack{0, 0, 128};      // "S008"
const Rgb kFrame{0, 0, 200};     // sys_sel
const Rgb kLitFrame{200, 0, 0};  // sys_sel2

struct Shot {
    DecodedImage image;
    Rgb at(int x, int y) const { return test::rgbOf(image.pixels[size_t(y) * size_t(image.width) + size_t(x)]); }
    // Whether any pixel of the rectangle satisfies `test`.
    template <typename Test>
    bool any(int x1, int y1, int x2, int y2, Test test) const {
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x)
                if (test(at(x, y))) return true;
        return false;
    }
};

struct ChoiceGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";
    std::string json;
    std::map<int, Shot> shots;

    void SetUp() override {
        config("");
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        picture("sys_sel", 200, 40, kFrame);
        picture("sys_sel2", 200, 40, kLitFrame);
    }
    // A 640 x 480 game; `extra` adds configuration lines.
    void config(const std::string& extra) {
        writeFile(src / "config.txt", "game_name = \"Choices\"\ngame_title = \"Choices\"\nsize_code = 0\n"
                                      "base_font_size = 20\n" + extra);
    }
    // An opaque picture of one colour.
    void picture(const std::string& name, int w, int h, Rgb c) {
        ASSERT_TRUE(test::writeColourPng(src / "pictures" / (name + ".png"), w, h, c));
    }
    void mapFile(const std::vector<std::string>& lines) {
        std::string text = "#RULE_MAP_OLD\n";
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_MAP.S", text);
    }
    // Plays the script with the events for `frames` passes, screenshots at
    // the given frames.
    void play(const std::vector<std::string>& lines, const std::string& events, int frames = 40,
              const std::vector<int>& shotFrames = {}) {
        // Effects shortened: the screen changes of these scripts happen at once.
        std::string text = "!G62 = 1\n";
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_start.S", text);
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        writeFile(home / "events.txt", events);
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--events",
                                         (home / "events.txt").string(), "--dump-state", dump};
        for (int f : shotFrames) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + (home / ("shot" + std::to_string(f) + ".png")).string());
        }
        args.push_back(game.string());
        auto run = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(dump);
        shots.clear();
        for (int f : shotFrames) {
            const std::string bytes = readFile(home / ("shot" + std::to_string(f) + ".png"));
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            ASSERT_TRUE(image) << f;
            shots[f] = Shot{*image};
        }
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
    // The number after "KEY": in the dump (the first one), or -999.
    long number(const std::string& key) const {
        const size_t at = json.find("\"" + key + "\": ");
        if (at == std::string::npos) return -999;
        return std::stol(json.substr(at + key.size() + 4));
    }
    long var(const std::string& name) const {
        const long v = number(name);
        return v == -999 ? 0 : v;
    }
};

// Three options; each sets V1 to its number, and V2 = 7 runs after the block.
std::vector<std::string> threeChoices(std::vector<std::string> before = {}) {
    std::vector<std::string> lines = std::move(before);
    for (const char* l : {"@BG S008", "@SELECT", "{", "<一つ目", "!V1 = 1", "<二つ目", "!V1 = 2", "<三つ目",
                          "!V1 = 3", "}", "!V2 = 7", "@CLICK"})
        lines.push_back(l);
    return lines;
}

// An opaque colour blended into a pixel image (the click map's base) at
// full alpha: each channel becomes (c x 255) >> 8.
Rgb intoPicture(Rgb c) { return {c.r * 255 >> 8, c.g * 255 >> 8, c.b * 255 >> 8}; }

bool whiteText(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool yellowText(Rgb c) { return c.r > 200 && c.g > 200 && c.b < 100; }

TEST_F(ChoiceGame, TheColumnLiesAroundTheCentreWithItsTexts) {
    // h = 40, spacing 20 (0 in the configuration), centre 240 (half the
    // screen): y = 150, 210, 270; the column is centred (x = 220).
    play(threeChoices(), "10 move 300 215\n", 20, {15});
    const Shot& s = shots[15];
    for (int y : {150, 189, 270, 309}) EXPECT_EQ(s.at(225, y), kFrame) << y;
    for (int y : {210, 249}) EXPECT_EQ(s.at(225, y), kLitFrame) << y;
    for (int y : {149, 190, 209, 250, 269, 310}) EXPECT_EQ(s.at(225, y), kBack) << y;
    EXPECT_EQ(s.at(219, 160), kBack);
    EXPECT_EQ(s.at(419, 160), kFrame);
    EXPECT_EQ(s.at(420, 160), kBack);
    // The texts: white in the normal frames, yellow (S33) in the hovered one.
    EXPECT_TRUE(s.any(220, 150, 420, 190, whiteText));
    EXPECT_FALSE(s.any(220, 150, 420, 190, yellowText));
    EXPECT_TRUE(s.any(220, 210, 420, 250, yellowText));
    EXPECT_TRUE(dumps("\"options\": [\"一つ目\", \"二つ目\", \"三つ目\"], \"count\": 3, \"hover\": 2")) << json;
    EXPECT_TRUE(dumps("\"rects\": [[220, 150, 420, 190], [220, 210, 420, 250], [220, 270, 420, 310]]")) << json;
    EXPECT_EQ(number("gameMode"), 2);

    // Configured centre 300, column 100, spacing 10: y = 225, 275, 325.
    config("choice_value_1872 = 300\nchoice_value_1874 = 100\nchoice_value_1876 = 10\n");
    play(threeChoices(), "", 20, {15});
    EXPECT_TRUE(dumps("\"rects\": [[100, 225, 300, 265], [100, 275, 300, 315], [100, 325, 300, 365]]")) << json;
    EXPECT_EQ(shots[15].at(100, 225), kFrame);
    EXPECT_EQ(shots[15].at(100, 224), kBack);

    // No configured centre while the message window is set up (S14): half
    // of the normal window's y (300), y = 60, 120, 180.
    config("normal_window = 20, 30, 20, 4, 600, 160, 20, 300, 560, 120, 20, 20\n");
    play(threeChoices({"@TW_SET 1"}), "", 20);
    EXPECT_TRUE(dumps("\"rects\": [[220, 60, 420, 100], [220, 120, 420, 160], [220, 180, 420, 220]]")) << json;
}

TEST_F(ChoiceGame, AClickChoosesTheBranchUnderThePointer) {
    const struct {
        int y;
        long v1;
    } cases[] = {{160, 1}, {230, 2}, {300, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        play(threeChoices(), "10 move 300 " + std::to_string(c.y) + "\n12 click left\n");
        EXPECT_EQ(var("V1"), c.v1) << json;
        EXPECT_EQ(var("V2"), 7);
        EXPECT_EQ(number("mode"), 1);
        EXPECT_EQ(number("blockDepth"), 0);
    }
    // Between the frames a click does nothing.
    play(threeChoices(), "10 move 300 200\n12 click left\n");
    EXPECT_EQ(number("mode"), 2);
    EXPECT_EQ(var("V1"), 0);
}

TEST_F(ChoiceGame, TheDecideAnimationDelaysTheReturnToPlay) {
    // S22 = 0: the press itself returns to play (the run ends in the frame of
    // the press); S22 = 1: 20 frames counted once per choice drawn, so three
    // choices close after 7 frames; a right click stops the animation.
    const struct {
        int s22;
        int frames;
        const char* events;
        long mode;
    } cases[] = {
        {0, 13, "10 move 300 230\n12 down left\n", 1},
        {1, 13, "10 move 300 230\n12 down left\n", 2},
        {1, 16, "10 move 300 230\n12 down left\n", 2},
        {1, 22, "10 move 300 230\n12 down left\n", 1},
        {1, 30, "10 move 300 230\n12 click left\n14 click right\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s22 << " " << c.frames << " " << c.events);
        play(threeChoices({"!S22 = " + std::to_string(c.s22)}), c.events, c.frames);
        EXPECT_EQ(number("mode"), c.mode) << json;
        EXPECT_EQ(number("decided"), 2);
    }
}

TEST_F(ChoiceGame, TheDecideAnimationBlinksTheTexts) {
    // S22 = 1 counts 20 down once for each choice drawn; a text is hidden
    // while bit 2 of the count is set: the press frame leaves 19, 18, 17
    // (all shown), the next 16 (shown), 15, 14 (hidden), the next 13, 12
    // (hidden) and 11 (shown).
    play(threeChoices({"!S22 = 1"}), "10 move 300 230\n12 down left\n", 16, {12, 13, 14});
    auto text = [](Rgb c) { return whiteText(c) || yellowText(c); };
    const int tops[3] = {150, 210, 270};
    const bool shown[3][3] = {{true, true, true}, {true, false, false}, {false, false, true}};
    for (int f = 0; f < 3; ++f)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shots[12 + f].any(220, tops[i], 420, tops[i] + 40, text), shown[f][i]) << f << " " << i;
    // The frames stay, the decided one lit.
    EXPECT_EQ(shots[14].at(225, 215), kLitFrame);
    EXPECT_EQ(shots[14].at(225, 155), kFrame);
}

TEST_F(ChoiceGame, RightClickTakesTheCancelOptionOnlyWhenThereIsOne) {
    play(threeChoices(), "10 move 300 230\n12 click right\n");
    EXPECT_EQ(number("mode"), 2) << json;
    EXPECT_EQ(var("V1"), 0);
    EXPECT_TRUE(dumps("\"cancelTarget\": 0")) << json;

    play({"@BG S008", "@SELECT", "{", "<一つ目", "!V1 = 1", "<cancel", "!V1 = 9", "<二つ目", "!V1 = 2", "}",
          "!V2 = 7", "@CLICK"},
         "10 move 300 230\n12 click right\n");
    EXPECT_EQ(var("V1"), 9) << json;
    EXPECT_EQ(var("V2"), 7);
    EXPECT_EQ(number("mode"), 1);
    // The cancel option is not among the frames, and Escape is a right press.
    play({"@BG S008", "@SELECT", "{", "<一つ目", "!V1 = 1", "<cancel", "!V1 = 9", "<二つ目", "!V1 = 2", "}",
          "@CLICK"},
         "", 20);
    EXPECT_TRUE(dumps("\"options\": [\"一つ目\", \"二つ目\"], \"count\": 2")) << json;
    play({"@BG S008", "@SELECT", "{", "<一つ目", "!V1 = 1", "<CANCEL", "!V1 = 9", "}", "@CLICK"}, "12 key esc\n");
    EXPECT_EQ(var("V1"), 9) << json;
}

TEST_F(ChoiceGame, ChoosingEndsSkipModeUnlessG55IsSet) {
    // Ctrl held turns skip mode on; it stays held while the choice is made.
    for (int g55 : {0, 1}) {
        SCOPED_TRACE(g55);
        play(threeChoices({"!G55 = " + std::to_string(g55)}), "5 keydown ctrl\n10 move 300 160\n12 click left\n");
        EXPECT_EQ(var("V1"), 1) << json;
        EXPECT_EQ(number("skip"), g55);
        EXPECT_EQ(var("S8"), g55);
    }
}

TEST_F(ChoiceGame, TheArrowKeysAndEnterChooseAsThePointerDoes) {
    const struct {
        const char* keys;
        long v1;
    } cases[] = {
        {"10 key down\n12 key down\n14 key enter\n", 2},
        {"10 key up\n12 key enter\n", 3},               // up from nothing: the last
        {"10 key down\n12 key up\n14 key enter\n", 1},   // up at the first stays there
        {"10 key down\n12 key down\n14 key down\n16 key down\n18 key enter\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        play(threeChoices(), c.keys);
        EXPECT_EQ(var("V1"), c.v1) << json;
        EXPECT_EQ(number("mode"), 1);
    }
    // The pointer follows the keys (and the highlight shows it), and G60
    // puts it on the first choice as the choice opens.
    play(threeChoices(), "10 key down\n12 key down\n", 20, {15});
    EXPECT_EQ(number("hover"), 2);
    EXPECT_EQ(number("mouseX"), 221);
    EXPECT_EQ(number("mouseY"), 211);
    EXPECT_EQ(shots[15].at(225, 215), kLitFrame);
    play(threeChoices({"!G60 = 1"}), "", 20);
    EXPECT_EQ(number("mouseY"), 151);
    EXPECT_EQ(number("hover"), 1);
}

// A click map of type 0: three areas on the top edge for three options, the
// second disabled (V5 = 1).
struct ClickMapGame : ChoiceGame {
    const Rgb base{0, 80, 0}, lit{250, 250, 0};
    void SetUp() override {
        ChoiceGame::SetUp();
        picture("MAPBASE", 640, 480, base);
        picture("MAPLIT", 640, 480, lit);
    }
    static std::vector<std::string> script(const std::string& map) {
        return {"!V5 = 1", "@CLICKMAP " + map, "{", "<a", "!V1 = 1", "<(V5 = 0)b", "!V1 = 2", "<c",
                "!V1 = 3", "}", "!V2 = 7", "@CLICK"};
    }
};

TEST_F(ClickMapGame, AreasOfDisabledOptionsAreSkipped) {
    mapFile({":ROOM", "TYPE,0", "GRA:MAPBASE,MAPLIT", "0,0,0,100,100", "0,200,0,300,100", "0,400,0,500,100"});
    // The second line stood for the disabled option: the third line is the
    // second area and stands for option c.
    play(script("room"), "10 move 450 50\n12 click left\n", 40, {11, 20});
    EXPECT_EQ(var("V1"), 3) << json;
    EXPECT_EQ(var("V2"), 7);
    const Shot& hovered = shots[11];
    EXPECT_EQ(hovered.at(450, 50), lit);
    EXPECT_EQ(hovered.at(250, 50), base);
    EXPECT_EQ(hovered.at(50, 50), base);
    EXPECT_EQ(hovered.at(450, 150), base);
    // Closed, the map stays as the background with the highlight kept.
    EXPECT_EQ(shots[20].at(450, 50), intoPicture(lit));
    EXPECT_EQ(shots[20].at(50, 150), base);

    // The same map open: the dump lists its areas; a click outside every
    // area (and on the skipped one) does nothing.
    play(script("room"), "10 move 250 50\n12 click left\n14 move 600 400\n16 click left\n", 30);
    EXPECT_EQ(number("mode"), 3) << json;
    EXPECT_EQ(var("V1"), 0);
    EXPECT_TRUE(dumps("\"count\": 2, \"hover\": 0")) << json;
    EXPECT_TRUE(dumps("\"rects\": [[0, 0, 100, 100], [400, 0, 500, 100]]")) << json;
    EXPECT_TRUE(dumps("\"map\": \"ROOM\", \"mapType\": 0, \"partsAllowed\": false")) << json;
}

TEST_F(ClickMapGame, HighlightsFadeOutSlowlyOnlyWithTheFadeFlag) {
    // Left the area at frame 11: a "*" area fades by 1/16 a frame, a "0" one
    // vanishes at once.
    mapFile({":ROOM", "TYPE,0", "GRA:MAPBASE,MAPLIT", "*,0,0,100,100", "0,200,0,300,100", "0,400,0,500,100"});
    play(script("room"), "8 move 50 50\n10 move 450 50\n11 move 600 300\n", 20, {14});
    const Rgb faded = shots[14].at(50, 50);
    EXPECT_NE(faded, base);
    EXPECT_NE(faded, lit);
    EXPECT_GT(faded.r, base.r);
    EXPECT_EQ(shots[14].at(450, 50), base);
}

TEST_F(ClickMapGame, AMissingMapShowsNothingAndPlayGoesOn) {
    mapFile({":ROOM", "0,0,0,100,100"});
    play(script("nowhere"), "", 20);
    EXPECT_EQ(number("mode"), 1) << json;
    EXPECT_EQ(var("V2"), 7);
    EXPECT_EQ(var("V1"), 0);
    EXPECT_EQ(number("blockDepth"), 0);
}

TEST_F(ClickMapGame, BadAreaLinesAreSkippedAndTheRestWork) {
    // Missing fields, a negative and a huge rectangle, an unknown type: each
    // is reported and skipped; the good line after them is the first area.
    mapFile({":ROOM", "TYPE,0", "GRA:MAPBASE,MAPLIT", "TYPE,9", "0,10,10", "0,-5,0,100,100", "0,0,0,99999,100",
             "0,0,200,100,300", "0,0,300,100,400", "0,0,400,100,480"});
    // The three bad lines stood for options a, b (disabled) and c; the rest
    // are past the options.
    play(script("room"), "10 move 50 250\n12 click left\n", 20);
    EXPECT_EQ(number("mode"), 3) << json;
    EXPECT_TRUE(dumps("\"count\": 0")) << json;
    // Lines past the options are reported and skipped; the others work.
    mapFile({":ROOM", "GRA:MAPBASE,MAPLIT", "0,0,200,100,300", "0,200,200,300,300", "0,300,200,400,300",
             "0,400,200,500,300", "0,500,200,600,300"});
    play(script("room"), "10 move 450 250\n12 click left\n14 move 350 250\n16 click left\n", 30);
    EXPECT_EQ(var("V1"), 3) << json;
    EXPECT_EQ(number("mode"), 1);
}

TEST_F(ClickMapGame, TypeThreeAreasStandForTheirOptionNumbers) {
    const Rgb normal{0, 0, 250}, hovered{250, 0, 250}, disabled{90, 90, 90};
    picture("N", 100, 100, normal);
    picture("H", 100, 100, hovered);
    picture("X", 100, 100, disabled);
    mapFile({":ROOM", "TYPE,3", "GRA:MAPBASE,0", "0,0,N,H,,X", "200,0,N,H,,X", "400,0,N,H,,X"});
    // Option b is disabled: its area shows its disabled picture and cannot
    // be hovered; the third area still stands for option c.
    play(script("room"), "10 move 250 50\n11 move 50 50\n14 move 250 50\n16 click left\n18 move 450 50\n"
                         "20 click left\n",
         40, {12, 15, 19});
    EXPECT_EQ(shots[12].at(50, 50), hovered);
    EXPECT_EQ(shots[12].at(250, 50), disabled);
    EXPECT_EQ(shots[12].at(450, 50), normal);
    EXPECT_EQ(shots[12].at(50, 150), base);
    EXPECT_EQ(shots[15].at(250, 50), disabled);
    EXPECT_EQ(shots[19].at(450, 50), hovered);
    EXPECT_EQ(var("V1"), 3) << json;
}

TEST_F(ClickMapGame, PartsThirdPicturesAndConditionsBuildTheMap) {
    const Rgb part{0, 0, 250}, second{250, 0, 250}, third{0, 200, 200}, sign{200, 100, 0};
    picture("P1", 50, 50, part);
    picture("P2", 30, 30, second);
    picture("THIRD", 640, 480, third);
    picture("SIGN", 20, 20, sign);
    // Type 1: the part's size makes the area; the second part shows on hover.
    mapFile({":PARTS", "TYPE,1", "GPARTS,MAPBASE,P1,P2", "100,100,1,300,300,2", "0,0,1,0,0", "200,100,1,0,0"});
    play(script("parts"), "10 move 120 120\n", 20, {12});
    EXPECT_EQ(shots[12].at(100, 100), part);
    EXPECT_EQ(shots[12].at(149, 149), part);
    EXPECT_EQ(shots[12].at(150, 150), base);
    EXPECT_EQ(shots[12].at(310, 310), second);
    EXPECT_TRUE(dumps("\"rects\": [[100, 100, 150, 150], [200, 100, 250, 150]]")) << json;
    // Type 2: the third picture's rectangles go into the base; OBJ draws its
    // picture only when its condition holds.
    mapFile({":ROOM", "TYPE,2", "GRA:MAPBASE,MAPLIT,THIRD", "OBJ:V5 = 1,SIGN,600,400", "OBJ:V5 = 2,SIGN,600,10",
             "0,0,100,100", "200,0,300,100", "400,0,500,100"});
    play(script("room"), "5 move 600 300\n", 20, {12});
    EXPECT_EQ(shots[12].at(50, 50), intoPicture(third));
    EXPECT_EQ(shots[12].at(450, 50), intoPicture(third));
    EXPECT_EQ(shots[12].at(250, 50), base);
    EXPECT_EQ(shots[12].at(610, 410), intoPicture(sign));
    EXPECT_EQ(shots[12].at(610, 20), base);
}

TEST_F(ClickMapGame, TheArrowKeysWalkTheAreas) {
    mapFile({":ROOM", "GRA:MAPBASE,MAPLIT", "0,0,0,100,100", "0,200,0,300,100", "0,400,0,500,100"});
    play(script("room"), "10 key down\n12 key down\n14 key enter\n");
    EXPECT_EQ(var("V1"), 3) << json;
}

} // namespace
} // namespace qarn
