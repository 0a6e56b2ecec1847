// The reader of the battle's fighters ("mapctrl"): blocks, keys, lists and
// what it does with missing, huge, unknown and out-of-range input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/battle_definition.h"

namespace qarn {
namespace {

// Looks for the text as a part of each report, so the cases below name just the telling piece of a
// message. An empty problem list gives false.
bool reported(const BattleDefinition& d, const std::string& why) {
    for (const BattleProblem& p : d.problems)
        if (std::string(p.whyUtf8).find(why) != std::string::npos) return true;
    return false;
}

TEST(BattleDefinition, ReadsBothBlocksInAnyLetterCase) {
    // ":Boss" is found for "BOSS", and ":OTHER" stands before it with an HP of 9 that must end up
    // in neither fighter.
    const BattleDefinition d = parseBattleDefinition(
        {":vornel", "hp,300", "guard_time,50", "chg_max:90", "chg,3,4", "atk_pow,1,2,3,4,5", "atk_damage,d1,d2",
         "atk_dam_time,10,20", "combo_pos,700,300", "combo,10,12,0,99", ":", ":OTHER", "HP,9", ":Boss", "bg,field",
         "chr_l,l0,60,l1,0,l2,5", "chr_r,#SET,40,r1,0", "hp,800", "pow,20,60", "name,boss", "chr_ofs,-10,20,30",
         "finish,1", "atk_multi,1,2,3,4,5,6,7,8,9,10", "atk_reduce,1,2", "atk_delay,500,600", "atk_sp,10,3,2",
         "atk_col,$FF0000,$00FF00", "atk_anim,a1,a2", "atk_damage_r,x1", "dam_l_se,s1", "dam_r_se,,s2",
         "seq,2,1,0,3"},
        "BOSS");
    // The streamed problems[0] is evaluated only when the check fails, that is, when the list has
    // an entry to show.
    EXPECT_TRUE(d.problems.empty()) << d.problems[0].whyUtf8 << d.problems[0].line;
    const BattlePlayerBlock& p = d.player;
    EXPECT_EQ(p.hp, 300);
    EXPECT_EQ(p.guardTime, 50);
    EXPECT_EQ(p.chargeMax, 90);
    EXPECT_EQ(p.chargeDown, 4);
    EXPECT_EQ(p.power[4], 5);
    EXPECT_EQ(p.damagePicture[1], "D2");
    EXPECT_EQ(p.comboY, 300);
    // The 0 in "combo,10,12,0,99" ends the list, so the 99 behind it is dropped.
    EXPECT_EQ(p.combo, (std::vector<int32_t>{10, 12}));
    const BattleOpponentBlock& o = d.opponent;
    EXPECT_EQ(o.background, "FIELD");
    // An ASSERT, because left[1] is read next. "l0,60,l1,0,l2,5" keeps l0 and l1: the pair with 0
    // belongs to the list, the one after it does not.
    ASSERT_EQ(o.left.size(), 2u) << "the list ends after the first pair of 0 percent";
    EXPECT_EQ(o.left[1].name, "L1");
    EXPECT_EQ(o.right[0].name, "#SET");
    EXPECT_EQ(o.hp, 800);
    EXPECT_EQ(o.powMax, 60);
    EXPECT_EQ(o.name, "BOSS");
    EXPECT_EQ(o.leftX, -10);
    EXPECT_EQ(o.rightY, 30);
    EXPECT_EQ(o.multi[9], 10);
    EXPECT_EQ(o.delay[1], 600);
    // ATK_SP counts attacks from 1: "atk_sp,10,3,2" stores type 3 and value 2 at index 9.
    EXPECT_EQ(o.specialType[9], 3);
    EXPECT_EQ(o.specialValue[9], 2);
    EXPECT_EQ(o.colour[0], 0xFF0000u);
    EXPECT_TRUE(o.hasDamageR);
    EXPECT_EQ(o.damagePictureR[0], "X1");
    // The empty first entry of "dam_r_se,,s2" keeps its place, so s2 lands at index 1 and not 0.
    EXPECT_EQ(o.hitOpponentSound[1], "S2");
    EXPECT_EQ(o.sequence, (std::vector<int32_t>{2, 1}));
}

TEST(BattleDefinition, BadInputIsReportedAndTheFallbacksKeepTheArithmeticSound) {
    // Apart from the case named after a missing player block, each row spoils or omits something
    // in an otherwise usable pair of blocks.
    const struct {
        std::vector<std::string> lines;
        const char* why; // a part of the report
    } cases[] = {
        {{":VORNEL", "HP,10", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5", "SEQ,1", "WHAT,1"}, "不明なキー"},
        {{":VORNEL", "HP,99999999999", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5", "SEQ,1"}, "大きすぎる"},
        {{":VORNEL", "HP,10", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5", "SEQ,1,6,2"}, "範囲外"},
        {{":VORNEL", "HP,10", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5", "SEQ,1", "ATK_SP,11,1,1"}, "範囲外"},
        {{":VORNEL", "HP,10", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5", "SEQ,1", "ATK_SP,1,7,1"}, "ATK_SP"},
        {{":VORNEL", "HP,10", "CHG_MAX,5", ":FOE", "HP,5", "SEQ,1"}, "COMBOがない"},
        {{":VORNEL", "HP,10", "COMBO,10", ":FOE", "HP,5", "SEQ,1"}, "CHG_MAX"},
        {{":VORNEL", "CHG_MAX,5", "COMBO,10", ":FOE", "SEQ,1"}, "HP"},
        {{":VORNEL", "HP,10", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5"}, "SEQがない"},
        {{":FOE", "HP,5", "SEQ,1"}, "VORNEL"},
        {{":VORNEL", "HP,10", "CHG_MAX,5", "COMBO,10", ":FOE", "HP,5", "SEQ,1",
          "CHR_L,A,90,B,80,C,70,D,60,E,50,F,40,G,30,H,20,I,10,J,5,K,0"},
         "10を超えた"},
    };
    for (const auto& c : cases) {
        const BattleDefinition d = parseBattleDefinition(c.lines, "FOE");
        EXPECT_TRUE(d.opponent.found);
        EXPECT_TRUE(reported(d, c.why)) << c.why;
        // These bounds are checked for all rows, so they also hold where CHG_MAX, HP, COMBO or the
        // whole player block is absent and a fallback has to step in.
        EXPECT_GE(d.player.chargeMax, 1);
        EXPECT_GE(d.player.hp, 1);
        EXPECT_GE(d.opponent.hp, 1);
        EXPECT_FALSE(d.player.combo.empty());
        // The last row gives eleven pairs, A to K, one more than the list may hold.
        EXPECT_LE(d.opponent.left.size(), 10u);
        EXPECT_LE(d.player.hp, kMaxBattleNumber);
        // In "SEQ,1,6,2" the 6 must not get into the sequence, as entries number the attacks 1 to
        // 5.
        for (int32_t k : d.opponent.sequence) EXPECT_TRUE(k >= 1 && k <= 5) << k;
    }
}

TEST(BattleDefinition, AMissingOpponentIsNotFoundAndLongListsStopAtAHundred) {
    EXPECT_FALSE(parseBattleDefinition({":VORNEL", "HP,1", ":OTHER"}, "FOE").opponent.found);
    EXPECT_FALSE(parseBattleDefinition({}, "FOE").opponent.found);
    EXPECT_FALSE(parseBattleDefinition({":VORNEL", "HP,1"}, "VORNEL").opponent.found)
        << "the player's block is no opponent";
    // 150 entries of 1, none of them a 0 that would end the list early, so only the limit can stop
    // it at 100.
    std::string seq = "SEQ";
    for (int i = 0; i < 150; ++i) seq += ",1";
    const BattleDefinition d = parseBattleDefinition({":VORNEL", "COMBO,10", ":FOE", seq}, "FOE");
    EXPECT_EQ(d.opponent.sequence.size(), 100u);
    EXPECT_TRUE(reported(d, "100"));
}

} // namespace
} // namespace qarn
