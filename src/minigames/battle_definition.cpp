/*
 * Reads the battle definition in one pass. The parser follows the block headers and hands lines of
 * the two wanted blocks to a Reader, which picks the target by the line's key and writes straight
 * into the result. Bad input is noted in the problem list and the parse goes on. When the opponent
 * was found, a last step replaces values the battle could not calculate with, so the result is
 * ready for the rules.
 */
#include "minigames/battle_definition.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "shell/fields.h"

namespace qarn {
namespace {

// The digits of a number field (after "-" and "$"), as a count.
size_t digitRun(std::string_view f, bool& hex) {
    size_t i = 0;
    while (i < f.size() && (f[i] == ' ' || f[i] == '\t')) ++i;
    if (i < f.size() && f[i] == '-') ++i;
    hex = i < f.size() && f[i] == '$';
    if (hex) ++i;
    size_t n = 0;
    for (; i + n < f.size(); ++n) {
        const char c = f[i + n];
        const bool digit = (c >= '0' && c <= '9') || (hex && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
        if (!digit) break;
    }
    return n;
}

class Reader {
public:
    explicit Reader(BattleDefinition& d) : def_(d) {}

    void problem(const char* why, const std::string& l) { def_.problems.push_back({why, l}); }

    // Field n as a number within +-kMaxBattleNumber (clamped and reported).
    int32_t number(const std::string& l, int n) {
        const std::string f = getField(l, n);
        bool hex = false;
        const size_t digits = digitRun(f, hex);
        const int32_t v = parseInt(f);
        // The digit count is tested beside the value because a number too long for 32 bits can't
        // be judged by what the parse returns. Seven decimal digits and five hexadecimal ones
        // ($FFFFF is 1048575) still fit, so there the comparison decides.
        if (digits > (hex ? 5u : 7u) || v > kMaxBattleNumber || v < -kMaxBattleNumber) {
            problem("MAPCTRL 数値が大きすぎる:", l);
            // The sign is taken from the text, not from a value that may have overflowed; a minus
            // counts when it stands before the first digit or "$".
            const bool negative = f.find('-') != std::string::npos && f.find('-') < f.find_first_of("0123456789$");
            return negative ? -kMaxBattleNumber : kMaxBattleNumber;
        }
        return v;
    }
    // A count or time: never below 0.
    int32_t amount(const std::string& l, int n) { return std::max(0, number(l, n)); }

    void player(const std::string& l) {
        BattlePlayerBlock& p = def_.player;
        const std::string key = getField(l, 0);
        if (key == "HP") p.hp = amount(l, 1);
        else if (key == "GUARD_TIME") p.guardTime = amount(l, 1);
        else if (key == "CHG_MAX") p.chargeMax = amount(l, 1);
        else if (key == "CHG") {
            p.chargeUp = amount(l, 1);
            p.chargeDown = amount(l, 2);
        } else if (key == "ATK_POW") fillNumbers(l, p.power);
        else if (key == "ATK_DAMAGE") fillNames(l, p.damagePicture);
        else if (key == "ATK_DAM_TIME") fillNumbers(l, p.damageTime);
        else if (key == "COMBO_POS") {
            p.comboX = number(l, 1);
            p.comboY = number(l, 2);
        } else if (key == "COMBO") list(l, p.combo, false);
        else problem("MAPCTRL 不明なキー:", l);
    }

    // Tables are filled by position, field 1 at index 0. ATK_COL bypasses number() because a
    // colour of six hexadecimal digits would exceed its five-digit limit and come out clamped.
    void opponent(const std::string& l) {
        BattleOpponentBlock& o = def_.opponent;
        const std::string key = getField(l, 0);
        if (key == "BG") o.background = getField(l, 1);
        else if (key == "CHR_L") stages(l, o.left);
        else if (key == "CHR_R") stages(l, o.right);
        else if (key == "HP") o.hp = amount(l, 1);
        else if (key == "POW") {
            o.pow = amount(l, 1);
            o.powMax = amount(l, 2);
        } else if (key == "NAME") o.name = getField(l, 1);
        else if (key == "CHR_OFS") {
            o.leftX = number(l, 1);
            o.rightX = number(l, 2);
            o.rightY = number(l, 3);
        } else if (key == "FINISH") o.finish = number(l, 1);
        else if (key == "ATK_MULTI") fillNumbers(l, o.multi);
        else if (key == "ATK_REDUCE") fillNumbers(l, o.reduce);
        else if (key == "ATK_DELAY") fillNumbers(l, o.delay);
        else if (key == "ATK_SP") special(l);
        else if (key == "ATK_COL")
            for (int k = 0; k < kBattleLevels; ++k) o.colour[size_t(k)] = uint32_t(parseInt(getField(l, k + 1)));
        else if (key == "ATK_ANIM") fillNames(l, o.animation);
        else if (key == "ATK_DAMAGE") fillNames(l, o.damagePicture);
        else if (key == "ATK_DAMAGE_R") {
            // Records that the line was present, even with empty names; opponentDamagePicture then
            // uses this table instead of the player's.
            o.hasDamageR = true;
            fillNames(l, o.damagePictureR);
        } else if (key == "ATK_DAM_TIME") fillNumbers(l, o.damageTime);
        else if (key == "DAM_L_SE") fillNames(l, o.hitPlayerSound);
        else if (key == "DAM_R_SE") fillNames(l, o.hitOpponentSound);
        else if (key == "SEQ") list(l, o.sequence, true);
        else problem("MAPCTRL 不明なキー:", l);
    }

private:
    template <size_t N> void fillNumbers(const std::string& l, std::array<int32_t, N>& to) {
        for (size_t k = 0; k < N; ++k) to[k] = number(l, int(k) + 1);
    }
    template <size_t N> void fillNames(const std::string& l, std::array<std::string, N>& to) {
        for (size_t k = 0; k < N; ++k) to[k] = getField(l, int(k) + 1);
    }
    // SEQ (attack numbers 1-5, ending at the first 0) or COMBO (ending at
    // the first 0 or empty field), at most 100 entries.
    void list(const std::string& l, std::vector<int32_t>& to, bool attacks) {
        to.clear();
        for (int n = 1;; ++n) {
            const std::string f = getField(l, n);
            if (f.empty()) return;
            const int32_t v = number(l, n);
            if (v == 0) return;
            // Tested after the end marks, so exactly 100 entries pass unreported; a further one is
            // reported and the first 100 stay.
            if (int(to.size()) == kBattleListMax) return problem("MAPCTRL 100を超えた:", l);
            // A bad attack number is dropped and reading goes on: SEQ 2,7,3,0,4 gives 2 and 3,
            // with the 7 reported and the 0 ending the list.
            if (attacks && (v < 1 || v > kBattleLevels)) {
                problem("MAPCTRL 攻撃番号が範囲外:", l);
                continue;
            }
            // A negative multiplier is stored as 0, so that hit does no damage; unlike a written 0
            // it doesn't end the list.
            to.push_back(attacks ? v : std::max(0, v));
        }
    }
    void stages(const std::string& l, std::vector<BattleStage>& to) {
        to.clear();
        for (int k = 0;; ++k) {
            if (k == kBattleStages) {
                if (!getField(l, 1 + 2 * k).empty()) problem("MAPCTRL 段階が10を超えた:", l);
                return;
            }
            const std::string name = getField(l, 1 + 2 * k);
            const std::string pct = getField(l, 2 + 2 * k);
            if (name.empty() && pct.empty()) return;
            const int32_t percent = std::clamp(number(l, 2 + 2 * k), 0, 100);
            to.push_back({name, percent});
            // Hit points are held at 0 or more before stages are compared, so no stage after a
            // share of 0 could be reached.
            if (percent == 0) return;
        }
    }
    // Both numbers are checked before anything is written, so a rejected line leaves the earlier
    // special in place. In resolveEnemyAttack type 1 raises the opponent's power, 2 hurts through
    // the guard and 3 adds lasting damage.
    void special(const std::string& l) {
        const int32_t k = number(l, 1);
        if (k < 1 || k > kBattleSpecials) return problem("MAPCTRL 攻撃番号が範囲外:", l);
        const int32_t type = number(l, 2);
        if (type < 0 || type > 3) return problem("MAPCTRL 不明なATK_SP:", l);
        def_.opponent.specialType[size_t(k - 1)] = type;
        def_.opponent.specialValue[size_t(k - 1)] = std::max(0, number(l, 3));
    }

    BattleDefinition& def_;
};

enum class Block { None, Player, Opponent, Other };

} // namespace

BattleDefinition parseBattleDefinition(const std::vector<std::string>& lines, std::string_view name) {
    BattleDefinition d;
    Reader r(d);
    // Name and lines are upper-cased alike, but the header must otherwise match in full. An
    // opponent called VORNEL is never found, since that header belongs to the player.
    const std::string opponentHeader = ":" + sjisUpper(name);
    Block block = Block::None;
    for (const std::string& raw : lines) {
        const std::string l = sjisUpper(raw);
        if (l.empty()) continue;
        if (l[0] == ':') {
            // The player's block is the first ":VORNEL"; the opponent's the
            // first block of its name (a later copy is ignored).
            if (l == ":VORNEL" && !d.player.found) {
                d.player.found = true;
                block = Block::Player;
            } else if (l == opponentHeader && !d.opponent.found && opponentHeader != ":VORNEL") {
                d.opponent.found = true;
                block = Block::Opponent;
            } else {
                block = Block::Other;
            }
            continue;
        }
        if (block == Block::Player) r.player(l);
        else if (block == Block::Opponent) r.opponent(l);
    }
    // The fallbacks are skipped here, so the caller must test opponent.found before using the
    // values.
    if (!d.opponent.found) return d;
    // The fallbacks that keep the battle's arithmetic sound.
    BattlePlayerBlock& p = d.player;
    BattleOpponentBlock& o = d.opponent;
    if (!p.found) r.problem("MAPCTRL :VORNELがない", "");
    if (p.combo.empty()) {
        r.problem("MAPCTRL COMBOがない", "");
        // Ten is the neutral multiplier, as damage is power x multiplier / 10.
        p.combo = {10};
    }
    if (p.chargeMax < 1) {
        r.problem("MAPCTRL CHG_MAXが0", "");
        // With a maximum of 1 the first point of charge already scales to level 5 (1 x 5 / 1); at
        // 0 the charge could not rise above 0.
        p.chargeMax = 1;
    }
    if (p.hp < 1) {
        r.problem("MAPCTRL HPが0", "");
        p.hp = 1;
    }
    if (o.hp < 1) {
        r.problem("MAPCTRL HPが0:", o.name);
        o.hp = 1;
    }
    if (o.sequence.empty()) r.problem("MAPCTRL SEQがない:", o.name);
    return d;
}

} // namespace qarn
