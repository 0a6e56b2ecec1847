// The layers end to end: small games built by qnd with plain-colour
// pictures, played headless; the screenshot shows the composed scene and
// the state dump the layer record.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"
#include "support/run_process.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The drawing library's "over" blend of one channel at weight a.
int over(int s, int d, int a) {
    auto div255 = [](int x) {
        int t = x + 128;
        return (t + (t >> 8)) >> 8;
    };
    return div255(s * a + d * (255 - a));
}

Rgb over(Rgb s, Rgb d, int a) { return {over(s.r, d.r, a), over(s.g, d.g, a), over(s.b, d.b, a)}; }

struct LayerGame : testing::Test, test::SourceGame {
    std::string json;
    std::optional<DecodedImage> shot;

    // size_code 0: a 640 x 480 screen; sprites stand on its bottom edge.
    void SetUp() override { writeSourceFolder("Layers"); }
    // An opaque picture of one colour.
    void picture(const std::string& name, int w, int h, Rgb c) {
        writeColourPicture(name, w, h, uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));
    }
    void play(const std::vector<std::string>& lines) {
        buildWithStart(lines);
        if (HasFatalFailure()) return;
        const std::string png = (home / "shot.png").string(), dump = (home / "state.json").string();
        auto run = test::runProcess(QARN_BIN,
                                    {"--headless", "--frames", "40", "--screenshot", "30:" + png, "--dump-state",
                                     dump, game.string()},
                                    env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(dump);
        const std::string bytes = readFile(png);
        shot = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
        ASSERT_TRUE(shot);
        ASSERT_EQ(shot->width, 640);
        ASSERT_EQ(shot->height, 480);
    }
    Rgb at(int x, int y) const {
        const uint32_t p = shot->pixels[size_t(y) * size_t(shot->width) + size_t(x)];
        return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

TEST_F(LayerGame, ColourNamesFillTheScreen) {
    const struct {
        const char* name;
        Rgb colour;
    } cases[] = {
        {"SF80", {240, 128, 0}},
        {"S0f0", {0, 240, 0}},  // names are upper-cased
        {"SFG0", {240, 255, 0}}, // a character that is not a hexadecimal digit gives 255
        {"S12345", {0, 0, 0}},  // six characters: a picture name, and there is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play({std::string("@BG ") + c.name});
        for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}}) EXPECT_EQ(at(x, y), c.colour);
    }
    EXPECT_TRUE(dumps("\"background\": {\"name\": \"S12345\", \"mode\": 0")) << json;
    // A requested zoom shows in the dump; the next background takes it.
    play({"@BGZOOM 1500,0,0,0"});
    EXPECT_TRUE(dumps("\"mode\": 1, \"parts\": 0, \"zoom\": 1500, \"zoomCentre\": [0, 0], \"animation\": \"\"}")) << json;
}

TEST_F(LayerGame, DashKeepsTheSlotWhileTheOthersChange) {
    const Rgb a{200, 0, 0}, b{0, 200, 0}, c{0, 0, 200}, d{200, 200, 0}, f{0, 200, 200};
    picture("A", 40, 40, a);
    picture("B", 40, 40, b);
    picture("C", 40, 40, c);
    picture("D", 40, 40, d);
    picture("F", 40, 40, f);
    // A group of three on a 640 screen: centres 0, 320 and 640.
    play({"@BG S000", "@SPR A,B,C", "@SPR D,-,F"});
    EXPECT_EQ(at(10, 460), d);
    EXPECT_EQ(at(320, 460), b);
    EXPECT_EQ(at(630, 460), f);
    EXPECT_EQ(at(320, 430), Rgb{}); // the bodies stand on the bottom edge
    EXPECT_TRUE(dumps("{\"slot\": 1, \"name\": \"B\", \"parts\": 1, \"x\": 300, \"y\": 440")) << json;
    EXPECT_TRUE(dumps("\"spriteCount\": 3")) << json;
}

TEST_F(LayerGame, OverlayPassesLieBetweenTheLayers) {
    const Rgb red{200, 0, 0}, green{0, 200, 0}, back{240, 128, 0}, tint{0, 0, 240};
    picture("BODY", 40, 40, red);
    picture("THING", 20, 20, green);
    // The sprite covers 300..340 x 440..480, the object 320..340 x 460..480;
    // the overlay is blue at alpha 128 over the whole screen.
    struct Probe {
        int x, y;
        Rgb below;
    };
    const Probe background{10, 10, back}, sprite{305, 445, red}, object{330, 470, green};
    const struct {
        int pass;
        bool overBackground, overSprite, overObject;
    } cases[] = {{0, true, true, false}, {1, true, false, false}, {2, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        play({"!S18 = " + std::to_string(c.pass), "@BG SF80", "@SPR BODY", "@OBJ_SET 0,THING,320,460,0",
              "@OVR S00F8"});
        auto expect = [&](const Probe& p, bool covered) {
            EXPECT_EQ(at(p.x, p.y), covered ? over(tint, p.below, 128) : p.below) << p.x << "," << p.y;
        };
        expect(background, c.overBackground);
        expect(sprite, c.overSprite);
        expect(object, c.overObject);
        EXPECT_TRUE(dumps("\"overlay\": {\"name\": \"S00F8\", \"shown\": true, \"pass\": " + std::to_string(c.pass)))
            << json;
    }
    EXPECT_TRUE(dumps("{\"object\": 0, \"name\": \"THING\", \"state\": 2, \"x\": 320, \"y\": 460, \"alpha\": 255}"))
        << json;
}

TEST_F(LayerGame, MissingPicturesLeaveTheirLayersEmptyAndTheFrameComposes) {
    const Rgb red{200, 0, 0};
    picture("BODY", 40, 40, red);
    // A missing background shows nothing and keeps the sprites (BGKEEP); a
    // missing sprite leaves its slot empty; a missing overlay changes
    // nothing; a missing object is set without a picture.
    play({"@BG SF80", "@SPR BODY,NOSUCH", "@BGKEEP NOSUCH", "@OVR S0F08", "@OVR NOSUCH", "@OBJ_SET 1,NOSUCH,0,0,0"});
    const Rgb tinted = over(Rgb{0, 240, 0}, Rgb{}, 128);
    EXPECT_EQ(at(10, 10), tinted);
    // Two sprites: centres 320 - 200 and 320 + 200.
    EXPECT_EQ(at(120, 460), over(Rgb{0, 240, 0}, red, 128));
    EXPECT_EQ(at(520, 460), tinted);
    EXPECT_TRUE(dumps("\"background\": {\"name\": \"NOSUCH\"")) << json;
    EXPECT_TRUE(dumps("{\"slot\": 1, \"name\": \"NOSUCH\", \"parts\": 0")) << json;
    EXPECT_TRUE(dumps("\"overlay\": {\"name\": \"NOSUCH\", \"shown\": true")) << json;
}

TEST_F(LayerGame, BackgroundClearsTheGroupAndBgkeepKeepsIt) {
    const Rgb red{200, 0, 0}, back{240, 128, 0};
    picture("BODY", 40, 40, red);
    for (const char* command : {"@BG", "@GRA", "@BGKEEP"}) {
        SCOPED_TRACE(command);
        const bool keeps = std::string(command) == "@BGKEEP";
        play({"@BG S000", "@SPR BODY", std::string(command) + " SF80"});
        EXPECT_EQ(at(320, 460), keeps ? red : back);
        EXPECT_EQ(at(10, 10), back);
        EXPECT_TRUE(dumps(keeps ? "\"spriteCount\": 1" : "\"spriteCount\": 0")) << json;
    }
}

TEST_F(LayerGame, SingleSpritesTakeTheirPositionsAlphasAndZoom) {
    const Rgb red{200, 0, 0}, back{240, 128, 0};
    picture("BODY", 40, 40, red);
    play({"@BG SF80", "@CHAR 0,BODY,100,-100", "@CHAR 7,BODY,400,0", "@TRANS_SPR 7,128", "@CHAR 9,BODY,500,0",
          "@ZOOM_SPR 9,200,0", "@CHAR 12,BODY,600,0", "@DEL_CHAR 12", "@CHAR 3,BODY,50,0", "@POS_SPR 3,250,-50,0"});
    EXPECT_EQ(at(100, 360), red);                 // 80..120 x 340..380
    EXPECT_EQ(at(400, 460), over(red, back, 128)); // half transparent
    EXPECT_EQ(at(500, 425), red);                 // doubled about its centre (500, 460): 460..540 x 420..500
    EXPECT_EQ(at(470, 425), red);
    EXPECT_EQ(at(600, 460), back);                // deleted
    EXPECT_EQ(at(50, 460), back);                 // moved to 230..270 x 390..430
    EXPECT_EQ(at(250, 400), red);
    EXPECT_TRUE(dumps("\"spriteCount\": -1")) << json;
    EXPECT_TRUE(dumps("{\"slot\": 7, \"name\": \"BODY\", \"parts\": 1, \"x\": 380, \"y\": 440, \"alpha\": 128")) << json;
}

TEST_F(LayerGame, OutOfRangeNumbersAreRefusedOrClampedAndTheFrameComposes) {
    const Rgb red{200, 0, 0}, back{240, 128, 0};
    picture("BODY", 40, 40, red);
    const char* cases[] = {
        "@CHAR 40,BODY,0,0",          "@CHAR 255,BODY,0,0",          "@TRANS_SPR 40,0",
        "@DEL_CHAR 200",              "@POS_SPR 99,0,0,0",           "@OBJ_SET 32,BODY,0,0,0",
        "@OBJ_SET 255,BODY,0,0,0",    "@OBJ_DEL 77",                 "@OBJ_IN 0,40,16,0,0,0",
        "@OBJ_IN 9,0,16,0,0,0",       "@IN_SPR 7,16,0,0",            "@OUT_SPR 255,16,0,0",
        "@IN_SPR 0,-160,0,0",         "@MOV_SPR 0,-32768,5,5",       "@ZOOM_SPR 0,-100,0",
        "@ZOOM_SPR 0,32767,0",        "@ZOOM_SPR 0,0,0",             "@BGZOOM -1000,0,0,0",
        "@BGZOOM 32767,0,32767,-32768", "@BGZOOM 1,0,-32768,32767",  "@OBJ_IN 2,0,-16,0,0,0",
    };
    for (const char* command : cases) {
        SCOPED_TRACE(command);
        play({"@BG SF80", "@SPR BODY", "@OBJ_SET 0,BODY,0,0,0", command, "@BGZOOM 0,0,0,0", "@BG SF80",
              "@SPR BODY"});
        if (HasFatalFailure()) return;
        // The run ended normally (checked by play); the zoom switched off and
        // the group's body stands at the centre again.
        EXPECT_EQ(at(320, 460), red);
        EXPECT_EQ(at(600, 200), back);
    }
}

} // namespace
} // namespace qarn
