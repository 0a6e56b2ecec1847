// The extras viewer end to end: a game built by qnd shows a gallery
// background in play (which marks it seen), opens its gallery page, and the
// scripted pointer hovers the entry (caption) and clicks it (the picture
// view); the state dump and screenshots show each step.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/image_files.h"
#include "support/game_fixture.h"
#include "support/rgb.h"
#include "support/sound_maker.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

// Runs of a built game with scripted input, the state dump and screenshots.
struct ViewerRun : testing::Test, test::SourceGame {
    std::string json;
    std::map<int, DecodedImage> shots;

    std::string wav; // the mix, when asked for

    void play(const std::string& events, int frames, const std::vector<int>& at, bool audio = false) {
        const std::string dump = (home / "state.json").string(), mix = (home / "mix.wav").string();
        writeFile(home / "events.txt", events);
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--events",
                                         (home / "events.txt").string(), "--dump-state", dump};
        if (audio) {
            args.push_back("--audio-out");
            args.push_back(mix);
        }
        for (int f : at) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(f) + ":" + (home / ("shot" + std::to_string(f) + ".png")).string());
        }
        args.push_back(game.string());
        auto result = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        json = readFile(dump);
        if (audio) wav = readFile(mix);
        for (int f : at) {
            const std::string bytes = readFile(home / ("shot" + std::to_string(f) + ".png"));
            auto image = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
            ASSERT_TRUE(image) << f;
            shots.emplace(f, std::move(*image));
        }
    }
    test::Rgb at(int frame, int x, int y) const {
        const DecodedImage& s = shots.at(frame);
        return test::rgbOf(s.pixels[size_t(y) * size_t(s.width) + size_t(x)]);
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

struct ViewerGame : ViewerRun {
    void SetUp() override {
        writeSourceFolder("View");
        writeColourPicture("BASE", 640, 480, 0x404040);
        writeColourPicture("SEL", 640, 480, 0x0000C8);
        writeColourPicture("HOV", 640, 480, 0xC80000);
        writeColourPicture("THUMB", 100, 80, 0xFFFFFF);
        writeColourPicture("PLATE2", 100, 80, 0xC8C800);
        writeColourPicture("EV1", 640, 480, 0x00C8C8);
        writeColourPicture("EV2", 640, 480, 0xC800C8);
        writeFile(src / "scripts" / "_view.S",
                  "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\nGRA:BASE,SEL,HOV\nTHM_SIZE:100,80\n"
                  "1:10,10\nPLATE2:PLATE2\nCAPTION:10,400\n}\n{\n0:THUMB,EV1,EV2\n}\n");
        buildWithStart({"!G62 = 1", "@BG ev1", "@VIEWER 1", "@SLEEP 60000"});
    }
};

TEST_F(ViewerGame, TheGalleryShowsTheSeenVariantAndItsCaption) {
    play("10 move 20 20\n20 click left\n", 30, {8, 15, 28});
    // Frame 8: the page with PLATE2 over the partly seen entry.
    EXPECT_EQ(at(8, 20, 20), (test::Rgb{199, 199, 0}));
    EXPECT_EQ(at(8, 300, 300), (test::Rgb{64, 64, 64}));
    // Frame 28: the picture view shows EV1, the seen variant.
    EXPECT_EQ(at(28, 300, 300), (test::Rgb{0, 200, 200}));
    EXPECT_NE(json.find("\"viewer\": {\"open\": 1, \"page\": 1, \"kind\": 0, \"set\": 0"), std::string::npos) << json;
    EXPECT_NE(json.find("\"caption\": \"1 / 2\""), std::string::npos);
    EXPECT_NE(json.find("\"cgView\": {\"open\": 1, \"entry\": 0, \"field\": 2, \"picture\": \"EV1\""),
              std::string::npos);
    EXPECT_NE(json.find("\"mode\": 5"), std::string::npos);
}

// The music room plays its WADY track, PAUSE holds it (the button pulses
// from the selected picture) and PAUSE again plays on.
struct MusicRoomGame : ViewerRun {
    void SetUp() override {
        writeSourceFolder("Music");
        writeFile(src / "config.txt", "game_name = \"Music\"\ngame_title = \"Music\"\nsize_code = 0\n"
                                      "old_volumes = 255, 255, 255, 255, 255\n");
        writeColourPicture("BASE", 640, 480, 0x404040);
        writeColourPicture("SEL", 640, 480, 0x0000C8);
        writeFile(src / "music" / "M01.wav", test::wavOf(test::sineTone(440, 5.0, 8000, 44100), 44100));
        writeFile(src / "scripts" / "_view.S",
                  "#RULE_VIEWER\n:VIEW_0\n{\nPLAY:500,0,540,40\nPAUSE:560,0,600,40\n}\n:VIEW_1\n{\nTYPE:3\n"
                  "GRA:BASE,SEL\nTHM_SIZE:100,50\n1:0,100\n}\n");
        buildWithStart({"!G62 = 1", "@VIEWER 1", "@SLEEP 60000"});
    }
};

TEST_F(MusicRoomGame, PauseHoldsTheTrackAndPlaysItOn) {
    play("10 move 10 110\n12 click left\n60 move 570 20\n62 click left\n64 move 300 300\n118 move 570 20\n"
         "120 click left\n122 move 300 300\n",
         180, {90, 106, 170}, true);
    EXPECT_GT(test::rmsOf(wav, 0.5, 0.4), 4000) << "playing";
    EXPECT_LT(test::rmsOf(wav, 1.2, 0.7), 1.0) << "paused";
    EXPECT_GT(test::rmsOf(wav, 2.3, 0.6), 4000) << "playing on";
    EXPECT_TRUE(dumps("\"streamState\": 1")) << json;
    EXPECT_TRUE(dumps("\"musicNumber\": 1")) << json;
    // While paused the PAUSE button pulses and PLAY does not (the 64-frame
    // pulse is not at rest in both of two frames 16 apart).
    const test::Rgb base{64, 64, 64};
    EXPECT_TRUE(at(90, 570, 20) != base || at(106, 570, 20) != base);
    EXPECT_EQ(at(90, 520, 20), base);
    EXPECT_EQ(at(106, 520, 20), base);
    EXPECT_EQ(at(170, 570, 20), base) << "playing again: PAUSE rests";
}

// A character page: three places with the centre figure, a panel with rows
// and arrows, place buttons, the darkening, the hide slide, the message
// window fed by the player's file, and the background given back at exit.
struct CharacterGame : ViewerRun {
    static constexpr uint32_t kStage = 0x406080, kTitle = 0x102030, kBody = 0xE0E0E0, kPanel = 0x303030,
                              kItem = 0x505050, kArrow = 0x00FF00, kArrowOn = 0xFFFF00, kPlace = 0x800000,
                              kPlaceOn = 0xFF8000, kWindow = 0x000080;
    void SetUp() override {
        writeSourceFolder("Chars");
        writeFile(src / "config.txt", "game_name = \"Chars\"\ngame_title = \"Chars\"\nsize_code = 0\n"
                                      "normal_window = 22, 30, 26, 3, 600, 120, 20, 340, 580, 100, 20, 8\n"
                                      "name_plate = 300, 30, 20, -30, 0, 0, 0, 0\n");
        writeColourPicture("TITLEBG", 640, 480, kTitle);
        writeColourPicture("STAGE1", 640, 480, kStage);
        writeColourPicture("MKU", 100, 300, kBody);
        writeColourPicture("MKF1", 20, 20, 0xFF0000);
        writeColourPicture("MKF3", 20, 20, 0x0000FF);
        writeColourPicture("charview_panel", 200, 200, kPanel);
        writeColourPicture("charview_item", 100, 20, kItem);
        writeColourPicture("charview_item_on", 100, 20, kItem);
        for (const char* n : {"charview_left", "charview_right"}) writeColourPicture(n, 20, 20, kArrow);
        for (const char* n : {"charview_left_on", "charview_right_on"}) writeColourPicture(n, 20, 20, kArrowOn);
        for (const char* n : {"charview_hide", "charview_back", "charview_help"}) writeColourPicture(n, 40, 20, kPlace);
        for (const char* n : {"charview_hide_on", "charview_back_on", "charview_help_on"})
            writeColourPicture(n, 40, 20, kPlaceOn);
        for (const char* n : {"charview_ax_l", "charview_ax_c", "charview_ax_r", "charview_text"})
            writeColourPicture(n, 60, 30, kPlace);
        for (const char* n : {"charview_ax_l_on", "charview_ax_c_on", "charview_ax_r_on", "charview_text_on",
                              "charview_text_onm"})
            writeColourPicture(n, 60, 30, kPlaceOn);
        writeColourPicture("charview_TW", 600, 120, kWindow);
        std::vector<uint32_t> clear(600 * 120, 0);
        ASSERT_TRUE(writePng((src / "pictures" / "charview_TW2.png").string(), clear.data(), 600, 120, 600));
        writeFile(src / "scripts" / "_sprset.S", "#RULE_SPR\n#MKU1\nMKU\nMKF1,40,20\n#MKU3\nMKU\nMKF3,40,20\n#END\n");
        writeFile(src / "scripts" / "_view.S",
                  "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:4\nSET:1\nGRA:Stage,STAGE1\n"
                  "AXIS_BTN:0,60,120,20,60,30\nCHARA:Mika,#MK\nCHR_PANEL:440,0\nCHR_DARK:0,0,0,128\n"
                  "SEL_Y:10,40,70,100,20\nSEL_X:450,470,570,20\nTEXTWIN:200,20,260,50\n"
                  "HIDE:440,150,480,170\nEXIT:500,150,540,170\nHELP:560,150,600,170\n}\n"
                  "{\nBODY:Uniform,U\nFACE:Smile,1,Angry,2,Sad,3\n}\n");
        buildWithStart({"!G62 = 1", "!G67 = 128", "@BG titlebg", "@VIEWER 1", "@SLEEP 60000"});
        writeFile(game / std::filesystem::path(u8"メッセージ.txt"), test::sjis("ミカ\nこんにちは\n"));
    }
    // The centre figure's laid-out left x and top y, from the state dump.
    std::pair<int, int> centre() const {
        const size_t at = json.find("\"slot\": 1, \"name\": \"#MKU");
        const size_t x = json.find("\"x\": ", at), y = json.find("\"y\": ", at);
        if (at == std::string::npos) return {-1, -1};
        return {std::stoi(json.substr(x + 5)), std::stoi(json.substr(y + 5))};
    }
    static test::Rgb rgb(uint32_t c) { return test::rgbOf(0xFF000000u | c); }
};

bool near(test::Rgb a, test::Rgb b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

TEST_F(CharacterGame, ThePageDrawsItsStageControlsSlideAndMessageWindow) {
    play("22 move 575 75\n26 click left\n30 move 450 160\n32 click left\n42 click left\n44 move 220 30\n"
         "46 click left\n62 move 510 160\n64 click left\n",
         110, {20, 24, 40, 60, 108});
    // The exit gave back the title's background.
    EXPECT_TRUE(dumps("\"background\": {\"name\": \"TITLEBG\"")) << json;
    EXPECT_TRUE(dumps("\"viewer\": {\"open\": 0")) << json;
    EXPECT_EQ(at(108, 300, 300), rgb(kTitle));
    // Frame 20: the stage darkened behind the centre figure, which stands at
    // half its laid-out x; the panel, rows, arrows and place buttons.
    const test::Rgb dark = test::over({0, 0, 0}, rgb(kStage), 128);
    EXPECT_TRUE(near(at(20, 420, 300), dark)) << at(20, 420, 300);
    EXPECT_EQ(at(20, 445, 5), rgb(kPanel));
    EXPECT_EQ(at(20, 472, 12), rgb(kItem));
    EXPECT_EQ(at(20, 455, 15), rgb(kArrow)) << "the character row";
    EXPECT_EQ(at(20, 455, 45), rgb(kPanel)) << "one body: no arrows";
    EXPECT_EQ(at(20, 575, 75), rgb(kArrow)) << "three faces";
    EXPECT_EQ(at(20, 30, 35), rgb(kPlace));
    EXPECT_EQ(at(20, 90, 35), rgb(kPlaceOn)) << "the selected place";
    EXPECT_EQ(at(20, 230, 35), rgb(kPlace)) << "the message window is off";
    EXPECT_EQ(at(24, 575, 75), rgb(kArrowOn)) << "hovered";
    // Frame 40: hidden; the controls and the darkening are gone and the
    // figure stands where it is laid out.
    EXPECT_EQ(at(40, 445, 5), rgb(kStage));
    EXPECT_EQ(at(40, 420, 300), rgb(kStage));
    EXPECT_EQ(at(40, 90, 35), rgb(kStage));
    // Frame 60: the message window at opacity G67 with the speaker's name.
    EXPECT_TRUE(near(at(60, 600, 450), test::over(rgb(kWindow), dark, 128))) << at(60, 600, 450);
    int brightest = 0;
    for (int y = 310; y < 340; ++y)
        for (int x = 40; x < 100; ++x) brightest = std::max(brightest, at(60, x, y).r);
    EXPECT_GT(brightest, 200) << "the speaker's name";
    auto brightestText = [&](int frame) {
        int b = 0;
        for (int y = 348; y < 380; ++y)
            for (int x = 40; x < 130; ++x) b = std::max(b, at(frame, x, y).g);
        return b;
    };
    EXPECT_GT(brightestText(60), 200) << "the message line at full opacity";
    EXPECT_LT(brightestText(20), 200) << "no window, no text";
    EXPECT_EQ(at(60, 230, 35), rgb(kPlaceOn)) << "the switch is hovered";
}

TEST_F(CharacterGame, FiguresSlideFromHalfTheirXAndTheFaceStepSkipsAMissingSet) {
    play("22 move 575 75\n26 click left\n30 move 450 160\n32 click left\n", 60,
         {31, 32, 33, 34, 35, 36, 37, 38, 40});
    const auto [x, y] = centre();
    ASSERT_GE(x, 0) << json;
    EXPECT_TRUE(dumps("\"name\": \"#MKU3\"")) << json;
    EXPECT_TRUE(dumps("\"rows\": [\"MIKA\", \"UNIFORM\", \"SAD\", \"STAGE\"]")) << json;
    EXPECT_TRUE(dumps("\"speaker\": \"ミカ\", \"lines\": [\"こんにちは\"], \"fade\": 100")) << json;
    // The face part (blue after the step, 40 pixels into the figure) marks
    // where the figure stands: from half its x, frame by frame with the
    // fade f = 0, 20, ... 100, to its laid-out x.
    const int W = 640;
    auto faceX = [&](int frame) {
        for (int px = 0; px < W; ++px)
            if (at(frame, px, y + 25) == rgb(0x0000FF)) return px - 40;
        return -1;
    };
    std::vector<int> seen, expected;
    for (int frame = 31; frame <= 38; ++frame)
        if (seen.empty() || seen.back() != faceX(frame)) seen.push_back(faceX(frame));
    for (int f = 0; f <= 100; f += 20) expected.push_back((x - W / 2) * (f + 100) / 200 + W / 2 - W * (100 - f) / 400);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(expected.front(), x / 2);
    EXPECT_EQ(faceX(40), x);
    int moving = 0;
    for (int frame = 32; frame <= 38; ++frame) moving += faceX(frame) != faceX(frame - 1);
    EXPECT_EQ(moving, 5) << "five frames";
}

} // namespace
} // namespace qarn
