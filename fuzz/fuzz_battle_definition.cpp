// The battle's fighters ("mapctrl") are outside data: any lines are read
// without a crash, the reader's limits hold, and a whole battle fought on
// what was read (presses and guard taken from the input bytes) keeps its
// arithmetic sound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "minigames/battle_definition.h"
#include "minigames/battle_rules.h"

namespace {

// The input bytes serve twice: split into lines they define the fighters, then, read round and
// round one byte a frame, they steer a battle on a state reset from that definition. Each frame
// resolves a pending attack or else runs ticks, and then the stages and combo index are checked
// against the definition's lists. The callbacks discard their effects and only answer whether a
// symbol holds and whether a picture name is valid.
struct Quiet : qarn::BattleActions {
    bool holds = false;
    void symbol(const std::string&) override {}
    bool symbolHolds() override { return holds; }
    void soundEffect(const std::string&) override {}
    bool validPicture(const std::string& n) override { return !n.empty() && n[0] != 'X'; }
    void recompose() override {}
    void result(int32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = qarn::fuzz::splitLines(data, size);
    const qarn::BattleDefinition d = qarn::parseBattleDefinition(lines, "FOE");
    const qarn::BattleOpponentBlock& o = d.opponent;
    if (o.sequence.size() > size_t(qarn::kBattleListMax) || d.player.combo.size() > size_t(qarn::kBattleListMax) ||
        o.left.size() > size_t(qarn::kBattleStages) || o.right.size() > size_t(qarn::kBattleStages))
        std::abort();
    for (int32_t k : o.sequence)
        if (k < 1 || k > qarn::kBattleLevels) std::abort();
    // The fighter checks below hold only once the opponent's block was found.
    if (!o.found) return 0;
    if (d.player.combo.empty() || d.player.chargeMax < 1 || d.player.hp < 1 || o.hp < 1) std::abort();
    qarn::BattleState s;
    qarn::resetBattleState(s, d);
    Quiet a;
    for (size_t frame = 0; frame < 2000 && !s.over; ++frame) {
        // Byte 0xC5 gives button 1, a holding symbol, a press and a tick argument of 1; empty
        // input must not reach the modulo.
        const uint8_t b = size ? data[frame % size] : 0;
        s.hoveredButton = b % 7;
        a.holds = (b & 0x80) != 0;
        if (b & 0x40) qarn::pressBattleButton(s, a);
        else s.guardHeld = 0;
        if (s.pendingAttack) qarn::resolvePlayerAttack(s, d, a);
        else qarn::runBattleTicks(s, d, b & 3, a);
        // Stage 0 passes even with an empty list; stage 2 needs three entries.
        if (s.enemyStage < 0 || (s.enemyStage > 0 && size_t(s.enemyStage) >= o.right.size())) std::abort();
        if (s.playerStage < 0 || (s.playerStage > 0 && size_t(s.playerStage) >= o.left.size())) std::abort();
        if (s.comboIndex < 0 || size_t(s.comboIndex) >= d.player.combo.size()) std::abort();
    }
    return 0;
}
