// Control flow of the interpreter: loading scripts into slots, jumps, calls
// and returns between scripts and labels, sub-scripts, blocks with their
// run-time depth, IF/ELSE/LOOP/BREAK and the jump tables of the choice
// commands.
#include <algorithm>

#include "devtools/logs.h"
#include "platform/text_encoding.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "resources/script_entry.h"
#include "screens/extras_viewer.h"
#include "script/choices.h"
#include "script/interpreter_record.h"
#include "engine.h"
#include "script/variables.h"
#include "shell/reset.h"

namespace qarn {
namespace {

// Record kinds as runFlowRecord receives them. The kind is the fourth byte of a record, which is
// where choiceCommand checks it. Kinds 8, 9 and 10 (block opening, block closing, option line) are
// written as plain numbers.
enum FlowOpcode : int {
    OpJump = 26,
    OpCall = 27,
    OpGo = 28,
    OpIf = 29,
    OpElse = 30,
    OpReturn = 31,
    OpSelect = 33,
    OpClickMap = 34,
    OpLoop = 41,
    OpSwitch = 42,
    OpChoiceJump = 52,
    OpBreak = 67,
    OpCallSub = 108,
};

// Only BlockLoop changes what blockClose does; the other kinds just give back their level.
enum BlockKind : int { BlockPlain = 0, BlockCondition = 1, BlockLoop = 2 };

void reportMissingScript(Engine& e, const std::string& name) {
    reportRuntime(e, "スクリプト(", name + sjisLiteral(")がない"));
}

// The label's position in a slot, or -1 when the script has no such label
// (or its position is not a record start). Letters compare without case.
int32_t findLabel(Engine& e, ScriptSlot& slot, const std::string& label) {
    const std::string wanted = sjisUpper(label);
    // The names are a vector and the offsets a fixed array, so the shorter of the two ends the
    // search. The first matching name decides: if its position is bad, a later duplicate is not
    // tried.
    for (size_t i = 0; i < slot.labelNames.size() && i < slot.labelOffsets.size(); ++i) {
        if (sjisUpper(slot.labelNames[i]) != wanted) continue;
        const int32_t at = slot.labelOffsets[i];
        if (isRecordStart(slot, at)) return at;
        reportRuntime(e, "ジャンプ先がレコードの先頭ではない");
        return -1;
    }
    return -1;
}

// Loads `name` into a slot; for slot 0 the call chain (the first
// `chainDepth` callers, then this name) goes to the sequence log.
int loadInto(Engine& e, const std::string& name, int slot, int chainDepth) {
    if (slot < 0 || slot >= kScriptSlotCount) return 1;
    ScriptSlot& s = e.scriptSlots[static_cast<size_t>(slot)];
    // The slot already holding this very entry keeps its code and tables.
    const ScriptEntryRef ref = findScriptEntry(e.archives, name);
    // Without a table there is no entry to compare, so such a script is loaded afresh. The name is
    // compared too, because returnCommand clears it to mark the sub-script slot as finished, and
    // that forces a reload.
    const bool held = ref.table && ref.table == s.sourceTable && ref.index == s.sourceIndex &&
                      s.name == sjisUpper(name) && s.code.size() == kCodeBufferSize;
    if (!held && loadScriptEntry(e, name, slot) != 0) {
        reportRuntime(e, "スクリプト", name + sjisLiteral("がない"));
        return 1;
    }
    // Reset for a held script as well: a caller that wants another position must set it after this
    // returns.
    s.position = 0;
    s.line = 0;
    s.name = sjisUpper(name);
    // The map of record starts belongs to the code just read. Keeping the old one would let
    // isRecordStart accept positions of the previous script.
    if (!held) {
        s.recordStarts.clear();
        recordStartsOf(s);
    }
    if (slot == kMainSlot) {
        std::string chain;
        const std::string arrow = sjisLiteral("→");
        // With A and B as callers and C being loaded, the log line reads A→B→C. A depth of 0 logs
        // the name alone.
        for (int i = 0; i < chainDepth && i < kCallLevels; ++i)
            chain += e.interp.callScript[static_cast<size_t>(i)] + arrow;
        addSequenceLine(e, chain + name);
    }
    return 0;
}

// Splits at the first colon: "A:B" gives name A and label B, while "A" gives an empty label, which
// callers take as the start of the script.
void splitTarget(const std::string& target, std::string& name, std::string& label) {
    size_t colon = target.find(':');
    name = target.substr(0, colon);
    label = colon == std::string::npos ? std::string() : target.substr(colon + 1);
}

// Enters one more block level; false (play stops) past the tables.
bool enterBlock(Engine& e) {
    InterpreterState& in = e.interp;
    // The depth may reach kMaxBlockDepth itself, so tables indexed by it need one entry more than
    // that.
    if (in.blockDepth >= kMaxBlockDepth) {
        reportRuntime(e, "ブロックネストエラー。停止します。");
        e.game.mode = 0;
        return false;
    }
    ++in.blockDepth;
    return true;
}

// ---- Blocks ----

StepEnd blockOpen(StepContext& c) {
    InterpreterState& in = c.engine.interp;
    c.u8(); // block kind: only the closing record acts on it
    int32_t after = c.u16();
    if (!c.ok()) return StepEnd::Normal;
    // A skip state of 1 means the last condition failed. It becomes 2 to tell a following ELSE
    // that a block was passed over. The level is not raised here, so the jump has to land beyond
    // the closing record, or blockClose would take away a level that was never added.
    if (in.skipNext == 1) {
        in.skipNext = 2;
        jumpWithin(c, after);
        return StepEnd::Normal;
    }
    return enterBlock(c.engine) ? StepEnd::Normal : StepEnd::EndFrame;
}

StepEnd blockClose(StepContext& c) {
    Engine& e = c.engine;
    InterpreterState& in = e.interp;
    int kind = c.u8();
    int32_t loopBack = c.u16();
    if (!c.ok()) return StepEnd::Normal;
    if (in.blockDepth <= 0) {
        reportRuntime(e, "ブロックネストエラー。停止します。");
        e.game.mode = 0;
        return StepEnd::EndFrame;
    }
    // The level is given back before a loop jumps, so passing the opening record again on each
    // round does not climb towards the limit.
    --in.blockDepth;
    if (kind == BlockLoop) jumpWithin(c, loopBack);
    return StepEnd::Normal;
}

// An option record reached, or BREAK: the end of the choice block entered
// at this depth.
StepEnd toBlockEnd(StepContext& c) {
    InterpreterState& in = c.engine.interp;
    const int32_t target = in.blockEnd[static_cast<size_t>(std::clamp(in.blockDepth, 0, kMaxBlockDepth))];
    if (target < 0) {
        reportRuntime(c.engine, "選択肢ブロックの終わりがない");
        return StepEnd::Normal;
    }
    // Lands on the closing record and not behind it: blockClose still has to run to give back the
    // level that choiceCommand took.
    jumpWithin(c, target);
    return StepEnd::Normal;
}

// ---- Jumps, calls, returns ----

StepEnd jumpCommand(StepContext& c) {
    Engine& e = c.engine;
    int chain = c.u8();
    std::string target = c.text();
    if (!c.ok()) return StepEnd::Normal;
    if (chain == 0) {
        reloadSharedResources(e);
        rebuildAllGraphics(e);
    }
    // While a recollection plays, a jump ends it and the target is not loaded.
    if (e.vars.s[1] == PlayRecollection) {
        FinishRecollection(e);
        return StepEnd::EndFrame;
    }
    // jumpToScript moves the main slot. The jump flag is set only if this record runs there, since
    // otherwise the position of the running slot has not been changed.
    if (jumpToScript(e, target, false) == 0 && c.slotIndex == kMainSlot) c.jumped = true;
    resetGroupLayout(e);
    return StepEnd::Normal;
}

StepEnd callCommand(StepContext& c) {
    Engine& e = c.engine;
    std::string target = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // Must come before jumpToScript, which saves the main slot's position as the return point.
    // Left on this record, the return would run the call again. If the call fails, the script goes
    // on behind it.
    c.slot.position = static_cast<int32_t>(c.end);
    if (jumpToScript(e, target, true) == 0 && c.slotIndex == kMainSlot) c.jumped = true;
    resetGroupLayout(e);
    return StepEnd::Normal;
}

StepEnd goCommand(StepContext& c) {
    Engine& e = c.engine;
    InterpreterState& in = e.interp;
    std::string label = c.text();
    if (!c.ok()) return StepEnd::Normal;
    int32_t at = findLabel(e, c.slot, label);
    if (at < 0) {
        reportRuntime(e, "ラベル:", label);
        return StepEnd::Normal;
    }
    c.slot.position = at;
    c.jumped = true;
    // A label is taken to lie outside all blocks of its script, so the depth falls back to what it
    // was when the script was called. A script called at depth 2 that jumps from depth 5 goes on
    // at 2; the outermost script goes on at 0.
    in.blockDepth = in.callDepth > 0 ? in.callBlockDepth[static_cast<size_t>(in.callDepth)] : 0;
    return StepEnd::Normal;
}

StepEnd returnCommand(StepContext& c) {
    Engine& e = c.engine;
    InterpreterState& in = e.interp;
    // A running sub-script ends first and leaves the call stack alone. The main slot kept its code
    // and already points behind the record that started the sub-script.
    if (in.subScriptActive) {
        in.subScriptActive = 0;
        e.scriptSlots[kSubSlot].name.clear();
        return StepEnd::Zero;
    }
    // At this level a return would leave the script that the recollection called first, so the
    // recollection ends instead.
    if (in.callDepth == 1 && e.vars.s[1] == PlayRecollection) {
        FinishRecollection(e);
        return StepEnd::EndFrame;
    }
    if (in.callDepth <= 0) {
        reportRuntime(e, "ネストエラーでリターンできない");
        e.game.mode = 0;
        return StepEnd::EndFrame;
    }
    // The block depth is stored one index above the script and position of the same call, so it is
    // read before the decrement and they are read after it. A first call made at block depth 2
    // fills callScript[0], callReturn[0] and callBlockDepth[1] = 2.
    in.blockDepth = in.callBlockDepth[static_cast<size_t>(in.callDepth)];
    --in.callDepth;
    const size_t frame = static_cast<size_t>(in.callDepth);
    const std::string caller = in.callScript[frame];
    if (loadInto(e, caller, kMainSlot, in.callDepth) != 0) {
        reportMissingScript(e, caller);
        e.game.mode = 0;
        return StepEnd::EndFrame;
    }
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    const int32_t back = in.callReturn[frame];
    // Checked only now because the record starts are those of the caller just loaded. A bad return
    // point restarts the caller from its beginning.
    if (isRecordStart(main, back)) {
        main.position = back;
    } else {
        reportRuntime(e, "ジャンプ先がレコードの先頭ではない");
        main.position = 0;
    }
    if (c.slotIndex == kMainSlot) c.jumped = true;
    return StepEnd::EndFrame;
}

StepEnd subScriptCommand(StepContext& c) {
    Engine& e = c.engine;
    std::string target = c.text();
    if (!c.ok()) return StepEnd::Normal;
    std::string name, label;
    splitTarget(target, name, label);
    if (loadInto(e, name, kSubSlot, 0) != 0) {
        reportMissingScript(e, name);
        // A failed start from another slot leaves no sub-script name behind; a sub-script that
        // fails to start the next one keeps its own.
        if (c.slotIndex != kSubSlot) e.scriptSlots[kSubSlot].name.clear();
        return StepEnd::Normal;
    }
    // The main script goes on after this record when the sub-script ends
    // (a sub-script that starts another is replaced by it).
    if (c.slotIndex == kMainSlot) c.slot.position = static_cast<int32_t>(c.end);
    c.jumped = true;
    ScriptSlot& sub = e.scriptSlots[kSubSlot];
    if (!label.empty()) {
        int32_t at = findLabel(e, sub, label);
        if (at < 0) reportRuntime(e, "ラベル:", label);
        // An unknown label is reported, but the sub-script still runs, from its first record.
        sub.position = std::max(at, 0);
    }
    e.interp.subScriptActive = 1;
    return StepEnd::Zero;
}

// ---- Choice commands ----

struct OptionRecord {
    // Byte range of an option line or of the closing record in the slot's code, with the end
    // exclusive. For an option, the end is also where its body starts.
    size_t start = 0;
    size_t end = 0;
};

// Runs SELECT, the click map, SWITCH and CJMP over one table format: the positions of the option
// lines followed by that of the closing record. The whole table is checked before the depth or the
// choice state changes, so a damaged one is reported and the script passes on without a
// half-opened block.
StepEnd choiceCommand(StepContext& c, int opcode) {
    Engine& e = c.engine;
    InterpreterState& in = e.interp;
    ChoiceState& ch = e.choice;

    // Operands first: the variable or the click map's name, the table.
    int32_t address = 0xFFFF;
    std::string mapName;
    if (opcode == OpSelect || opcode == OpChoiceJump) address = c.u16();
    if (opcode == OpClickMap) mapName = c.text();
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
        // The length test keeps the read inside the record; -1 matches neither kind. With 3
        // options, entries 0 to 2 must be option lines (10) and entry 3 the closing record (9).
        const int kind = end > start + 3 ? c.slot.code[start + 3] : -1;
        if (kind != (k < count ? 10 : 9)) {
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
        // CJMP values count from 0 and SELECT values from 1. After this step both count from 1, so
        // a CJMP value of 0 means the first option.
        if (opcode == OpChoiceJump) v += 1;
    }

    // 3. Options: text, condition, listing.
    auto& listed = ch.listed[depth];
    listed.clear();
    ch.optionEnabled.fill(0);
    int firstTrue = -1;
    for (int k = 0; k < count; ++k) {
        const OptionRecord& o = options[static_cast<size_t>(k)];
        // A second context reads the option line, so the position and error state of the command's
        // own context stay as they are.
        StepContext oc{e, c.slotIndex, c.slot};
        oc.start = o.start;
        oc.pos = o.start + 4;
        oc.end = o.end;
        oc.line = c.line;
        std::string text = oc.text();
        bool shown = true;
        // A byte of 255, or the end of the record, in place of the condition means the option is
        // shown unconditionally.
        if (oc.ok() && oc.pos < oc.end && c.slot.code[oc.pos] != 255) shown = oc.condition();
        if (!oc.ok()) {
            reportRuntime(e, oc.badReason);
            shown = false;
        }
        // The body starts with the record after the option line.
        const int32_t entry = static_cast<int32_t>(o.end);
        if (shown && opcode == OpSwitch && firstTrue < 0) firstTrue = k;
        bool enabled = shown;
        // CANCEL is kept out of the list and only supplies the target for cancelling; with several
        // shown, the last one counts. A target of 0 means there is none.
        if (shown && sjisUpper(text) == "CANCEL") {
            enabled = false;
            ch.cancelTarget = entry;
        } else if (shown) {
            if (listed.size() < static_cast<size_t>(kMaxListedOptions))
                listed.push_back({text, entry});
            else
                reportRuntime(e, "選択肢が30を超えた");
        }
        // Indexed by place in the table, not in the list. If option 0 is hidden and option 1
        // shown, the list starts with option 1 while the flags read 0, 1.
        if (k < kMaxListedOptions) ch.optionEnabled[static_cast<size_t>(k)] = enabled ? 1 : 0;
    }

    // 4. The closing "}" of the block.
    const OptionRecord& closing = options[static_cast<size_t>(count)];
    // Set before any body can run, because a body ends by reaching the next option line or BREAK,
    // and both look up this entry.
    in.blockEnd[depth] = static_cast<int32_t>(closing.start);

    // 5. SWITCH: the first true option, else the closing "}".
    if (opcode == OpSwitch) {
        // With no true option the closing record still runs, so the level taken above is given
        // back.
        c.slot.position = static_cast<int32_t>(firstTrue >= 0 ? options[size_t(firstTrue)].end : closing.start);
        c.jumped = true;
        return StepEnd::Zero;
    }
    // 6. SELECT and CJMP with a value: that option's body.
    if (address != 0xFFFF || opcode == OpChoiceJump) {
        // A SELECT value of 2 enters options[1] at its end, the first record of the body. No
        // choice is shown.
        if (v >= 1 && v <= count) {
            c.slot.position = static_cast<int32_t>(options[static_cast<size_t>(v - 1)].end);
            c.jumped = true;
            return StepEnd::Zero;
        }
        // A SELECT value of 0 asks the player without a report; one out of range is reported and
        // then asks too. CJMP never asks: it leaves through the closing record, also when it has
        // no variable.
        if (v != 0 || opcode == OpChoiceJump) {
            reportRuntime(e, "選択肢の番号が範囲外");
            if (opcode == OpChoiceJump) {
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
    e.game.extraSteps = 0;
    e.game.yieldNow = 1;
    if (opcode == OpClickMap)
        openClickMap(e, mapName);
    else
        openChoice(e);
    return StepEnd::EndFrame;
}

} // namespace

// Dispatches one control-flow record by its kind; a kind not listed here does nothing.
StepEnd runFlowRecord(StepContext& c, int kind) {
    InterpreterState& in = c.engine.interp;
    switch (kind) {
    case 8: return blockOpen(c);
    case 9: return blockClose(c);
    // Bodies are entered behind their option line, so running into another option line means the
    // chosen body is finished.
    case 10:
    case OpBreak: return toBlockEnd(c);
    case OpJump: return jumpCommand(c);
    case OpCall: return callCommand(c);
    case OpGo: return goCommand(c);
    case OpIf:
    case OpLoop: {
        bool holds = c.condition();
        // An unreadable condition leaves the skip state unchanged. Otherwise the block opening
        // that follows acts on it.
        if (c.ok()) in.skipNext = holds ? 0 : 1;
        return StepEnd::Normal;
    }
    // After a failed IF the skipped block has left 2, which becomes 0, and the ELSE block runs.
    // After an IF that held, a state still at 0 becomes 1 and the ELSE block is skipped.
    case OpElse: in.skipNext = in.skipNext == 2 ? 0 : 1; return StepEnd::Normal;
    case OpReturn: return returnCommand(c);
    case OpSelect:
    case OpClickMap:
    case OpSwitch:
    case OpChoiceJump: return choiceCommand(c, kind);
    case OpCallSub: return subScriptCommand(c);
    default: return StepEnd::Normal;
    }
}

// ---- Operations other modules call ----

int loadScript(Engine& e, const std::string& name, int slot) {
    // Neither the call stack nor the block depth changes; the depth passed on only serves the
    // sequence log.
    return loadInto(e, name, slot, e.interp.callDepth);
}

// Returns 0 once the script is loaded, 1 if the call stack is full or the script cannot be loaded.
// A call expects the main slot's position to be behind the calling record already.
int jumpToScript(Engine& e, const std::string& target, bool asCall) {
    InterpreterState& in = e.interp;
    for (int s : {15, 20, 26}) e.vars.s[static_cast<size_t>(s)] = 0;
    std::string name, label;
    splitTarget(target, name, label);
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    if (asCall) {
        if (in.callDepth >= kCallLevels) {
            reportRuntime(e, "呼び出しが10段を超えた");
            return 1;
        }
        in.callScript[static_cast<size_t>(in.callDepth)] = main.name;
        in.callReturn[static_cast<size_t>(in.callDepth)] = main.position;
        ++in.callDepth;
        in.callBlockDepth[static_cast<size_t>(in.callDepth)] = in.blockDepth;
    }
    // A plain jump drops the call stack, but only once the script is there.
    if (loadInto(e, name, kMainSlot, asCall ? in.callDepth : 0) != 0) {
        // Takes back the frame pushed above, so a failed call leaves the depth as it was.
        if (asCall) --in.callDepth;
        reportMissingScript(e, name);
        return 1;
    }
    if (!asCall) {
        in.blockDepth = 0;
        clearCallStack(e);
    }
    main.position = 0;
    if (!label.empty()) {
        int32_t at = findLabel(e, main, label);
        // A missing label does not fail the jump: the new script is already loaded and starts at
        // its beginning.
        if (at < 0) reportRuntime(e, "ラベル:", label);
        main.position = std::max(at, 0);
    }
    main.line = 0;
    e.game.waitKind = WaitRunning;
    // The interpreter state carries its own copy of name, position and line, which has to follow
    // the slot.
    in.scriptName = main.name;
    in.position = main.position;
    in.line = 0;
    return 0;
}

// Moves within the main script only. On failure both positions stay put; the block depth is not
// touched in either case.
int jumpToLabel(Engine& e, const std::string& label) {
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    int32_t at = findLabel(e, main, label);
    if (at < 0) {
        reportRuntime(e, "ラベル:", label);
        return 1;
    }
    main.position = at;
    e.interp.position = at;
    return 0;
}

void seekLine(Engine& e, int32_t line) {
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    const auto& starts = recordStartsOf(main);
    for (size_t p = 0; p < starts.size(); ++p) {
        // The table has one entry per code byte, and only flagged bytes may become a position.
        if (!starts[p]) continue;
        int32_t at = recordSourceLine(main, p);
        if (at >= line) {
            main.position = static_cast<int32_t>(p);
            e.interp.position = main.position;
            return;
        }
    }
    // No such line: the end of the code, where the script stops.
    main.position = static_cast<int32_t>(starts.size());
    e.interp.position = main.position;
}

} // namespace qarn
