// The rules of the battle, apart from drawing: the charge ticks, the
// player's attacks and their combos, the opponent's timed attack sequence,
// guard, lasting damage, stages by hit points and the finish.
//
// The rules reach the rest of the engine only through BattleActions, so
// the arithmetic can be run on its own. One tick is two frames (33 ms);
// every timer counts in steps of 33. Damage is worked out in 64 bits and
// kept within 32-bit hit points.
#pragma once

#include <cstdint>
#include <string>

#include "minigames/battle_definition.h"

namespace qarn {

enum BattleEnemyPhase : int32_t { EnemyWaiting = 0, EnemyAttacking = 1 };
enum BattleEnemyStep : int32_t { StepStart = 0, StepAnimating = 1, StepResolve = 2 };
enum BattleResult : int32_t { BattleWon = 1, BattleLost = 2 };

inline constexpr int kBattleButtons = 6;
inline constexpr int kGuardButton = 6;
inline constexpr int32_t kBattleTickMs = 33;

struct BattleState {
    int32_t playerHp = 0, playerHpMax = 0;
    int32_t enemyHp = 0, enemyHpMax = 0;
    int32_t enemyPow = 0, enemyPowMax = 0;
    int32_t charge = 0;
    int32_t chargeLevel = 0;
    int32_t guardHeld = 0;
    int32_t guardedHit = 0;
    int32_t pendingAttack = 0;
    int32_t seqIndex = 0, enemyAttack = 0;
    int32_t enemyTimer = 0;
    int32_t enemyPhase = EnemyWaiting, enemyStep = StepStart;
    int32_t poisonCount = 0, poisonTimer = 0, poisonDamage = 0;
    int32_t comboIndex = 0, comboValue = 0;
    int32_t playerStage = 0, enemyStage = 0;
    std::string playerPicture, enemyPicture;
    int32_t playerPictureTimer = 0, enemyPictureTimer = 0;
    int32_t playerFlash = 0, enemyFlash = 0;
    int32_t hoveredButton = 0;
    int32_t tickCredit = 0;
    int32_t over = 0;
    int32_t result = 0; // what went into V100
};

// What the rules ask of the engine.
class BattleActions {
public:
    virtual ~BattleActions() = default;
    // A manga symbol on symbol slot 0.
    virtual void symbol(const std::string& name) = 0;
    // Whether an animation holds the battle.
    virtual bool symbolHolds() = 0;
    virtual void soundEffect(const std::string& name) = 0;
    // A known sprite set or an existing picture.
    virtual bool validPicture(const std::string& name) = 0;
    // The characters are composed again from the pictures of the state.
    virtual void recompose() = 0;
    // V100.
    virtual void result(int32_t value) = 0;
};

// The state at the start of a battle (algorithm steps 6 and 8).
void resetBattleState(BattleState& s, const BattleDefinition& d);
// ATK_DELAY of an opponent attack (1-5), 0 for none.
int32_t attackDelay(const BattleDefinition& d, int32_t attack);
// The button 1-6 holding the screen point, else 0.
int32_t battleButtonAt(int32_t x, int32_t y);
// The levels the charge allows now.
int32_t allowedChargeLevel(const BattleState& s, const BattleDefinition& d);
// A mouse button pressed over `hoveredButton`.
void pressBattleButton(BattleState& s, BattleActions& a);
// Turns frames into ticks: lagFrames + 1 frames more.
void runBattleTicks(BattleState& s, const BattleDefinition& d, int32_t lagFrames, BattleActions& a);
// One opponent tick.
void enemyTick(BattleState& s, const BattleDefinition& d, BattleActions& a);
// The pending attack of the player.
void resolvePlayerAttack(BattleState& s, const BattleDefinition& d, BattleActions& a);
// The opponent's damage picture of a player attack level (ATK_DAMAGE_R
// in place of the player block's ATK_DAMAGE when given).
const std::string& opponentDamagePicture(const BattleDefinition& d, int32_t level);

} // namespace qarn
