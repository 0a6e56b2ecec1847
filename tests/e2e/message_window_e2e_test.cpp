// The message window end to end: small games built by qnd, played headless;
// screenshots show the text typed inside the window in the configured
// colour, the name plate and the click-wait mark, and the state dump the
// window's text, speaker and typing position.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "support/game_fixture.h"
#include "support/screenshots.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

// The window: 600 x 120 at (20, 340), its text area at (20, 10) inside it,
// P 22, Q 30, 20 characters a line, 3 lines; the name 36 pixels above the
// window; the click mark (two 16 x 16 images) at (560, 90) in the window.
constexpr int kWinX = 20, kWinY = 340, kWinW = 600, kWinH = 120;
constexpr int kTextX = kWinX + 20, kTextY = kWinY + 10;
constexpr int kNameX = kWinX + 10, kNameY = kWinY - 36;
constexpr int kMarkX = kWinX + 560, kMarkY = kWinY + 90;

struct Rect {
    int x1, y1, x2, y2;
    bool contains(int x, int y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
};

struct MessageGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";
    std::string json;
    std::map<int, DecodedImage> shots;

    void SetUp() override {
        picture("sys_tw", kWinW, kWinH, 0xFF282828);
        std::vector<uint32_t> strip(32 * 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) strip[size_t(y * 32 + x)] = x < 16 ? 0xFF00FF00 : 0xFF0000FF;
        ASSERT_TRUE(writePng((src / "pictures" / "sys_clickw.png").string(), strip.data(), 32, 16, 32));
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
    }
    void picture(const std::string& name, int w, int h, uint32_t argb) {
        std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
        std::filesystem::create_directories(src / "pictures");
        ASSERT_TRUE(writePng((src / "pictures" / (name + ".png")).string(), px.data(), w, h, w));
    }
    void config(int textSpeed) {
        writeFile(src / "config.txt",
                  "game_name = \"Message\"\ngame_title = \"Message\"\nsize_code = 0\nbase_font_size = 20\n"
                  "default_font = 1\ndefault_opacity = 255\ndefault_text_speed = " +
                      std::to_string(textSpeed) +
                      "\n"
                      "normal_window = 22, 30, 20, 3, 600, 120, 20, 340, 560, 100, 20, 10\n"
                      "full_window = 24, 36, 20, 10, 0, 0, 0, 0, 600, 400, 40, 40\n"
                      "name_plate = 200, 42, 10, -36, 0, 0, 0, 0\n"
                      "click_mark_images = 2\nclick_mark_frames = 8\nclick_mark_x = 560\nclick_mark_y = 90\n"
                      "text_colours = 00ff0000, 00c0c0c0, 00ffffff, 00ffff00, 00ffffff, 00ffff00, 00ffffff, "
                      "00ffff00\n");
    }
    // Builds the game and plays it; screenshots at the given frames.
    void play(const std::vector<std::string>& lines, int frames, const std::vector<int>& shotFrames,
              const std::string& events = "", int textSpeed = 255) {
        config(textSpeed);
        // The opacity setting normally comes with the player's settings.
        std::string text = "!G67 = 255\n";
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / "_start.S", text);
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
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
    // Pixels of the text colour (red, at least `level`) in a rectangle of a screenshot.
    int redPixels(int frame, Rect r, int level = 200) const {
        const DecodedImage& s = shots.at(frame);
        int n = 0;
        for (int y = std::max(0, r.y1); y < std::min(s.height, r.y2); ++y)
            for (int x = std::max(0, r.x1); x < std::min(s.width, r.x2); ++x) {
                const uint32_t p = s.pixels[size_t(y) * size_t(s.width) + size_t(x)];
                const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                n += r > level && r > g + 20 && g < 60 && b < 60;
            }
        return n;
    }
    uint32_t pixel(int frame, int x, int y) const {
        const DecodedImage& s = shots.at(frame);
        return s.pixels[size_t(y) * size_t(s.width) + size_t(x)] & 0xFFFFFF;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

TEST_F(MessageGame, TextNameAndClickMarkAreDrawnInTheWindow) {
    play({"@BG S000,0", ">ミナト", "あいうえおかきくけこさしすせそたちつてとなにぬねの"}, 40, {30});
    const Rect window{kWinX, kWinY, kWinX + kWinW, kWinY + kWinH};
    const Rect text{kTextX, kTextY, kTextX + 20 * 22 + 32, kTextY + 2 * 30 + 12 + 42};
    const Rect name{kNameX, kNameY, kNameX + 200, kWinY};
    EXPECT_GT(redPixels(30, text), 500);
    // The second line holds the last five characters.
    EXPECT_GT(redPixels(30, {kTextX, kTextY + 30 + 12, kTextX + 5 * 22 + 10, kTextY + 30 + 12 + 32}), 80);
    EXPECT_EQ(redPixels(30, {kTextX + 6 * 22 + 10, kTextY + 30 + 12, kWinX + kWinW, kTextY + 30 + 12 + 32}), 0);
    EXPECT_GT(redPixels(30, name), 50);
    // Nothing of the text outside the window and the name plate.
    int outside = 0;
    const DecodedImage& s = shots.at(30);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (!window.contains(x, y) && !name.contains(x, y)) outside += (s.pixels[size_t(y * s.width + x)] & 0xFFFFFF) != 0;
    EXPECT_EQ(outside, 0);
    // The window picture; an image of the click mark after the text ended.
    EXPECT_EQ(pixel(30, kWinX + 2, kWinY + 2), 0x282828u);
    const uint32_t mark = pixel(30, kMarkX + 8, kMarkY + 8);
    EXPECT_TRUE(mark == 0x00FF00u || mark == 0x0000FFu) << mark;
    EXPECT_TRUE(dumps("\"shown\": \"あいうえおかきくけこさしすせそたちつてと\\nなにぬねの\"")) << json;
    EXPECT_TRUE(dumps("\"speaker\": \"ミナト\", \"nameState\": 1")) << json;
    EXPECT_TRUE(dumps("\"typed\": 25, \"characters\": 25")) << json;
    EXPECT_TRUE(dumps("\"waitKind\": 1")) << json;
}

TEST_F(MessageGame, TextIsTypedAndWaitsForAClick) {
    // Speed 100: each character adds 53 to the delay, the countdowns fall by 33 a frame.
    play({"@BG S000,0", "あいうえおかきくけこ", "さしすせそ", "!V1 = 1"}, 100, {6, 60}, "", 100);
    const Rect line{kTextX, kTextY, kTextX + 300, kTextY + 60};
    EXPECT_GT(redPixels(60, line, 30), redPixels(6, line, 30));
    EXPECT_GT(redPixels(6, line, 30), 0);
    EXPECT_EQ(redPixels(6, {kTextX + 6 * 22, kTextY, kTextX + 300, kTextY + 60}, 30), 0);
    // The click mark shows only once the text is out.
    EXPECT_EQ(pixel(6, kMarkX + 8, kMarkY + 8), 0x282828u);
    EXPECT_NE(pixel(60, kMarkX + 8, kMarkY + 8), pixel(6, kMarkX + 8, kMarkY + 8));
    EXPECT_TRUE(dumps("\"text\": \"あいうえおかきくけこ\"")) << json;
    EXPECT_TRUE(dumps("\"V1\"") == false) << json;
    // A click ends the page; the next page comes and, clicked, the script goes on.
    play({"@BG S000,0", "あいうえおかきくけこ", "さしすせそ", "!V1 = 1"}, 150, {}, "50 click left\n110 click left\n", 100);
    EXPECT_TRUE(dumps("\"V1\": 1")) << json;
    EXPECT_TRUE(dumps("\"backlog\": 0")) << json; // the title (S1 = 0) records nothing
}

TEST_F(MessageGame, AWaitTagHoldsTheRestForTenFramesOrThreeWithTheRightButton) {
    const struct {
        const char* events;
        int frames;
    } cases[] = {{"", 10}, {"1 down right\n", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        std::vector<int> frames;
        for (int f = 1; f <= 24; ++f) frames.push_back(f);
        play({"@BG S000,4", "あ[W 160]い"}, 26, frames, c.events);
        const Rect first{kTextX, kTextY, kTextX + 22, kTextY + 42};
        const Rect second{kTextX + 22, kTextY, kTextX + 44 + 10, kTextY + 42};
        int firstAt = 0, secondAt = 0;
        for (int f : frames) {
            if (!firstAt && redPixels(f, first) > 0) firstAt = f;
            if (!secondAt && redPixels(f, second) > 0) secondAt = f;
        }
        ASSERT_GT(firstAt, 0);
        EXPECT_EQ(secondAt - firstAt, c.frames);
    }
}

TEST_F(MessageGame, WindowTypesAndClosing) {
    // Full screen: no window picture, the text at the full-screen text offset.
    play({"@BG S000,0", "@TW_MODE 1", "あいう"}, 30, {20});
    EXPECT_EQ(pixel(20, kWinX + 2, kWinY + 2), 0u);
    EXPECT_GT(redPixels(20, {40, 40 + 12, 40 + 3 * 24 + 10, 40 + 12 + 42}), 100);
    EXPECT_TRUE(dumps("\"windowType\": 1")) << json;
    // CHG_TW: a window picture of its own at its own place.
    picture("TW_B", 300, 100, 0xFF003366);
    play({"@BG S000,0", "@CHG_TW TW_B,100,50,10,10,280,80,0,-30,250,60", "あいう"}, 30, {20});
    EXPECT_EQ(pixel(20, 102, 52), 0x003366u);
    EXPECT_GT(redPixels(20, {110, 50 + 10 + 12, 110 + 66 + 10, 50 + 10 + 12 + 42}), 100);
    EXPECT_EQ(pixel(20, kWinX + 2, kWinY + 2), 0u);
    // Closed after the page: neither the window nor its text.
    play({"@BG S000,0", "あいう", "@WIN_CLOSE 0", "@SLEEP 2000"}, 40, {20, 35}, "25 click left\n");
    EXPECT_EQ(pixel(20, kWinX + 2, kWinY + 2), 0x282828u);
    EXPECT_EQ(pixel(35, kWinX + 2, kWinY + 2), 0u);
    EXPECT_TRUE(dumps("\"visible\": 0")) << json;
}

TEST_F(MessageGame, CtrlSkipsThroughTheText) {
    play({"あいう", "えお", "かき", "!V1 = 1"}, 20, {}, "0 keydown ctrl\n");
    EXPECT_TRUE(dumps("\"V1\": 1")) << json;
    EXPECT_TRUE(dumps("\"skip\": 1")) << json;
    play({"あいう", "えお", "かき", "!V1 = 1"}, 20, {});
    EXPECT_FALSE(dumps("\"V1\": 1")) << json;
}

} // namespace
} // namespace qarn
