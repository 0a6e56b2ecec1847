// The quick buttons and the backlog end to end: a small game built by qnd
// with fifteen button pictures (number 12 missing) is played headless with
// scripted clicks; the state dump shows each button's effect and the
// screenshots the pop animation, the gap and the panic picture.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/graphics/image_files.h"
#include "support/screenshots.h"
#include "support/source_game.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

// The window: 600 x 120 at (20, 340). Button 0 is 40 x 20 at (10, 4) in
// the window, buttons 1-15 are 20 x 20 at (70 + 34 (i - 1), 4).
constexpr int kWinX = 20, kWinY = 340;
constexpr uint32_t kButton = 0xFF00FF, kPanic = 0x00C0C0;
constexpr int kGap = 11;

int buttonX(int i) { return kWinX + (i == 0 ? 10 : 70 + 34 * (i - 1)); }
int buttonCentreX(int i) { return buttonX(i) + (i == 0 ? 20 : 10); }
constexpr int kButtonCentreY = kWinY + 14;

std::string bmp24(int w, int h, uint32_t rgb) {
    const int row = (w * 3 + 3) & ~3;
    const uint32_t size = uint32_t(54 + row * h);
    std::string b(size, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b[at + size_t(k)] = char(v >> (8 * k) & 0xFF);
    };
    b[0] = 'B', b[1] = 'M';
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, uint32_t(w), 4), put(22, uint32_t(h), 4);
    put(26, 1, 2), put(28, 24, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(size_t(54 + y * row + x * 3), rgb, 3);
    return b;
}

struct WindowParts : testing::Test, test::SourceGame {
    std::string json, err;
    std::map<int, DecodedImage> shots;

    void SetUp() override {
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        writeColourPicture("sys_tw", 600, 120, 0x282828);
        for (int i = 0; i < 16; ++i) {
            if (i == kGap) continue;
            char name[16];
            std::snprintf(name, sizeof name, "SYS_QB%02dA", i + 1);
            writeColourPicture(name, i == 0 ? 40 : 20, 20, kButton);
        }
    }
    void build(const std::string& extraConfig, const std::vector<std::string>& lines) {
        std::string positions;
        for (int i = 0; i < 16; ++i)
            positions += (i ? ", " : "") + std::to_string(buttonX(i) - kWinX) + ", 4";
        writeFile(src / "config.txt",
                  "game_name = \"Parts\"\ngame_title = \"Parts\"\nsize_code = 0\nbase_font_size = 20\n"
                  "default_font = 1\ndefault_opacity = 255\ndefault_text_speed = 255\n"
                  "normal_window = 22, 30, 20, 3, 600, 120, 20, 340, 560, 100, 20, 30\n"
                  "save_quick_page = 1\nsave_thumbnail = 64, 48, 0, 0\n"
                  "backlog_layout = 600, 0, 20, 300, 600, 0, 400, 0, 440, 420, 40, 20, 40, 10\n"
                  "quick_buttons = " + positions + "\n" + extraConfig);
        std::vector<std::string> script{"!G67 = 255", "@TITLEMODE 0", "!S809 = 1", "@BG S008"};
        script.insert(script.end(), lines.begin(), lines.end());
        buildWithStart(script);
    }
    void play(int frames, const std::string& events, const std::vector<int>& shotFrames = {}) {
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--dump-state", dump};
        test::addShotArguments(args, home.path(), shotFrames);
        writeFile(home / "events.txt", events);
        args.insert(args.end(), {"--events", (home / "events.txt").string(), game.string()});
        auto environment = env();
        environment["QARN_LOG_NOT_BUILT"] = "1";
        auto run = test::runProcess(QARN_BIN, args, environment);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        err = run.err;
        json = readFile(dump);
        ASSERT_EQ(test::readShots(home.path(), shotFrames, shots), -1) << "a screenshot is missing";
    }
    static std::string clickOn(int frame, int button) {
        return std::to_string(frame - 1) + " move " + std::to_string(buttonCentreX(button)) + " " +
               std::to_string(kButtonCentreY) + "\n" + std::to_string(frame) + " click left\n";
    }
    // Button-coloured pixels on the row through the buttons' middle.
    int buttonWidth(int frame, int x1, int x2) const {
        const DecodedImage& s = shots.at(frame);
        int n = 0;
        for (int x = x1; x < x2; ++x) n += (s.pixels[size_t(kButtonCentreY * s.width + x)] & 0xFFFFFF) == kButton;
        return n;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

TEST_F(WindowParts, SixteenProbesKeepTheGapAndThePopGrowsAndShrinks) {
    build("quick_button_option_622 = 30\n", {"あいうえお", "かきくけこ"});
    std::vector<int> frames;
    for (int f = 28; f <= 50; ++f) frames.push_back(f);
    play(52, "29 move 40 354\n38 move 300 100\n", frames);
    EXPECT_TRUE(dumps("\"buttons\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0]")) << json;
    // Every present button is drawn where it stands; the gap shows nothing,
    // and button 10 is not drawn during a story.
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(buttonWidth(50, buttonX(i), buttonX(i) + 20), i == kGap || i == 10 ? 0 : 20) << i;
    // 40 pixels wide: 10 % a frame to 130 % while hovered, back by 5 %.
    std::vector<int> widths;
    for (int f : frames) widths.push_back(buttonWidth(f, kWinX, kWinX + 66));
    std::vector<int> changes;
    for (size_t k = 0; k < widths.size(); ++k)
        if (k == 0 || widths[k] != widths[k - 1]) changes.push_back(widths[k]);
    EXPECT_EQ(changes, (std::vector<int>{40, 44, 48, 52, 50, 48, 46, 44, 42, 40}));
}

TEST_F(WindowParts, EachQuickButtonHasItsEffect) {
    const struct {
        int button;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"\"skip\": 1,", "\"secondSkip\": 0,"}},
        {1, {"\"overlay\": 1,", "\"visible\": 0", "\"fade\": 0,"}},
        {2, {"\"overlay\": 2,", "\"view\": \"list\""}},
        {3, {"\"auto\": 8,", "\"skip\": 0,"}},
        {4, {"\"lastAction\": \"quick save\""}},
        {6, {"\"overlay\": 5,"}},
        {7, {"\"overlay\": 5,"}},
        {8, {"\"overlay\": 4,", "\"open\": true"}},
        {10, {"\"dialog\": 3,"}}, // return to the title, asked first
        {kGap, {"\"overlay\": 0,", "\"hovered\": 0,"}},
        {15, {"\"overlay\": 0,", "\"panic\": false"}}, // no PANIC.BMP in the game folder
    };
    build("", {"!G65 = 2", "!G69 = 127", "あいうえお", "かきくけこ", "さしすせそ", "たちつてと"});
    for (const auto& c : cases) {
        // A first page goes to the backlog before the button is clicked.
        play(60, "19 move 300 420\n20 click left\n" + clickOn(30, c.button));
        for (const std::string& text : c.expected)
            EXPECT_TRUE(dumps(text) || err.find(text) != std::string::npos) << c.button << ": " << text << "\n" << json;
    }
}

TEST_F(WindowParts, ThePanicPictureHidesTheGameUntilAClick) {
    build("", {"あいうえお", "かきくけこ"});
    writeFile(game / "PANIC.BMP", bmp24(640, 480, kPanic));
    play(40, clickOn(30, 15), {32});
    EXPECT_TRUE(dumps("\"overlay\": 7,")) << json;
    EXPECT_TRUE(dumps("\"panic\": true"));
    const DecodedImage& s = shots.at(32);
    EXPECT_EQ(s.pixels[0] & 0xFFFFFF, kPanic);
    EXPECT_EQ(s.pixels[size_t(kButtonCentreY * s.width + buttonCentreX(3))] & 0xFFFFFF, kPanic);
    play(40, clickOn(30, 15) + "35 click left\n");
    EXPECT_TRUE(dumps("\"overlay\": 0,")) << json;
}

TEST_F(WindowParts, QuickSaveThenQuickLoadReturnsToTheSavedPage) {
    build("", {"あいうえお", "かきくけこ", "さしすせそ", "たちつてと"});
    auto value = [&](const std::string& key) {
        const size_t at = json.find(key);
        return at == std::string::npos ? std::string() : json.substr(at + 1, json.find('\n', at + 1) - at - 1);
    };
    play(40, clickOn(30, 4));
    ASSERT_TRUE(dumps("\"lastAction\": \"quick save\"")) << json;
    EXPECT_EQ(value("\n    \"shown\": "), "    \"shown\": \"あいうえお\",");
    const std::string saved = value("\n  \"line\": ");
    // The quick save's "done" message takes the clicks for its 32 frames.
    const std::string pages = "79 move 300 420\n80 click left\n85 click left\n";
    play(100, clickOn(30, 4) + pages);
    EXPECT_NE(value("\n  \"line\": "), saved) << "the pages went on";
    EXPECT_TRUE(dumps("\"backlog\": 2,"));
    play(140, clickOn(30, 4) + pages + clickOn(100, 5));
    EXPECT_TRUE(dumps("\"lastAction\": \"load 1\"")) << json;
    // The saved page is back in the window, and the backlog as it was.
    EXPECT_EQ(value("\n    \"shown\": ").rfind("    \"shown\": \"あいうえお", 0), 0u) << json;
    EXPECT_TRUE(dumps("\"backlog\": 0,"));
}

TEST_F(WindowParts, TheBacklogReviewAndListShowPastEntries) {
    build("", {">ミナ", "[cv V001][cv V002]あいうえお", "かきくけこ", "さしすせそ"});
    const std::string pages = "19 move 300 420\n20 click left\n25 click left\n";
    // The wheel opens the review (G56 is 0); it shows the newest entry.
    play(40, pages + "30 wheel 1\n");
    EXPECT_TRUE(dumps("\"view\": \"review\", \"reviewOffset\": 1")) << json;
    EXPECT_TRUE(dumps("\"overlay\": 3,"));
    // Stepping older, then newer past the newest entry: the present again.
    play(40, pages);
    // The layers and the message window as the dump shows them.
    auto scene = [&] {
        std::string out;
        for (const char* key : {"\n  \"layers\": ", "\n  \"messageWindow\": "}) {
            const size_t at = json.find(key);
            if (at != std::string::npos) out += json.substr(at, json.find("\n  \"", at + 4) - at);
        }
        return out;
    };
    const std::string present = scene();
    play(40, pages + "30 wheel 1\n32 wheel 1\n34 wheel -1\n36 wheel -1\n");
    EXPECT_TRUE(dumps("\"view\": \"none\"")) << json;
    EXPECT_EQ(scene(), present);
    // The list by Backspace: the speaker row carries the first voice, the
    // next row the second.
    play(40, pages + "30 key backspace\n");
    EXPECT_TRUE(dumps("\"view\": \"list\"")) << json;
    EXPECT_TRUE(dumps("\"rows\": 3,"));
    EXPECT_TRUE(dumps("\"rowVoices\": [\"V001\", \"V002\", \"\""));
}

} // namespace
} // namespace qarn
