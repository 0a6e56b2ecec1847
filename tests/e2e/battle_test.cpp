// The battle end to end: a 1024 x 768 game built by qnd with a "mapctrl"
// section and one-colour battle pictures, played headless with scripted
// clicks; the screenshots show the gauge, the bars, the characters and the
// combo, the state dump the battle and the branch the script took on V100.
#include <gtest/gtest.h>

#include <cstdlib>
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

constexpr uint32_t kBack = 0x000040, kGauge = 0x00C800, kHpLeft = 0xC80000, kHpRight = 0xC8C800,
                   kPlayer = 0x0000C8, kEnemy = 0xC800C8, kDigits = 0xFFFFFF, kButtonOn = 0x808000,
                   kButtonOff = 0x202020;

struct BattleGame : testing::Test, test::SourceGame, test::HeadlessPlay {

    void SetUp() override {
        writeSourceFolder("Battle");
        writeFile(src / "config.txt", "game_name = \"Battle\"\ngame_title = \"Battle\"\nsize_code = 2\n");
        writeColourPicture("brt_bg2", 1024, 768, kBack);
        writeColourPicture("bt_chargegauge", 32, 411, kGauge);
        writeColourPicture("bt_hp_l", 357, 26, kHpLeft);
        writeColourPicture("bt_hp_r", 357, 26, kHpRight);
        // The masks: each side's half of the screen.
        halfMask("bt_mask_l", true);
        halfMask("bt_mask_r", false);
        writeColourPicture("btl_num", 344, 45, kDigits);
        for (const char* b : {"bt_atbt_", "bt_spbt_", "bt_Gbt_"}) {
            writeColourPicture(std::string(b) + "0", 99, 99, kButtonOff);
            for (const char* n : {"1", "2", "3"}) writeColourPicture(std::string(b) + n, 99, 99, kButtonOn);
        }
        writeColourPicture("P0", 100, 200, kPlayer);
        writeColourPicture("E0", 100, 200, kEnemy);
        writeFile(src / "scripts" / "won.S", "!V101 = 1\n@CLICK\n");
        writeFile(src / "scripts" / "lost.S", "!V102 = 1\n@CLICK\n");
    }
    void halfMask(const std::string& name, bool left) {
        std::vector<uint32_t> px(1024 * 768);
        for (size_t i = 0; i < px.size(); ++i) px[i] = (int(i % 1024) < 512) == left ? 0xFFFFFFFFu : 0xFF000000u;
        ASSERT_TRUE(writePng((src / "pictures" / (name + ".png")).string(), px.data(), 1024, 768, 1024));
    }
    void fighters(const std::vector<std::string>& opponent) {
        std::string text = "#RULE_ETC\n:VORNEL\nHP,100\nCHG_MAX,100\nCHG,10,5\nATK_POW,30,60,90,120,100\n"
                           "COMBO,10,12,15\nCOMBO_POS,100,600\n:\n:FOE\nCHR_L,P0,0\nCHR_R,E0,0\nCHR_OFS,100,700,0\n";
        for (const auto& l : opponent) text += l + "\n";
        writeFile(src / "scripts" / "mapctrl.S", text + ":\n");
    }
    void play(int frames, const std::vector<int>& shotFrames, const std::string& events) {
        buildWithStart({"@MAP FOE", "@IF V100 = 1 @JMP won", "@JMP lost"});
        if (HasFatalFailure()) return;
        HeadlessPlay::run(*this, game, frames, shotFrames, events);
    }
    // Within 3 in each channel (the masks and the drawing scale by 255/256).
    static bool near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
        return true;
    }
};

TEST_F(BattleGame, AWonBattleShowsItsScreenCombosAndTakesTheWinningBranch) {
    fighters({"HP,200", "POW,1,1", "ATK_MULTI,1", "ATK_DELAY,99999", "SEQ,1,0", "NAME,FOE"});
    // Two level-1 attacks (30, then 36 at times 1.2), then level 4 (120 x
    // 1.5 = 180) ends it.
    play(400, {50, 150, 395},
         "40 move 500 560\n41 click left\n"
         "100 click left\n"
         "180 move 500 250\n181 click left\n");
    ASSERT_EQ(shots.size(), 3u);
    // Frame 50: the background, both characters through their masks, a
    // charge gauge rising from y 626 at x 400, both full hit-point bars.
    EXPECT_EQ(at(0, 10, 700), kBack);
    // Each character goes through its mask: 255 x colour >> 8.
    EXPECT_TRUE(near(at(0, 150, 80), kPlayer)) << "player at CHR_OFS lx 100, y 80";
    EXPECT_EQ(at(0, 150, 79), kBack);
    EXPECT_TRUE(near(at(0, 750, 279), kEnemy)) << "opponent at rx 700";
    EXPECT_EQ(at(0, 800, 200), kBack);
    EXPECT_EQ(at(0, 410, 620), kGauge);
    EXPECT_EQ(at(0, 40, 30), kHpLeft);
    EXPECT_EQ(at(0, 390, 30), kHpLeft);
    EXPECT_EQ(at(0, 640, 30), kHpRight);
    // Frame 150: after two hits the opponent's bar is shorter (134 of 200
    // left: 239 pixels) and the combo "x 1.2" stands at COMBO_POS.
    EXPECT_EQ(at(1, 629 + 238, 30), kHpRight);
    EXPECT_EQ(at(1, 629 + 239, 30), kBack);
    EXPECT_EQ(at(1, 110, 620), kDigits);
    EXPECT_EQ(at(1, 165, 620), kDigits) << "the decimal point at cx + 60";
    // Over: the battle closed and the script took the branch of V100 = 1.
    EXPECT_TRUE(dumps("\"V100\": 1")) << json;
    EXPECT_TRUE(dumps("\"V101\": 1")) << json;
    EXPECT_FALSE(dumps("\"V102\"")) << json;
    EXPECT_TRUE(dumps("\"mode\": 1,")) << json;
    EXPECT_TRUE(dumps("\"battle\": {\"running\": false")) << json;
    EXPECT_TRUE(dumps("\"enemyHp\": 0,")) << json;
    EXPECT_TRUE(dumps("\"comboIndex\": 2, \"comboValue\": 15")) << json;
}

TEST_F(BattleGame, ALostBattleTakesTheLosingBranchAndClicksDuringTheBlowDoNothing) {
    // One blow of 10 x 100 / 10 after 330 ms, shown by a symbol that holds
    // the battle for 40 frames; an attack button is clicked while it shows.
    writeColourPicture("DOT", 10, 10, kDigits);
    writeFile(src / "scripts" / "_object.S", "#RULE_ETC\n:HOLD\nTYPE:ABS,DEVOTE\nGRA:DOT\nX50,Y50,P1,W40,H\n");
    fighters({"HP,300", "POW,100,100", "ATK_MULTI,10", "ATK_DELAY,330", "ATK_ANIM,HOLD", "SEQ,1,0"});
    play(200, {40}, "39 move 500 560\n40 click left\n");
    EXPECT_EQ(at(0, 50, 50), kDigits) << "the blow's symbol is drawn over the battle";
    EXPECT_EQ(at(0, 500, 560), kButtonOn) << "level 1 is enabled, and yet the click does nothing";
    EXPECT_TRUE(dumps("\"V100\": 2")) << json;
    EXPECT_TRUE(dumps("\"V102\": 1")) << json;
    EXPECT_FALSE(dumps("\"V101\"")) << json;
    EXPECT_TRUE(dumps("\"playerHp\": 0,")) << json;
    EXPECT_TRUE(dumps("\"enemyHp\": 300,")) << json;
    EXPECT_TRUE(dumps("\"mode\": 1,")) << json;
}

TEST_F(BattleGame, GuardHeldThroughTheBlowCostsChargeInsteadOfHitPoints) {
    fighters({"HP,300", "POW,100,100", "ATK_MULTI,10", "ATK_DELAY,2000", "ATK_REDUCE,30", "SEQ,1,0"});
    // The guard is held from frame 30 to the end; the blow comes at once.
    play(120, {100}, "29 move 420 700\n30 down left\n");
    EXPECT_TRUE(dumps("\"battle\": {\"running\": true, \"playerHp\": 100,")) << json;
    EXPECT_TRUE(dumps("\"guardHeld\": 1, \"guardedHit\": 1")) << json;
    EXPECT_TRUE(dumps("\"mode\": 4,")) << json;
    EXPECT_EQ(at(0, 420, 700), kButtonOn) << "the guard button under the pointer, held";
    EXPECT_EQ(at(0, 500, 560), kButtonOff) << "no charge left for an attack";
}

} // namespace
} // namespace qarn
