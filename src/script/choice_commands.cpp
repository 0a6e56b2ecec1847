// The choice commands (SELECT, CLICKMAP, SWITCH, CJMP): their jump tables
// over the option records, the value that picks an option without asking,
// the hand-over to the choice screen or the click map, and the way out of a
// choice block (an option record reached, BREAK).
#include <algorithm>

#include "platform/text_encoding.h"
#include "presentation/message_window.h"
#include "script/choices.h"
#include "script/command_handlers.h"
#include "script/command_table.h"
#include "script/expression_tokens.h"
#include "script/record_kinds.h"
#include "script/variables.h"
#include "engine.h"

namespace qarn {
namespace {

// The closing "}" of the block that holds the record ending at `from`,
// found by walking the records after it; -1 when the code has none.
int32_t enclosingBlockClose(ScriptSlot& slot, size_t from) {
    int inner = 0;
    for (size_t p = from; p < size_t(slot.codeLength) && isRecordStart(slot, int32_t(p)); p = recordEndAt(slot, p)) {
        if (recordEndAt(slot, p) <= p + 3) continue;
        const int kind = slot.code[p + 3];
        if (kind == KindBlockOpen) ++inner;
        if (kind == KindBlockClose && inner-- == 0) return int32_t(p);
    }
    return -1;
}

// An option record reached, or BREAK: the end of the choice block entered
// at this depth. A saved game keeps the ends of the first ten depths only:
// past them an option record finds its block's end in the code.
StepEnd toBlockEnd(StepContext& c, bool option) {
    InterpreterState& in = c.engine.interp;
    int32_t target = in.blockEnd[static_cast<size_t>(std::clamp(in.blockDepth, 0, kMaxBlockDepth))];
    if (target < 0 && option) target = enclosingBlockClose(c.slot, c.end);
    if (target < 0) {
        reportRuntime(c.engine, "選択肢ブロックの終わりがない");
        return StepEnd::Normal;
    }
    jumpWithin(c, target);
    return StepEnd::Normal;
}


struct OptionRecord {
    size_t start = 0;
    size_t end = 0;
};

StepEnd choiceCommand(StepContext& c, int opcode) {
    Engine& e = c.engine;
    InterpreterState& in = e.interp;
    ChoiceState& ch = e.choice;

    // Operands first: the variable or the click map's name, the table.
    int32_t address = 0xFFFF;
    std::string mapName;
    if (opcode == OpSELECT || opcode == OpCJMP) address = c.u16();
    if (opcode == OpCLICKMAP) mapName = c.text();
    const int count = c.u8();
    std::vector<int32_t> table;
    for (int k = 0; k <= count && c.ok(); ++k) table.push_back(c.u16());
    if (!c.ok()) return StepEnd::Normal;
    std::vector<OptionRecord> options;
    for (int k = 0; k <= count; ++k) {
        const int32_t at = table[static_cast<size_t>(k)];
        if (!isRecordStart(c.slot, at)) {
            reportRuntime(e, "ジャンプ先がレコードの先頭ではない");
            return StepEnd::Normal;
        }
        const size_t start = static_cast<size_t>(at);
        const size_t end = recordEndAt(c.slot, start);
        const int kind = end > start + 3 ? c.slot.code[start + 3] : -1;
        if (kind != (k < count ? KindOption : KindBlockClose)) {
            reportRuntime(e, "選択肢の表が壊れている");
            return StepEnd::Normal;
        }
        options.push_back({start, end});
    }

    // 1. Held text, cancel target, one block level more.
    if (heldTextState(e) == 2) clearHeldText(e);
    ch.cancelTarget = 0;
    if (!enterBlock(e)) return StepEnd::EndFrame;
    in.choiceBlockDepth = in.blockDepth;
    const size_t depth = static_cast<size_t>(in.blockDepth);

    // 2. The value that picks an option without asking.
    int32_t v = 0;
    if (address != 0xFFFF) {
        v = readVar(e, static_cast<uint16_t>(address));
        if (opcode == OpCJMP) v += 1;
    }

    // 3. Options: text, condition, listing.
    auto& listed = ch.listed[depth];
    listed.clear();
    ch.optionEnabled.fill(0);
    ch.optionCount = count;
    int firstTrue = -1;
    for (int k = 0; k < count; ++k) {
        const OptionRecord& o = options[static_cast<size_t>(k)];
        StepContext oc{e, c.slotIndex, c.slot};
        oc.start = o.start;
        oc.pos = o.start + 4;
        oc.end = o.end;
        oc.line = c.line;
        std::string text = oc.text();
        bool shown = true;
        if (oc.ok() && oc.pos < oc.end && c.slot.code[oc.pos] != TokenEnd) shown = oc.condition();
        if (!oc.ok()) {
            reportRuntime(e, oc.badReason);
            shown = false;
        }
        // The body starts with the record after the option line.
        const int32_t entry = static_cast<int32_t>(o.end);
        if (shown && opcode == OpSWITCH && firstTrue < 0) firstTrue = k;
        bool enabled = shown;
        if (shown && sjisUpper(text) == "CANCEL") {
            enabled = false;
            ch.cancelTarget = entry;
        } else if (shown) {
            if (listed.size() < static_cast<size_t>(kMaxListedOptions))
                listed.push_back({text, entry});
            else
                reportRuntime(e, "選択肢が30を超えた");
        }
        if (k < kMaxListedOptions) ch.optionEnabled[static_cast<size_t>(k)] = enabled ? 1 : 0;
    }

    // 4. The closing "}" of the block.
    const OptionRecord& closing = options[static_cast<size_t>(count)];
    in.blockEnd[depth] = static_cast<int32_t>(closing.start);

    // 5. SWITCH: the first true option, else the closing "}".
    if (opcode == OpSWITCH) {
        c.slot.position = static_cast<int32_t>(firstTrue >= 0 ? options[size_t(firstTrue)].end : closing.start);
        c.jumped = true;
        return StepEnd::Zero;
    }
    // 6. SELECT and CJMP with a value: that option's body.
    if (address != 0xFFFF || opcode == OpCJMP) {
        if (v >= 1 && v <= count) {
            c.slot.position = static_cast<int32_t>(options[static_cast<size_t>(v - 1)].end);
            c.jumped = true;
            return StepEnd::Zero;
        }
        if (v != 0 || opcode == OpCJMP) {
            reportRuntime(e, "選択肢の番号が範囲外");
            if (opcode == OpCJMP) {
                c.slot.position = static_cast<int32_t>(closing.start);
                c.jumped = true;
                return StepEnd::Zero;
            }
        }
    }
    // 7. Hand over to the choice screen or the click map; the position stays
    // on this record until an option is chosen.
    c.slot.position = static_cast<int32_t>(c.start);
    c.jumped = true;
    if (opcode == OpCLICKMAP) {
        openClickMap(e, mapName);
    } else {
        openChoice(e);
    }
    // The screen update of the opening may grant a step in this frame
    // (effect 0); the interpreter still stops here until the choice is made.
    e.game.extraSteps = 0;
    e.game.yieldNow = 1;
    return StepEnd::EndFrame;
}

} // namespace

StepEnd runOPTION(StepContext& c) { return toBlockEnd(c, true); }
StepEnd runBREAK(StepContext& c) { return toBlockEnd(c, false); }
StepEnd runSELECT(StepContext& c) { return choiceCommand(c, OpSELECT); }
StepEnd runCLICKMAP(StepContext& c) { return choiceCommand(c, OpCLICKMAP); }
StepEnd runSWITCH(StepContext& c) { return choiceCommand(c, OpSWITCH); }
StepEnd runCJMP(StepContext& c) { return choiceCommand(c, OpCJMP); }

} // namespace qarn
