// The battle's rules on their own: combos and damage, the finish rule,
// guard, lasting damage, the opponent's sequence and timer, stages and
// what presses may do, with the engine replaced by a recorder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "minigames/battle_definition.h"
#include "minigames/battle_rules.h"

namespace qarn {
namespace {

// Keeps what the rules ask of the engine, in call order. Its answers are set by the test: with the
// defaults no symbol holds the battle up and no picture exists.
struct Recorder : BattleActions {
    std::vector<std::string> symbols, sounds;
    std::set<std::string> pictures;
    std::vector<int32_t> results;
    int recomposed = 0;
    bool holds = false;
    void symbol(const std::string& n) override { symbols.push_back(n); }
    bool symbolHolds() override { return holds; }
    void soundEffect(const std::string& n) override { sounds.push_back(n); }
    bool validPicture(const std::string& n) override { return pictures.count(n) != 0; }
    void recompose() override { ++recomposed; }
    void result(int32_t v) override { results.push_back(v); }
};

// A fighter definition from mapctrl lines after the two block headers.
BattleDefinition fighters(const std::vector<std::string>& player, const std::vector<std::string>& opponent) {
    std::vector<std::string> lines{":VORNEL"};
    lines.insert(lines.end(), player.begin(), player.end());
    lines.push_back(":FOE");
    lines.insert(lines.end(), opponent.begin(), opponent.end());
    lines.push_back(":");
    // Asked for in lower case although the header is ":FOE", so these tests also lean on the
    // parser ignoring letter case.
    return parseBattleDefinition(lines, "foe");
}

// The plain pair of fighters. Extra lines go behind the defaults, and a repeated key replaces the
// earlier one: "SEQ,1,2,0" takes the place of "SEQ,1,0". Multipliers count in tenths, so power 10
// with ATK_MULTI 10 hits for 10 * 10 / 10 = 10.
BattleDefinition standard(const std::vector<std::string>& extraOpponent = {}) {
    std::vector<std::string> o{"HP,1000", "POW,10,50", "ATK_MULTI,10,20,30,40,50", "ATK_DELAY,330,330,330,330,330",
                               "ATK_REDUCE,7,7,7,7,7", "ATK_ANIM,A1,A2,A3,A4,A5", "SEQ,1,0"};
    o.insert(o.end(), extraOpponent.begin(), extraOpponent.end());
    return fighters({"HP,500", "CHG_MAX,100", "CHG,1,2", "ATK_POW,100,200,300,400,500", "COMBO,10,12,15"}, o);
}

// Runs opponent ticks until the attack of the sequence is resolved.
void strike(BattleState& s, const BattleDefinition& d, Recorder& r) {
    // The limits keep a timer that never runs out from hanging the test. If they are reached, the
    // function returns without a blow and the caller's checks fail.
    for (int i = 0; i < 100 && s.enemyPhase == EnemyWaiting; ++i) enemyTick(s, d, r);
    for (int i = 0; i < 3 && s.enemyPhase == EnemyAttacking; ++i) enemyTick(s, d, r);
}

TEST(BattleRules, ComboMultipliersRaiseLevelOneDamageAndAnUnguardedHitResetsThem) {
    const BattleDefinition d = standard();
    ASSERT_TRUE(d.problems.empty()) << d.problems[0].whyUtf8;
    BattleState s;
    resetBattleState(s, d);
    Recorder r;
    // COMBO 10, 12, 15 are tenths of the level-1 power of 100, giving 100, 120 and 150. The index
    // stops at the last entry, so the fourth hit is 150 again.
    const struct {
        int32_t damage, comboValue, comboIndex;
    } steps[] = {{100, 10, 1}, {120, 12, 2}, {150, 15, 2}, {150, 15, 2}};
    for (const auto& step : steps) {
        const int32_t before = s.enemyHp;
        s.pendingAttack = 1;
        resolvePlayerAttack(s, d, r);
        EXPECT_EQ(before - s.enemyHp, step.damage);
        EXPECT_EQ(s.comboValue, step.comboValue);
        EXPECT_EQ(s.comboIndex, step.comboIndex);
        EXPECT_EQ(s.pendingAttack, 0);
        EXPECT_EQ(s.enemyFlash, 8);
    }
    // A fifth of CHG_MAX 100 is 20. Four attacks from 0 reach -80, as the cost is taken without a
    // floor at 0.
    EXPECT_EQ(s.charge, -4 * 20) << "each level-1 attack costs a fifth of the full charge";
    strike(s, d, r);
    EXPECT_EQ(s.comboIndex, 0);
    // Back at index 0 the multiplier is 10 again, so this hit takes 100 and not the 150 of the one
    // before.
    s.pendingAttack = 1;
    const int32_t before = s.enemyHp;
    resolvePlayerAttack(s, d, r);
    EXPECT_EQ(before - s.enemyHp, 100);
}

TEST(BattleRules, APowerUpAttackKeepsTheCombo) {
    // Attack 1 gets type 1 with value 15, which is added to the power before the blow: 10 + 15 =
    // 25. The next gives 40, and the third would give 55 but stops at the second POW number, 50.
    const BattleDefinition d = standard({"ATK_SP,1,1,15"});
    BattleState s;
    resetBattleState(s, d);
    Recorder r;
    // Set by hand to something other than 0, so that a reset by the blow would show.
    s.comboIndex = 2;
    strike(s, d, r);
    EXPECT_EQ(s.comboIndex, 2);
    EXPECT_EQ(s.enemyPow, 25);
    EXPECT_EQ(s.playerHp, 500 - 25) << "the raised power hits at once";
    strike(s, d, r);
    EXPECT_EQ(s.enemyPow, 40);
    strike(s, d, r);
    EXPECT_EQ(s.enemyPow, 50) << "not past the upper limit";
}

TEST(BattleRules, FinishLeavesOneHitPointUnlessTheLastLevelStrikes) {
    const struct {
        const char* finish;
        int32_t level, hpAfter, result;
    } cases[] = {{"FINISH,1", 1, 1, 0}, {"FINISH,1", 4, 1, 0}, {"FINISH,1", 5, 0, BattleWon},
                 {"FINISH,0", 1, 0, BattleWon}};
    for (const auto& c : cases) {
        const BattleDefinition d = standard({c.finish});
        BattleState s;
        resetBattleState(s, d);
        // 50 is less than the 100 that the weakest attack deals, so every row would kill if the
        // finish rule did not step in.
        s.enemyHp = 50;
        s.pendingAttack = c.level;
        Recorder r;
        resolvePlayerAttack(s, d, r);
        EXPECT_EQ(s.enemyHp, c.hpAfter) << c.finish << " level " << c.level;
        EXPECT_EQ(s.over, c.result != 0);
        if (c.result) {
            // Compared as a whole list, so a win that is reported twice fails too.
            EXPECT_EQ(r.results, std::vector<int32_t>{c.result});
            EXPECT_EQ(r.symbols.back(), "BATTLE_WIN");
        } else {
            EXPECT_TRUE(r.results.empty());
        }
    }
}

TEST(BattleRules, TheLastLevelNeedsAFullGaugeWithinReachOfTheOpponent) {
    const BattleDefinition d = standard();
    // Level 5 hits for 500, which reaches 500 hit points but not 501. Below the full gauge each 20
    // of charge is one level, so 99 gives 4 even against 10 hit points. A negative charge rounds
    // toward zero: -30 / 20 is -1, not -2.
    const struct {
        int32_t charge, enemyHp, level;
    } cases[] = {{100, 500, 5}, {100, 501, 4}, {99, 10, 4}, {40, 10, 2}, {-30, 10, -1}, {0, 10, 0}};
    for (const auto& c : cases) {
        BattleState s;
        resetBattleState(s, d);
        s.charge = c.charge;
        s.enemyHp = c.enemyHp;
        EXPECT_EQ(allowedChargeLevel(s, d), c.level) << c.charge << " " << c.enemyHp;
    }
}

TEST(BattleRules, AGuardedAttackPlaysDefenceCostsChargeAndOnlyPiercingHurts) {
    // The four rows are the four special types. Only type 2 gets through the guard, costing 20
    // where the plain blow would cost 10, and it sets the flash to 4.
    const struct {
        const char* special;
        int32_t hpLoss, flash;
    } cases[] = {{"ATK_SP,1,0,0", 0, 0}, {"ATK_SP,1,1,5", 0, 0}, {"ATK_SP,1,2,20", 20, 4}, {"ATK_SP,1,3,3", 0, 0}};
    for (const auto& c : cases) {
        const BattleDefinition d = standard({c.special});
        BattleState s;
        resetBattleState(s, d);
        s.charge = 5;
        s.guardHeld = 1;
        Recorder r;
        strike(s, d, r);
        // The whole list is compared: the guard's symbol plays instead of the attack's own "A1",
        // not in addition to it.
        EXPECT_EQ(r.symbols, std::vector<std::string>{"DEFENCE"}) << c.special;
        EXPECT_EQ(s.charge, 0) << "ATK_REDUCE 7 from 5 stops at 0";
        EXPECT_EQ(500 - s.playerHp, c.hpLoss) << c.special;
        EXPECT_EQ(s.playerFlash, c.flash);
        // Matters for the type 3 row: a guarded blow must not start the lasting damage either.
        EXPECT_EQ(s.poisonCount, 0);
    }
}

TEST(BattleRules, LastingDamageHurtsThreeMoreTimesOnceASecond) {
    // The long delay keeps a second blow out of the 200 ticks below: at 66 a tick they use up
    // 13200 of 99999.
    const BattleDefinition d = standard({"ATK_SP,1,3,3", "SEQ,1,0", "ATK_DELAY,99999"});
    BattleState s;
    resetBattleState(s, d);
    // Skips the wait and starts in the attack, so that the tick count below begins right after the
    // blow.
    s.enemyTimer = 0;
    s.enemyPhase = EnemyAttacking;
    Recorder r;
    for (int i = 0; i < 3; ++i) enemyTick(s, d, r);
    // The blow itself costs 10 and comes on top of the three later losses.
    ASSERT_EQ(s.playerHp, 500 - 10);
    std::vector<int> hurtAt;
    for (int tick = 1; tick <= 200; ++tick) {
        const int32_t before = s.playerHp;
        enemyTick(s, d, r);
        if (s.playerHp != before) {
            EXPECT_EQ(before - s.playerHp, 10);
            hurtAt.push_back(tick);
        }
    }
    // 1000 ms in steps of 33 runs below 0 on the 31st tick.
    EXPECT_EQ(hurtAt, (std::vector<int>{31, 62, 93}));
}

TEST(BattleRules, TheSequenceRunsInOrderAndStartsAgainAtItsEnd) {
    const BattleDefinition d = standard({"SEQ,1,2,0"});
    BattleState s;
    resetBattleState(s, d);
    // Plenty of hit points, so that none of the five blows can decide the battle and stop the
    // sequence.
    s.playerHp = s.playerHpMax = 1000000;
    Recorder r;
    // Five blows over two entries pass the end of the sequence twice.
    for (int i = 0; i < 5; ++i) strike(s, d, r);
    EXPECT_EQ(r.symbols, (std::vector<std::string>{"A1", "A2", "A1", "A2", "A1"}));
}

TEST(BattleRules, TheOpponentWaitsItsDelayInStepsOfSixtySixAndGuardBringsItOn) {
    const BattleDefinition d = standard({"ATK_DELAY,300", "SEQ,1,0"});
    BattleState s;
    resetBattleState(s, d);
    Recorder r;
    std::vector<int32_t> timers;
    // The size limit ends the loop if the attack never starts.
    while (s.enemyPhase == EnemyWaiting && timers.size() < 20) {
        enemyTick(s, d, r);
        timers.push_back(s.enemyTimer);
    }
    // The wait is checked one step of 33 ahead but counts down by 66, so
    // it can pass below 0 before the blow.
    EXPECT_EQ(timers, (std::vector<int32_t>{234, 168, 102, 36, -30, 0}));
    // Guard within GUARD_TIME of the blow: the blow comes at once.
    resetBattleState(s, d);
    // Without guard 100 would mean more waiting, since 100 - 33 is above 0. No GUARD_TIME is given
    // here, so the parser's fallback has to cover this distance.
    s.enemyTimer = 100;
    s.guardHeld = 1;
    runBattleTicks(s, d, 1, r);
    EXPECT_EQ(s.enemyPhase, EnemyAttacking);
    // One tick takes the second CHG number, 2, from a charge of 0.
    EXPECT_EQ(s.charge, -2) << "guard drains the charge without a lower bound";
}

TEST(BattleRules, ChargeGrowsByTicksOfTwoFramesUpToTheFullGauge) {
    // The long delay keeps the opponent from striking while the charge is measured.
    const BattleDefinition d = standard({"ATK_DELAY,99999"});
    BattleState s;
    resetBattleState(s, d);
    Recorder r;
    // Nine calls of one frame make four ticks of two frames, each adding 1 to the charge, and the
    // odd frame stays in tickCredit for the next call.
    for (int frame = 0; frame < 9; ++frame) runBattleTicks(s, d, 0, r);
    EXPECT_EQ(s.charge, 4);
    EXPECT_EQ(s.tickCredit, 1);
    // Far more ticks than the 96 still needed, to show that the charge stops at CHG_MAX.
    runBattleTicks(s, d, 400, r);
    EXPECT_EQ(s.charge, 100);
    // The opponent still has 1000 hit points, twice what level 5 can take.
    runBattleTicks(s, d, 1, r);
    EXPECT_EQ(s.chargeLevel, 4) << "level 5 is held back while the opponent is out of reach";
}

TEST(BattleRules, PressesDuringAnOpponentAttackOrAnAnimationTakeOnlyTheGuard) {
    // Button 6 is the guard and is taken in every state. An attack needs StepStart, no holding
    // symbol and a level that has been reached: button 3 in the last row is above the charge level
    // of 2.
    const struct {
        int32_t step;
        bool holds;
        int32_t button, pending, guard;
    } cases[] = {{StepStart, false, 2, 2, 0}, {StepAnimating, false, 2, 0, 0}, {StepResolve, false, 1, 0, 0},
                 {StepStart, true, 1, 0, 0},  {StepAnimating, false, 6, 0, 1}, {StepStart, true, 6, 0, 1},
                 {StepStart, false, 3, 0, 0}};
    for (const auto& c : cases) {
        BattleState s;
        // This state is not filled from a definition, so the values needed for a press are set by
        // hand.
        s.playerHp = 10;
        s.chargeLevel = 2;
        s.enemyStep = c.step;
        s.hoveredButton = c.button;
        Recorder r;
        r.holds = c.holds;
        pressBattleButton(s, r);
        EXPECT_EQ(s.pendingAttack, c.pending) << c.step << " " << c.button;
        EXPECT_EQ(s.guardHeld, c.guard);
        if (c.pending) {
            EXPECT_EQ(r.symbols, std::vector<std::string>{"VRN_A2"});
            // An accepted attack uses up the level, while a refused press plays no symbol.
            EXPECT_EQ(s.chargeLevel, 0);
        } else {
            EXPECT_TRUE(r.symbols.empty());
        }
    }
}

TEST(BattleRules, StagePicturesMoveOneStagePerHit) {
    // CHR_R holds the opponent's pictures and CHR_L the player's, each with a share of hit points
    // in percent.
    const BattleDefinition d = standard({"CHR_R,R0,80,R1,50,R2,0", "CHR_L,L0,50,L1,0"});
    BattleState s;
    resetBattleState(s, d);
    EXPECT_EQ(s.enemyPicture, "R0");
    EXPECT_EQ(s.playerPicture, "L0");
    Recorder r;
    // 100 of 1000 is below both 80 and 50 percent. Choosing the picture by share alone would jump
    // to R2 on the first hit, but a hit moves on by one stage at most, so R1 comes first.
    const char* expected[] = {"R1", "R2", "R2"};
    for (const char* name : expected) {
        s.enemyHp = 100; // far below every share
        s.pendingAttack = 1;
        resolvePlayerAttack(s, d, r);
        EXPECT_EQ(s.enemyPicture, name);
    }
    EXPECT_EQ(s.enemyStage, 2) << "never past the last stage";
    s.playerHp = 10;
    strike(s, d, r);
    EXPECT_EQ(s.playerPicture, "L1");
}

TEST(BattleRules, DamagePicturesShowForTheirTimeWhenTheyExist) {
    // An attack power of 1 and the long delay leave both fighters in the battle, so only the
    // picture's timer changes what is shown.
    const BattleDefinition d = fighters({"HP,100", "CHG_MAX,10", "ATK_POW,1,1,1,1,1", "COMBO,10", "ATK_DAMAGE,HURT,NOPE",
                                         "ATK_DAM_TIME,66,66"},
                                        {"HP,100", "CHR_R,R0,0", "SEQ,1", "ATK_DELAY,9999", "DAM_R_SE,HIT1"});
    BattleState s;
    resetBattleState(s, d);
    Recorder r;
    // HURT exists and NOPE does not: the level-1 attack has a picture to show and the level-2
    // attack has none.
    r.pictures = {"HURT"};
    s.pendingAttack = 1;
    resolvePlayerAttack(s, d, r);
    EXPECT_EQ(s.enemyPicture, "HURT");
    EXPECT_EQ(r.sounds, std::vector<std::string>{"HIT1"});
    // 66 ms last two ticks of 33, so the picture is still there after the first and the stage
    // picture returns on the second.
    enemyTick(s, d, r);
    EXPECT_EQ(s.enemyPicture, "HURT");
    enemyTick(s, d, r);
    EXPECT_EQ(s.enemyPicture, "R0");
    s.pendingAttack = 2;
    resolvePlayerAttack(s, d, r);
    EXPECT_EQ(s.enemyPicture, "R0") << "a missing picture is not shown";
}

TEST(BattleRules, TheBattleIsLostWhenThePlayerRunsOutOfHitPoints) {
    // Power 10 times 1000 tenths is 1000, twice the player's 500, and the hit points must stop at
    // 0.
    const BattleDefinition d = standard({"ATK_MULTI,1000"});
    BattleState s;
    resetBattleState(s, d);
    Recorder r;
    strike(s, d, r);
    EXPECT_EQ(s.playerHp, 0);
    EXPECT_FALSE(s.over) << "decided in the waiting tick that follows";
    // The loss is found here and not in the blow, so code that looks at the state right after a
    // blow can see 0 hit points with the battle still open.
    enemyTick(s, d, r);
    EXPECT_TRUE(s.over);
    EXPECT_EQ(r.results, std::vector<int32_t>{BattleLost});
    EXPECT_EQ(r.symbols.back(), "BATTLE_LOSE");
    // Ticking on must not report the result again.
    runBattleTicks(s, d, 10, r);
    EXPECT_EQ(r.results.size(), 1u) << "no ticks once decided";
}

TEST(BattleRules, ButtonsFollowTheirRectanglesWithTheRightAndBottomEdgesOutside) {
    // Button 1 covers x 462 to 560 and y 527 to 625, both ends included, so 561 and 626 are the
    // first values outside. A point on no button gives 0.
    const struct {
        int32_t x, y, button;
    } cases[] = {{462, 527, 1}, {560, 625, 1}, {561, 527, 0}, {462, 626, 0}, {462, 423, 2}, {500, 400, 3},
                 {500, 250, 4}, {395, 32, 5},  {625, 210, 5}, {389, 649, 6}, {633, 763, 6}, {0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(battleButtonAt(c.x, c.y), c.button) << c.x << "," << c.y;
}

} // namespace
} // namespace qarn
