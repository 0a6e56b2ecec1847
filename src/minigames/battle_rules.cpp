/*
 * Applies the battle's rules to a BattleState, sending pictures, sounds, symbols and the result
 * out through BattleActions. After resetBattleState, runBattleTicks turns elapsed frames into
 * ticks; a tick moves the charge and then lets enemyTick advance the opponent from waiting through
 * attacking to the resolved blow. The player's side runs apart from this: pressBattleButton stores
 * a pendingAttack, which resolvePlayerAttack settles. The two sides meet in the shared charge,
 * guard and combo values.
 */
#include "minigames/battle_rules.h"

#include <algorithm>
#include <limits>

namespace qarn {
namespace {

struct ButtonRect {
    int32_t x1, y1, x2, y2;
};
// Entry i is button i + 1, so the first five must stay in the order of the attack levels. Right
// and bottom edges lie outside: at x 500, y 550 is button 1, while y 524 falls in a gap and gives
// 0.
constexpr ButtonRect kButtons[kBattleButtons] = {
    {462, 527, 561, 626}, {462, 423, 561, 522}, {462, 318, 561, 417},
    {462, 214, 561, 313}, {395, 32, 626, 211},  {389, 649, 634, 764},
};

// a x b / c in 64 bits, kept within 32 bits.
int32_t scaled(int64_t a, int64_t b, int64_t c) {
    if (c == 0) return 0;
    const int64_t v = a * b / c;
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min() / 2, std::numeric_limits<int32_t>::max() / 2));
}

int32_t subtract(int32_t hp, int32_t damage) {
    return int32_t(std::clamp<int64_t>(int64_t(hp) - damage, std::numeric_limits<int32_t>::min() / 2,
                                       std::numeric_limits<int32_t>::max() / 2));
}

const std::string& stageName(const std::vector<BattleStage>& stages, int32_t stage) {
    static const std::string none;
    return stage >= 0 && size_t(stage) < stages.size() ? stages[size_t(stage)].name : none;
}

// One stage further when the hit points fell below the stage's share;
// false when there is no further stage.
bool nextStage(const std::vector<BattleStage>& stages, int32_t& stage, int32_t hp, int32_t hpMax) {
    if (stage < 0 || size_t(stage) + 1 >= stages.size()) return false;
    // With 50 percent of 200 the limit is 100: at 100 the stage stays, at 99 it moves on. One call
    // moves one stage, however deep the fall.
    if (hp >= scaled(stages[size_t(stage)].percent, hpMax, 100)) return false;
    ++stage;
    return true;
}

template <size_t N> int32_t at(const std::array<int32_t, N>& table, int32_t oneBased) {
    return oneBased >= 1 && size_t(oneBased) <= N ? table[size_t(oneBased - 1)] : 0;
}
template <size_t N> const std::string& nameAt(const std::array<std::string, N>& table, int32_t oneBased) {
    static const std::string none;
    return oneBased >= 1 && size_t(oneBased) <= N ? table[size_t(oneBased - 1)] : none;
}

void finish(BattleState& s, BattleActions& a, int32_t result, const char* symbol) {
    s.result = result;
    s.over = 1;
    a.result(result);
    a.symbol(symbol);
}

void resolveEnemyAttack(BattleState& s, const BattleDefinition& d, BattleActions& a) {
    const BattleOpponentBlock& o = d.opponent;
    const int32_t k = s.enemyAttack;
    const int32_t type = at(o.specialType, k), value = at(o.specialValue, k);
    if (!s.guardedHit) {
        // Type 1 raises the power before the damage is worked out, so this blow already uses it:
        // power 10, value 5 and multiplier 20 give 15 x 20 / 10 = 30. It also spares the player's
        // combo, which other unguarded blows reset.
        if (type == 1) s.enemyPow = std::min(int32_t(std::min<int64_t>(int64_t(s.enemyPow) + value, kMaxBattleNumber)), s.enemyPowMax);
        else s.comboIndex = 0;
        const int32_t damage = scaled(at(o.multi, k), s.enemyPow, 10);
        s.playerHp = subtract(s.playerHp, damage);
        s.playerFlash = 8;
        if (type == 3) {
            // This blow's damage is repeated value more times; a new dose overwrites what was left
            // of the old one.
            s.poisonTimer = 1000;
            s.poisonDamage = damage;
            s.poisonCount = value;
        }
        s.playerPictureTimer = at(o.damageTime, k);
        const std::string& picture = nameAt(o.damagePicture, k);
        if (!picture.empty() && a.validPicture(picture)) {
            s.playerPicture = picture;
            a.recompose();
        }
        const std::string& sound = nameAt(o.hitPlayerSound, k);
        if (!sound.empty()) a.soundEffect(sound);
    } else {
        s.charge = std::max(0, s.charge - at(o.reduce, k));
        // Type 2 gets through the guard: power 20 and value 5 still cost 10 hit points.
        if (type == 2) {
            s.playerHp = subtract(s.playerHp, scaled(s.enemyPow, value, 10));
            s.playerFlash = 4;
        }
    }
    // Reaching 0 doesn't end the battle here; enemyTick declares the loss once the opponent is
    // waiting again.
    s.playerHp = std::max(0, s.playerHp);
    if (nextStage(o.left, s.playerStage, s.playerHp, s.playerHpMax)) {
        s.playerPicture = stageName(o.left, s.playerStage);
        a.recompose();
    }
    // The next attack of the sequence, from its start after the last.
    s.seqIndex += 1;
    if (size_t(s.seqIndex) >= o.sequence.size()) s.seqIndex = 0;
    s.enemyAttack = o.sequence.empty() ? 0 : o.sequence[size_t(s.seqIndex)];
    s.enemyTimer = attackDelay(d, s.enemyAttack);
    s.enemyPhase = EnemyWaiting;
    s.enemyStep = StepStart;
}

} // namespace

int32_t attackDelay(const BattleDefinition& d, int32_t attack) { return at(d.opponent.delay, attack); }

const std::string& opponentDamagePicture(const BattleDefinition& d, int32_t level) {
    return d.opponent.hasDamageR ? nameAt(d.opponent.damagePictureR, level) : nameAt(d.player.damagePicture, level);
}

void resetBattleState(BattleState& s, const BattleDefinition& d) {
    const BattleOpponentBlock& o = d.opponent;
    s = BattleState{};
    s.playerHp = s.playerHpMax = d.player.hp;
    s.enemyHp = s.enemyHpMax = o.hp;
    s.enemyPow = o.pow;
    s.enemyPowMax = o.powMax;
    s.playerPicture = stageName(o.left, 0);
    s.enemyPicture = stageName(o.right, 0);
    s.enemyAttack = o.sequence.empty() ? 0 : o.sequence[0];
    s.enemyTimer = attackDelay(d, s.enemyAttack);
}

int32_t battleButtonAt(int32_t x, int32_t y) {
    for (int i = 0; i < kBattleButtons; ++i) {
        const ButtonRect& b = kButtons[i];
        if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2) return i + 1;
    }
    return 0;
}

int32_t allowedChargeLevel(const BattleState& s, const BattleDefinition& d) {
    // The remainder is dropped: a charge of 59 out of 100 gives level 2, 60 gives 3. Level 5 is
    // held at 4 while the opponent has more hit points than that attack's power, so a power of 300
    // opens it at 300, not at 301.
    const int32_t level = scaled(s.charge, kBattleLevels, std::max(1, d.player.chargeMax));
    if (level == kBattleLevels && s.enemyHp > d.player.power[kBattleLevels - 1]) return kBattleLevels - 1;
    return std::min(level, int32_t(kBattleLevels));
}

void pressBattleButton(BattleState& s, BattleActions& a) {
    const int32_t i = s.hoveredButton;
    if (i == 0) return;
    // Noted before the checks below, so the guard can be raised even while a symbol holds.
    if (i == kGuardButton) s.guardHeld = 1;
    if (a.symbolHolds() || s.enemyStep != StepStart || s.playerHp <= 0) return;
    if (i <= kBattleLevels && s.chargeLevel >= i) {
        // Zeroed so that a second press can't start another attack before a tick works the level
        // out again; the charge itself is paid in resolvePlayerAttack.
        s.chargeLevel = 0;
        s.pendingAttack = i;
        a.symbol("VRN_A" + std::to_string(i));
    }
}

void runBattleTicks(BattleState& s, const BattleDefinition& d, int32_t lagFrames, BattleActions& a) {
    const BattlePlayerBlock& p = d.player;
    // A tick costs two credits and a call brings one plus the lag: two calls on time make one
    // tick, a lag of 3 makes two at once. An odd credit is carried over.
    s.tickCredit += std::max(0, lagFrames) + 1;
    while (s.tickCredit > 1 && !s.over) {
        s.chargeLevel = allowedChargeLevel(s, d);
        s.tickCredit -= 2;
        if (s.guardHeld) {
            s.charge = subtract(s.charge, p.chargeDown);
            // Guarding calls a waiting blow in early: with guardTime 100 and 90 left, the timer
            // drops to 0 and enemyTick starts the attack in this same tick.
            if (p.guardTime >= s.enemyTimer) s.enemyTimer = 0;
        } else {
            s.charge = subtract(s.charge, -p.chargeUp);
        }
        s.charge = std::min(s.charge, p.chargeMax);
        enemyTick(s, d, a);
    }
}

void enemyTick(BattleState& s, const BattleDefinition& d, BattleActions& a) {
    const BattleOpponentBlock& o = d.opponent;
    // 1. Damage pictures run out.
    auto runOut = [&](int32_t& timer, std::string& picture, const std::vector<BattleStage>& stages, int32_t stage) {
        if (timer <= 0) return;
        timer -= kBattleTickMs;
        if (timer > 0) return;
        timer = 0;
        picture = stageName(stages, stage);
        a.recompose();
    };
    runOut(s.playerPictureTimer, s.playerPicture, o.left, s.playerStage);
    runOut(s.enemyPictureTimer, s.enemyPicture, o.right, s.enemyStage);
    // 2. Lasting damage, once a second.
    if (s.poisonCount > 0) {
        s.poisonTimer -= kBattleTickMs;
        if (s.poisonTimer < 0) {
            s.poisonTimer = 1000;
            s.poisonCount -= 1;
            s.playerHp = subtract(s.playerHp, s.poisonDamage);
            s.playerFlash = 8;
        }
    }
    // 3. The opponent's attack.
    if (s.enemyPhase == EnemyAttacking) {
        // One step per tick. The returns keep the countdown and the loss check from running until
        // the attack is resolved.
        switch (s.enemyStep) {
        case StepStart:
            // The guard is sampled once, here; changing it during the animation no longer alters
            // the outcome.
            s.guardedHit = s.guardHeld;
            a.symbol(s.guardedHit ? std::string("DEFENCE") : nameAt(o.animation, s.enemyAttack));
            s.enemyStep = StepAnimating;
            return;
        case StepAnimating:
            if (!a.symbolHolds()) s.enemyStep = StepResolve;
            return;
        default: resolveEnemyAttack(s, d, a); return;
        }
    }
    if (s.enemyPhase != EnemyWaiting) return;
    // Without a sequence the opponent never strikes.
    if (s.enemyAttack != 0) {
        if (s.enemyTimer - kBattleTickMs < 1) {
            s.enemyTimer = 0;
            s.enemyPhase = EnemyAttacking;
            s.enemyStep = StepStart;
        } else {
            s.enemyTimer -= 2 * kBattleTickMs;
        }
    }
    if (s.playerHp < 1) {
        s.playerHp = 0;
        finish(s, a, BattleLost, "BATTLE_LOSE");
    }
}

void resolvePlayerAttack(BattleState& s, const BattleDefinition& d, BattleActions& a) {
    const BattlePlayerBlock& p = d.player;
    const BattleOpponentBlock& o = d.opponent;
    const int32_t level = s.pendingAttack;
    s.enemyFlash = 8;
    const std::vector<int32_t>& combo = p.combo;
    // The multiplier is read before the index moves on, and the index stops at the last entry:
    // COMBO 10,15,20 gives 10, 15, 20, 20 until a blow resets it.
    s.comboValue = combo.empty() ? 10 : combo[size_t(std::clamp<int32_t>(s.comboIndex, 0, int32_t(combo.size()) - 1))];
    s.comboIndex = std::max(0, std::min(s.comboIndex + 1, int32_t(combo.size()) - 1));
    s.enemyHp = subtract(s.enemyHp, scaled(at(p.power, level), s.comboValue, 10));
    // A level costs its share of the full charge: level 3 with a maximum of 100 takes 60.
    s.charge = subtract(s.charge, scaled(level, p.chargeMax, kBattleLevels));
    // With FINISH set, level 5 alone can take the last hit point; a weaker blow leaves 1.
    if (s.enemyHp <= 0 && o.finish != 0 && level < kBattleLevels) s.enemyHp = 1;
    if (s.enemyHp <= 0) {
        s.enemyHp = 0;
        finish(s, a, BattleWon, "BATTLE_WIN");
    }
    // The stage moves before the damage picture is set, so the hit shows first and enemyTick
    // brings the new stage's picture when its time runs out.
    if (nextStage(o.right, s.enemyStage, s.enemyHp, s.enemyHpMax)) {
        s.enemyPicture = stageName(o.right, s.enemyStage);
        a.recompose();
    }
    s.enemyPictureTimer = at(p.damageTime, level);
    const std::string& picture = opponentDamagePicture(d, level);
    if (!picture.empty() && a.validPicture(picture)) {
        s.enemyPicture = picture;
        a.recompose();
    }
    const std::string& sound = nameAt(o.hitOpponentSound, level);
    if (!sound.empty()) a.soundEffect(sound);
    s.pendingAttack = 0;
}

} // namespace qarn
