// The fighters of the battle: the definition file "mapctrl" read into the
// player's block (":VORNEL") and one opponent's block (":" + name).
//
// Lines are upper-cased; a line beginning with ":" starts (and ends) a
// block; field 0 is the key; fields are split at "," and ":" and numbers
// read as decimal or "$" hexadecimal. Keys that are not known, numbers
// outside +-kMaxBattleNumber, attack numbers outside 1-5 (1-10 for ATK_SP),
// stage lists of more than ten pairs and SEQ or COMBO lists past 100
// entries are reported and skipped (a number is clamped). The reader fills
// the fallbacks the battle needs to run safely and reports each one:
// no COMBO line gives the one multiplier 10, CHG_MAX and the hit points
// below 1 become 1, an empty SEQ lets the opponent never attack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

inline constexpr int kBattleLevels = 5;      // attack levels, opponent attacks 1-5
inline constexpr int kBattleSpecials = 10;   // ATK_MULTI and ATK_SP accept 1-10
inline constexpr int kBattleStages = 10;     // pairs of CHR_L / CHR_R
inline constexpr int kBattleListMax = 100;   // SEQ and COMBO entries
inline constexpr int32_t kMaxBattleNumber = 1000000;

struct BattleStage {
    std::string name;
    int32_t percent = 0;
};

struct BattlePlayerBlock {
    bool found = false;
    int32_t hp = 0;
    int32_t guardTime = 100;
    int32_t chargeMax = 0;
    int32_t chargeUp = 0, chargeDown = 0;
    std::array<int32_t, kBattleLevels> power{};
    std::array<std::string, kBattleLevels> damagePicture; // opponent picture when hit by level k
    std::array<int32_t, kBattleLevels> damageTime{};
    int32_t comboX = 0, comboY = 0;
    std::vector<int32_t> combo;
};

struct BattleOpponentBlock {
    bool found = false;
    std::string background = "BRT_BG2";
    std::vector<BattleStage> left, right; // CHR_L, CHR_R
    int32_t hp = 0;
    int32_t pow = 0, powMax = 0;
    std::string name;
    int32_t leftX = 0, rightX = 0, rightY = 0;
    int32_t finish = 0;
    std::array<int32_t, kBattleSpecials> multi{};
    std::array<int32_t, kBattleLevels> reduce{}, delay{};
    std::array<int32_t, kBattleSpecials> specialType{}, specialValue{};
    std::array<uint32_t, kBattleLevels> colour{};
    std::array<std::string, kBattleLevels> animation, damagePicture; // ATK_ANIM, ATK_DAMAGE
    bool hasDamageR = false;
    std::array<std::string, kBattleLevels> damagePictureR;
    std::array<int32_t, kBattleLevels> damageTime{};
    std::array<std::string, kBattleLevels> hitPlayerSound, hitOpponentSound; // DAM_L_SE, DAM_R_SE
    std::vector<int32_t> sequence;
};

struct BattleProblem {
    const char* whyUtf8 = "";
    std::string line; // Shift-JIS
};

struct BattleDefinition {
    BattlePlayerBlock player;
    BattleOpponentBlock opponent;
    std::vector<BattleProblem> problems;
};

// Reads the player's block and the block of the opponent `name` (any
// letter case) from the lines of "mapctrl".
BattleDefinition parseBattleDefinition(const std::vector<std::string>& lines, std::string_view name);

} // namespace qarn
