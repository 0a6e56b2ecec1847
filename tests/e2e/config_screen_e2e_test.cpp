// The configuration screen end to end: small games built by qnd with their
// own button rectangles and "_system" lines, opened by the CONFIG command
// and played headless with scripted clicks; the state dump shows the
// settings, the screenshots the lit bars, the audio output the volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"
#include "support/sound_maker.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

constexpr uint32_t kBack = 0xFF000080u, kLit = 0xFFE0E000u;

struct ConfigGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";
    std::string json, err, wav;
    std::optional<DecodedImage> shot;

    void SetUp() override {
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        config("");
        start({});
        picture("sys_cfg1", kBack);
        picture("sys_cfg2", kLit);
    }
    // The game's rectangles and options as lines of the configuration text.
    void config(const std::string& lines) {
        writeFile(src / "config.txt", "game_name = \"Cfg\"\ngame_title = \"Cfg\"\nsize_code = 0\n"
                                      "old_volumes = 255, 255, 255, 255, 255\n" + lines);
    }
    // The start script: `before` runs, then the screen opens; a long
    // message follows once it closes.
    void start(const std::vector<std::string>& before) {
        std::string text = "@TITLEMODE 0\n@SAVECTRL 0\n@BG S008,0\n";
        for (const auto& l : before) text += l + "\n";
        text += "@CONFIG\nあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも\n@STOP\n";
        writeFile(src / "scripts" / "_start.S", text);
    }
    void system(const std::vector<std::string>& lines) {
        std::string text = "#RULE_ETC\n";
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_system.S", text);
    }
    void picture(const std::string& name, uint32_t argb, int w = 640, int h = 480) {
        std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
        std::filesystem::create_directories(src / "pictures");
        ASSERT_TRUE(writePng((src / "pictures" / (name + ".png")).string(), px.data(), w, h, w));
    }
    void play(const std::string& events, int frames = 80, std::vector<std::string> extra = {}, bool build = true) {
        if (build) {
            auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
            ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        }
        writeFile(home / "events.txt", events + std::to_string(frames - 2) + " shot " + (home / "shot.png").string() + "\n");
        const std::string dump = (home / "state.json").string(), out = (home / "mix.wav").string();
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--events",
                                         (home / "events.txt").string(), "--dump-state", dump, "--audio-out", out};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(game.string());
        auto run = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        err = run.err;
        json = readFile(dump);
        wav = readFile(out);
        const std::string bytes = readFile(home / "shot.png");
        shot.reset();
        if (!bytes.empty()) shot = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    uint32_t at(int x, int y) const { return shot->pixels[size_t(y) * size_t(shot->width) + size_t(x)] & 0xFFFFFFu; }
    int litInRow(int y, int x1, int x2) const {
        int n = 0;
        for (int x = x1; x < x2; ++x) n += at(x, y) == (kLit & 0xFFFFFFu);
        return n;
    }
    // Forgets what earlier runs stored: the global data and the settings.
    void forget() {
        std::filesystem::remove_all(game / "save");
        std::filesystem::remove_all(home / "config");
        std::filesystem::create_directories(home / "config");
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

// A 200-pixel text-speed slider filled in steps of 4: the pointer at x1 + 100
// gives 127, and 4 x (127 x 200 / 256 / 4) = 96 pixels are lit.
TEST_F(ConfigGame, ASliderWithoutKnobGivesItsValueAndLightsItsSteps) {
    config("button_81 = 100, 100, 300, 120\n");
    system({"VOLUME_KNOB,4"});
    play("40 move 200 110\n41 click left\n50 move 10 10\n");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(dumps("\"G58\": 127")) << json;
    EXPECT_TRUE(dumps("\"open\": true, \"page\": 0, \"hovered\": -1")) << json;
    EXPECT_TRUE(dumps("\"textSpeedInUse\": 127")) << json;
    EXPECT_EQ(litInRow(110, 100, 300), 96);
    EXPECT_EQ(at(100 + 95, 110), kLit & 0xFFFFFFu);
    EXPECT_EQ(at(100 + 96, 110), kBack & 0xFFFFFFu);
    EXPECT_EQ(at(400, 300), kBack & 0xFFFFFFu);
}

// The − part of a slider (offset -20, size 16) takes 16 off, not below 0;
// the + part adds 16. A knob picture is drawn where the value puts it.
TEST_F(ConfigGame, MinusAndPlusPartsStepBySixteen) {
    config("button_81 = 100, 100, 300, 120\nconfig_plus_minus = -20, 210, 16, 0, 0, 0\n");
    picture("sys_cfg3", 0xFF00FF00u, 8, 20);
    start({"!G58 = 10"});
    play("40 move 85 105\n41 click left\n50 move 10 10\n");
    EXPECT_TRUE(dumps("\"G58\": [10, 0]")) << json;
    ASSERT_TRUE(shot);
    EXPECT_EQ(at(101, 110), 0x00FF00u) << "the knob at value 0";
    play("40 move 315 105\n41 click left\n44 click left\n50 move 10 10\n");
    EXPECT_TRUE(dumps("\"G58\": [10, 42]")) << json;
    // 100 + 42 x (200 - 8) / 256 = 131.
    EXPECT_EQ(at(132, 110), 0x00FF00u);
    EXPECT_EQ(at(130, 110), kBack & 0xFFFFFFu);
}

// Button 2 switches to the maximized mode; cancel (right click with a
// cancel button in the layout) switches back and restores the settings.
TEST_F(ConfigGame, CancelSwitchesTheScreenModeBack) {
    config("button_0 = 10, 40, 50, 60\nbutton_1 = 60, 40, 100, 60\nbutton_2 = 110, 40, 150, 60\n"
           "button_65 = 500, 400, 600, 450\nbutton_81 = 100, 100, 300, 120\n");
    // In the maximized mode the game lies 106 pixels into an 853-pixel graph.
    const std::string clicks = "40 move 120 50\n41 click left\n60 move 306 110\n61 click left\n";
    play(clicks, 80, {"--desktop", "1920x1080"});
    EXPECT_TRUE(dumps("\"screenMode\": 2")) << json;
    EXPECT_TRUE(dumps("\"G58\": [100, 127]")) << json;
    forget();
    play(clicks + "70 click right\n", 90, {"--desktop", "1920x1080"});
    EXPECT_TRUE(dumps("\"screenMode\": 0")) << json;
    EXPECT_TRUE(dumps("\"configScreen\": {\"open\": false")) << json;
    EXPECT_FALSE(dumps("\"G58\": 127")) << json;
}

// Filter 5 is hidden (x = -1) and follows filter 2: moving filter 2's
// volume sets both; its flag buttons set the bits of both.
TEST_F(ConfigGame, AHiddenFilterFollowsItsPartner) {
    system({"FILTER_VOLUME,200,10,0,0", "FILTER_BUTTON,20,10,0,20,30,20", "FLT02,ABC,50,300,100",
            "FLT05,DEF,-1,2,100"});
    play("40 move 150 305\n41 click left\n45 move 85 325\n46 click left\n");
    EXPECT_TRUE(dumps("\"G12\": [100, 127]")) << json; // from its default
    EXPECT_TRUE(dumps("\"G15\": [100, 127]")) << json;
    EXPECT_TRUE(dumps("\"G45\": [0, 36]")) << json; // bits 2 and 5
}

// The preset sets the text speed to 255 even with TEXT_SPD choices: no
// choice is lit and the message types at once.
TEST_F(ConfigGame, ThePresetSetsTextSpeed255WithChoices) {
    config("button_275 = 512, 400, 600, 450\n");
    system({"TEXT_SPD,3,1,40,20,10,60,50,60,60,100,110,60,150"});
    play("40 move 550 420\n41 click left\n50 move 10 10\n");
    EXPECT_TRUE(dumps("\"G58\": [100, 255]")) << json;
    EXPECT_TRUE(dumps("\"G49\": [0, 1]")) << json;
    EXPECT_TRUE(dumps("\"G62\": [0, 1]")) << json;
    EXPECT_TRUE(dumps("\"G65\": [0, 1]")) << json;
    EXPECT_TRUE(dumps("\"textSpeedInUse\": 255")) << json;
    ASSERT_TRUE(shot);
    for (int x : {15, 65, 115}) EXPECT_EQ(at(x, 70), kBack & 0xFFFFFFu) << x;
    // A choice stores its index; the speed is the choice's value.
    play("40 move 65 70\n41 click left\n50 move 10 10\n");
    EXPECT_TRUE(dumps("\"G58\": 1")) << json;
    EXPECT_TRUE(dumps("\"textSpeedInUse\": 100")) << json;
    EXPECT_EQ(at(65, 70), kLit & 0xFFFFFFu);
}

// The new layout's bars: the − and + buttons step by 16, the single mute
// button toggles its bar's bit, a bar of the old layout is not there.
TEST_F(ConfigGame, NewLayoutBarsStepAndMute) {
    config("config_layout = 1\nbutton_24 = 100, 300, 300, 320\n");
    system({"VOL_BAR_SIZE,200,10", "VOL_BTN_SIZE,16,16", "VOL_BTN+,210,0", "VOL_BTN-,-20,0", "VOL_MUTE_SIZE,30,10",
            "VOL_SET,1,100,200,0,400,200", "VOL_BGM,1"});
    start({"!G72 = 100"});
    play("40 move 85 205\n41 click left\n44 move 315 205\n45 click left\n48 click left\n"
         "52 move 410 205\n53 click left\n56 move 150 305\n57 click left\n");
    EXPECT_TRUE(dumps("\"G72\": [100, 116]")) << json;
    EXPECT_TRUE(dumps("\"G81\": [0, 2]")) << json;
    EXPECT_FALSE(dumps("\"G91\": [")) << json;
    play("40 move 410 205\n41 click left\n44 click left\n");
    EXPECT_FALSE(dumps("\"G81\": [")) << json;
}

// At the first start the new layout's bars take their top values and the
// voice filters their defaults from the system definition file; a volume
// the player stored is kept at the next start.
TEST_F(ConfigGame, TheFirstStartTakesTheVolumesOfTheDefinitionFile) {
    config("config_layout = 1\nbutton_64 = 500, 400, 600, 450\n");
    system({"VOL_BAR_SIZE,200,10", "VOL_SET,0,100,200,180,400,200", "VOL_SET,1,100,230,0,400,230",
            "FILTER_VOLUME,200,10,0,0", "FLT03,ABC,50,300,90"});
    start({"!G71 = G71 + 1"});
    play("45 move 550 420\n46 click left\n", 60);
    EXPECT_TRUE(dumps("\"G71\": 181")) << json;
    EXPECT_TRUE(dumps("\"G72\": 255")) << json;
    EXPECT_TRUE(dumps("\"G13\": 90")) << json;
    play("45 move 550 420\n46 click left\n", 60);
    EXPECT_TRUE(dumps("\"G71\": 182")) << json;
}

// The music volume slider of the old layout at 0 silences the music at once.
TEST_F(ConfigGame, TheMusicVolumeSliderChangesTheMix) {
    writeFile(src / "music" / "M01.wav", test::wavOf(test::sineTone(440, 5.0, 8000, 44100), 44100));
    config("button_24 = 100, 200, 300, 220\n");
    start({"@MUSIC 1"});
    play("60 move 100 210\n61 click left\n", 150);
    EXPECT_TRUE(dumps("\"G91\": [255, 0]")) << json;
    EXPECT_GT(test::rmsOf(wav, 0.3, 0.6), 2000.0);
    EXPECT_LT(test::rmsOf(wav, 1.5, 0.8), 1.0);
}

// The text speed chosen on the screen decides how far the message has come.
TEST_F(ConfigGame, TheTextSpeedChangesTheFramesAMessageTakes) {
    config("button_81 = 100, 100, 300, 120\nbutton_64 = 500, 400, 600, 450\n");
    auto typedAfter = [&](int x) {
        play("40 move " + std::to_string(x) + " 110\n41 click left\n45 move 550 420\n46 click left\n", 70);
        const auto at = json.find("\"typed\": ");
        return at == std::string::npos ? -1 : std::stoi(json.substr(at + 9));
    };
    const int slow = typedAfter(101), fast = typedAfter(299);
    EXPECT_TRUE(dumps("\"G58\": 253")) << json;
    EXPECT_GT(fast, slow);
    EXPECT_EQ(fast, 35) << "the whole message";
}

// Closing with OK writes the global data: the next start has the settings,
// and a value out of range stored there is held in range when read.
TEST_F(ConfigGame, SettingsSurviveARestartAndAreClampedWhenRead) {
    config("button_81 = 100, 100, 300, 120\nbutton_64 = 500, 400, 600, 450\n");
    start({"!G67 = 9999", "!G66 = -3"});
    play("40 move 200 110\n41 click left\n45 move 550 420\n46 click left\n", 60);
    EXPECT_TRUE(dumps("\"configScreen\": {\"open\": false")) << json;
    EXPECT_TRUE(std::filesystem::exists(game / "save" / "save00.sav"));
    start({});
    play("", 30);
    EXPECT_TRUE(dumps("\"G58\": 127")) << json;
    EXPECT_TRUE(dumps("\"G67\": 255")) << json;
    EXPECT_FALSE(dumps("\"G66\":")) << json;
}

// A stored font that is no longer installed gives way to the default face.
TEST_F(ConfigGame, AFontNoLongerInstalledFallsBackToTheDefault) {
    writeFile(home / "settings.reg", "Windows Registry Editor Version 5.00\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Cfg\\Cfg]\n"
                                     "\"FONT_NAME\"=\"No Such Face 123\"\n");
    play("", 10, {"--settings", (home / "settings.reg").string()});
    EXPECT_NE(err.find("No Such Face 123"), std::string::npos) << err;
    EXPECT_TRUE(dumps("\"fontFace\": \"ＭＳ 明朝\"")) << json;
}

// The font chooser lists the installed faces; choosing the first and
// applying it rebuilds the atlas with that face. A right click closes the
// chooser and keeps the face.
TEST_F(ConfigGame, TheFontChooserAppliesTheChosenFace) {
    config("button_30 = 10, 10, 50, 30\n");
    play("40 move 20 20\n41 click left\n", 50);
    EXPECT_TRUE(dumps("\"fontChooser\": true")) << json;
    const auto list = json.find("\"fontList\": [");
    ASSERT_NE(list, std::string::npos);
    int x = 0, y = 0, count = 0;
    ASSERT_EQ(std::sscanf(json.c_str() + list + 13, "%d, %d, %d", &x, &y, &count), 3) << json;
    ASSERT_GT(count, 0) << "the set-up installs Japanese faces";
    EXPECT_EQ(x, count < 17 ? 120 : (640 - 200 * std::min(count / 16 + 1, 3)) / 2);
    const std::string clicks = "40 move 20 20\n41 click left\n50 move " + std::to_string(x + 20) + " " +
                               std::to_string(y + 40) + "\n51 click left\n";
    play(clicks + "60 click right\n", 90);
    EXPECT_TRUE(dumps("\"fontChooser\": false, \"fontList\"")) << json;
    EXPECT_TRUE(dumps("\"fontRebuilds\": 0")) << json;
    EXPECT_TRUE(dumps("\"fontFace\": \"ＭＳ 明朝\"")) << json;
    play(clicks + "60 move " + std::to_string(x + 300) + " " + std::to_string(y + 10) + "\n61 click left\n", 90);
    EXPECT_TRUE(dumps("\"fontChooser\": false")) << json;
    EXPECT_TRUE(dumps("\"fontRebuilds\": 1")) << json;
    EXPECT_FALSE(dumps("\"fontFace\": \"ＭＳ 明朝\"")) << json;
}

} // namespace
} // namespace qarn
