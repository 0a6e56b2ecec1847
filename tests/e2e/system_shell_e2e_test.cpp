// The system shell end to end: small games built by qnd with their own
// "_sys_mes" and "_system", played headless with scripted input; the state
// dump shows the dialog, pop-up, menu bar and screen mode, the screenshots
// the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/graphics/image_files.h"
#include "platform/graphics/png_writer.h"
#include "support/game_fixture.h"
#include "support/headless_home.h"
#include "support/run_process.h"

namespace qarn {
namespace {

using test::readFile;
using test::writeFile;

struct ShellGame : testing::Test, test::HeadlessHome {
    std::filesystem::path src = home / "src", game = home / "game";
    std::string json;
    std::optional<DecodedImage> shot;

    void SetUp() override {
        writeFile(src / "scripts" / "_DEF.S", "; macros\n");
        config(0);
        // The story: a message that waits for a click, then the same again.
        script("_start", {"@TITLEMODE 0", "@SAVECTRL 0", "@BG S008,0", "こんにちは", "@JMP _start"});
        script("stitle", {"!V20 = 7", "@BG S080,0"});
    }
    void config(int sizeCode) {
        writeFile(src / "config.txt", "game_name = \"Shell\"\ngame_title = \"Shell\"\nsize_code = " +
                                          std::to_string(sizeCode) + "\n");
    }
    void script(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        writeFile(src / "scripts" / (name + ".S"), text);
    }
    void picture(const std::string& name, int w, int h, uint32_t argb) {
        std::vector<uint32_t> px(size_t(w) * size_t(h), argb);
        std::filesystem::create_directories(src / "pictures");
        ASSERT_TRUE(writePng((src / "pictures" / (name + ".png")).string(), px.data(), w, h, w));
    }
    void play(const std::string& events, std::vector<std::string> extra = {}, int frames = 60) {
        auto built = test::runProcess(QND_BIN, {"build", "--utf8", src.string(), game.string()});
        ASSERT_EQ(built.exitCode, 0) << built.err << built.out;
        writeFile(home / "events.txt", events + "50 shot " + (home / "shot.png").string() + "\n");
        const std::string dump = (home / "state.json").string();
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--events",
                                         (home / "events.txt").string(), "--dump-state", dump};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(game.string());
        auto run = test::runProcess(QARN_BIN, args, env());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        json = readFile(dump);
        const std::string bytes = readFile(home / "shot.png");
        shot.reset();
        if (!bytes.empty()) shot = decodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    }
    uint32_t at(int x, int y) const {
        return shot->pixels[size_t(y) * size_t(shot->width) + size_t(x)] & 0xFFFFFFu;
    }
    bool dumps(const std::string& text) const { return json.find(text) != std::string::npos; }
};

TEST_F(ShellGame, TheGamesExitTextReplacesTheBuiltInOne) {
    script("_sys_mes", {"#RULE_ETC2", "CONFIRM_EXIT,ゲームを終了しますか？", "UNKNOWN,1"});
    // The dialog without pictures: a 400 x 200 panel at (120, 140), the no
    // button at (380, 300), yes at (180, 300).
    play("10 menu 游戏结束\n20 move 390 310\n");
    EXPECT_TRUE(dumps("\"dialog\": 2, \"dialogHovered\": 2")) << json;
    EXPECT_TRUE(dumps("\"dialogText\": \"ゲームを終了しますか？\"")) << json;
    EXPECT_TRUE(dumps("\"menuContext\": 3")) << json;
    EXPECT_TRUE(dumps("{\"label\": \"保存\", \"enabled\": false}")) << json;
    // No closes it; yes ends the game before the frames run out.
    play("10 menu 游戏结束\n20 move 390 310\n22 click left\n");
    EXPECT_TRUE(dumps("\"dialog\": 0")) << json;
    EXPECT_TRUE(dumps("{\"label\": \"保存\", \"enabled\": true}")) << json;
    play("10 menu 游戏结束\n20 move 190 310\n22 click left\n", {}, 200);
    EXPECT_TRUE(dumps("\"quitRequested\": 1")) << json;
    EXPECT_FALSE(dumps("\"frame\": 200")) << json;
}

TEST_F(ShellGame, APictureMessageShowsThePicture) {
    script("_sys_mes", {"#RULE_ETC2", "CONFIRM_TITLE,>QPIC", "CONFIRM_GRA:10,20,0"});
    picture("QPIC", 100, 50, 0xFFE01010u);
    play("10 menu 返回标题\n");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(dumps("\"dialog\": 3")) << json;
    EXPECT_TRUE(dumps("\"dialogPicture\": true")) << json;
    // At the panel position plus the CONFIRM_GRA offset.
    EXPECT_EQ(at(131, 161), 0xE01010u);
    EXPECT_EQ(at(229, 209), 0xE01010u);
    EXPECT_NE(at(231, 161), 0xE01010u);
}

TEST_F(ShellGame, ReturnToTitleAfterTheQuestion) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        std::string events;
    } cases[] = {
        // The window menu bar, then yes at (180, 300).
        {"menu bar", {}, "10 menu 返回标题\n20 move 190 310\n25 click left\n"},
        // The top bar of the maximized mode: "タイトルヘ" is item 2; the
        // picture is 853 wide with the game 106 pixels in.
        {"top bar",
         {"--maximized", "--desktop", "1920x1080"},
         "10 move 300 5\n14 click left\n20 move 296 310\n25 click left\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play(c.events, c.options);
        EXPECT_TRUE(dumps("\"script\": \"STITLE\"")) << json;
        EXPECT_TRUE(dumps("\"V20\": 7")) << json;
        EXPECT_TRUE(dumps("\"S0\": 2")) << json;
        EXPECT_FALSE(dumps("\"S1\":")) << json;
        EXPECT_TRUE(dumps("\"dialog\": 0")) << json;
    }
}

TEST_F(ShellGame, TheRightClickMenuOpensAtThePointer) {
    play("10 move 100 100\n12 click right\n20 move 110 145\n");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(dumps("\"popup\": 1, \"popupHovered\": 3")) << json;
    // The hovered "オート" row on its bar; the frame black; the menu grey.
    EXPECT_EQ(at(102, 145), 0x3030FFu);
    EXPECT_EQ(at(100, 120), 0x000000u);
    play("10 move 100 100\n12 click right\n20 move 110 145\n30 click left\n");
    EXPECT_TRUE(dumps("\"popup\": 0")) << json;
}

TEST_F(ShellGame, MaximizedGraphIsWidenedAndCentred) {
    const struct {
        int sizeCode;
        const char* desktop;
        int w, h, ox, oy;
        const char* scale;
    } cases[] = {
        {0, "1920x1080", 853, 480, 106, 0, "2.250879"},
        {0, "1280x1024", 640, 512, 0, 16, "2.000000"},
        {3, "1920x1080", 1280, 720, 0, 0, "1.500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        config(c.sizeCode);
        // The pointer away from the top edge, where the top bar would open.
        play("1 move 400 300\n", {"--maximized", "--desktop", c.desktop});
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->width, c.w);
        EXPECT_EQ(shot->height, c.h);
        EXPECT_TRUE(dumps("\"screenMode\": 2, \"graph\": [" + std::to_string(c.w) + ", " + std::to_string(c.h) +
                          "], \"offsets\": [" + std::to_string(c.ox) + ", " + std::to_string(c.oy) + "]"))
            << json;
        EXPECT_TRUE(dumps(std::string("\"windowScale\": ") + c.scale)) << json;
        EXPECT_TRUE(dumps("\"menuBar\": []")) << json;
        // The background fills the game area only; the margins are black.
        EXPECT_EQ(at(c.ox + 300, c.oy + 200), 0x000080u); // away from the text at the top left
        EXPECT_EQ(at(std::max(c.ox - 1, 0), c.oy + 100), c.ox ? 0u : 0x000080u);
        EXPECT_EQ(at(c.ox + 100, std::max(c.oy - 1, 0)), c.oy ? 0u : 0x000080u);
    }
    // Full screen: no 853 x 480 mode in the list, so the smallest larger one
    // (1280 x 720 of 1920 x 1080, 1680 x 1050, 1600 x 900, 1366 x 768, ...).
    config(0);
    play("1 move 400 300\n", {"--fullscreen", "--desktop", "1920x1080"});
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, 1280);
    EXPECT_TRUE(dumps("\"screenMode\": 1, \"graph\": [1280, 720], \"offsets\": [320, 120], \"letterbox\": 3")) << json;
    EXPECT_EQ(at(620, 320), 0x000080u); // game position (300, 200), away from the text
    EXPECT_EQ(at(310, 130), 0u);
    // W switches back: the graph is the game again and the menu bar is back.
    config(0);
    play("1 move 400 300\n10 key w\n", {"--maximized", "--desktop", "1920x1080"});
    EXPECT_EQ(shot->width, 640);
    EXPECT_TRUE(dumps("\"screenMode\": 0, \"graph\": [640, 480], \"offsets\": [0, 0]")) << json;
    EXPECT_TRUE(dumps("{\"label\": \"游戏结束\", \"enabled\": true}")) << json;
}

TEST_F(ShellGame, NameEntryTakesATypedDoubleByteName) {
    writeFile(src / "config.txt", "game_name = \"Shell\"\ngame_title = \"Shell\"\nsize_code = 0\n"
                                  "player_name_1 = \"ミナト\"\n");
    script("_start", {"@TITLEMODE 0", "@SAVECTRL 0", "@SETNAME -1,0", "!V21 = 1", "@BG S0F0", "こんにちは"});
    // Single-byte letters are refused; the buffer takes 12 bytes at most.
    play("10 text abc\n12 key enter\n14 text ハルカゼノヒカリ\n16 key enter\n");
    EXPECT_TRUE(dumps("\"names\": [\"ハルカゼノヒ\", \"\", \"\", \"\"]")) << json;
    EXPECT_TRUE(dumps("\"dialog\": 0")) << json;
    EXPECT_TRUE(dumps("\"V21\": 1")) << json;
    EXPECT_TRUE(dumps("\"S6\": 1")) << json;
    EXPECT_NE(readFile(home / "config" / "qarn" / "settings.reg").find("\"NAME1\"=\"ハルカゼノヒ\""), std::string::npos);
    // Escape gives the default name back.
    play("10 key esc\n");
    EXPECT_TRUE(dumps("\"names\": [\"ミナト\"")) << json;
    EXPECT_FALSE(dumps("\"S6\":")) << json;
}

TEST_F(ShellGame, HostileDefinitionFilesAreReadSafely) {
    const std::string longText(5000, 'Z');
    script("_sys_mes", {"#RULE_ETC2", "CONFIRM_EXIT," + longText, "CONFIRM_GRA", "CONFIRM_QS:", ":::,,,"});
    script("_system", {"#RULE_ETC", "TEXT_SPD,99999999,1", "CFG_OM,-2147483648,2147483647,1,1,1",
                       "VOL_SET,2147483647", "FLT99,X,1,1,1", "FLT,", "SDB_SAVE", "SIDE_POS,-5",
                       "VOL_TEST_CV,1,2," + longText, "GAIJI," + longText, "$$$$,$-,-$"});
    play("10 menu 游戏结束\n20 move 390 310\n");
    EXPECT_TRUE(dumps("\"dialog\": 2")) << json;
    EXPECT_TRUE(dumps("\"dialogText\": \"" + std::string(512, 'Z') + "\"")) << json;
}

} // namespace
} // namespace qarn
