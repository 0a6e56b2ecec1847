// Control flow of the interpreter: loading scripts into slots, jumps, calls
// and returns between scripts and labels, sub-scripts, blocks with their
// run-time depth, IF/ELSE/LOOP and the records of the source reader that
// only move on (definitions, statements, labels, unknown commands).
#include <algorithm>

#include "devtools/logs.h"
#include "platform/text_encoding.h"
#include "presentation/image_store.h"
#include "presentation/layers.h"
#include "presentation/message_window.h"
#include "resources/script_entry.h"
#include "screens/extras_viewer.h"
#include "script/command_handlers.h"
#include "script/command_table.h"
#include "script/system_values.h"
#include "engine.h"
#include "script/variables.h"
#include "shell/reset.h"

namespace qarn {
namespace {

void reportMissingScript(Engine& e, const std::string& name) {
    reportRuntime(e, "スクリプト(", name + sjisLiteral(")がない"));
}

// The label's position in a slot, or -1 when the script has no such label
// (or its position is not a record start). Letters compare without case.
int32_t findLabel(Engine& e, ScriptSlot& slot, const std::string& label) {
    const std::string wanted = sjisUpper(label);
    // The shorter of the two tables bounds the search. The first matching name settles the result:
    // if its position is no record start, later entries with the same name are not tried.
    for (size_t i = 0; i < slot.labelNames.size() && i < slot.labelOffsets.size(); ++i) {
        if (sjisUpper(slot.labelNames[i]) != wanted) continue;
        const int32_t at = slot.labelOffsets[i];
        if (isRecordStart(slot, at)) return at;
        reportRuntime(e, "ジャンプ先がレコードの先頭ではない");
        return -1;
    }
    return -1;
}

} // namespace

// Joins the callers from the outermost to the newest, then the name: callers A and B with name C
// give A→B→C. At most kCallLevels entries are read, however large chainDepth is.
void logCallChain(Engine& e, const std::string& name, int chainDepth) {
    std::string chain;
    const std::string arrow = sjisLiteral("→");
    for (int i = 0; i < chainDepth && i < kCallLevels; ++i)
        chain += e.interp.callScript[static_cast<size_t>(i)] + arrow;
    addSequenceLine(e, chain + name);
}

namespace {

// Loads `name` into a slot; for slot 0 the call chain (the first
// `chainDepth` callers, then this name) goes to the sequence log.
int loadInto(Engine& e, const std::string& name, int slot, int chainDepth) {
    if (slot < 0 || slot >= kScriptSlotCount) return 1;
    ScriptSlot& s = e.scriptSlots[static_cast<size_t>(slot)];
    // The slot already holding this very entry keeps its code and tables.
    const ScriptEntryRef ref = findScriptEntry(e.archives, name);
    const bool held = ref.table && ref.table == s.sourceTable && ref.index == s.sourceIndex &&
                      s.name == sjisUpper(name) && s.code.size() == kCodeBufferSize;
    if (!held && loadScriptEntry(e, name, slot) != 0) {
        reportRuntime(e, "スクリプト", name + sjisLiteral("がない"));
        return 1;
    }
    s.position = 0;
    s.line = 0;
    s.name = sjisUpper(name);
    if (!held) {
        // recordStartsOf rebuilds the map only when its size differs from the code length, so a
        // new script of equal length would otherwise keep the old script's record starts.
        s.recordStarts.clear();
        recordStartsOf(s);
    }
    if (slot == kMainSlot) logCallChain(e, name, chainDepth);
    return 0;
}

void splitTarget(const std::string& target, std::string& name, std::string& label) {
    size_t colon = target.find(':');
    name = target.substr(0, colon);
    label = colon == std::string::npos ? std::string() : target.substr(colon + 1);
}

// ---- Blocks ----

StepEnd blockOpen(StepContext& c) {
    InterpreterState& in = c.engine.interp;
    c.u8(); // block kind: only the closing record acts on it
    int32_t after = c.u16();
    if (!c.ok()) return StepEnd::Normal;
    if (in.skipNext == SkipNextRecord) {
        // Tells a following ELSE that the block was passed over. The depth stays as it is, so the
        // target has to lie behind the closing record, or blockClose would lower a depth that was
        // never raised.
        in.skipNext = SkipBlockDone;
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
        e.game.mode = ModeStopped;
        return StepEnd::EndFrame;
    }
    // Lowered before jumping back, as blockOpen raises it again in the next round: depth 2 falls
    // to 1 and returns to 2, so it does not grow with the rounds.
    --in.blockDepth;
    if (kind == BlockLoop) jumpWithin(c, loopBack);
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
    if (e.vars.s[sysval::PlayKind] == PlayRecollection) {
        return FinishRecollectionByCommand(c);
    }
    // jumpToScript moves the main slot. From a sub-script c.jumped stays false, so scriptStep
    // still moves the sub-script's own slot past this record.
    if (jumpToScript(e, target, false) == 0 && c.slotIndex == kMainSlot) c.jumped = true;
    resetGroupLayout(e);
    return StepEnd::Normal;
}

StepEnd callCommand(StepContext& c) {
    Engine& e = c.engine;
    std::string target = c.text();
    if (!c.ok()) return StepEnd::Normal;
    // Must come before jumpToScript, which saves the main slot's position as the return point;
    // otherwise the return would run this record again. In a sub-script this moves its own slot,
    // and the return point is where the main script was to resume.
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
    // Leaves the blocks opened since the script was called: called at depth 2 and now at 5, the
    // depth goes back to 2. Without a caller it goes back to 0.
    in.blockDepth = in.callDepth > 0 ? in.callBlockDepth[static_cast<size_t>(in.callDepth)] : 0;
    return StepEnd::Normal;
}

StepEnd returnCommand(StepContext& c) {
    Engine& e = c.engine;
    InterpreterState& in = e.interp;
    // Ending a sub-script leaves the call stack and the main slot alone, and the main script goes
    // on from its stored position. With the name cleared, loadInto will not take the slot as
    // already holding that script.
    if (in.subScriptActive) {
        in.subScriptActive = 0;
        e.scriptSlots[kSubSlot].name.clear();
        return StepEnd::Zero;
    }
    if (in.callDepth == 1 && e.vars.s[sysval::PlayKind] == PlayRecollection) {
        return FinishRecollectionByCommand(c);
    }
    if (in.callDepth <= 0) {
        reportRuntime(e, "ネストエラーでリターンできない");
        e.game.mode = ModeStopped;
        return StepEnd::EndFrame;
    }
    // callBlockDepth is indexed by the depth inside the call, the other two arrays by the depth
    // before it. Returning from depth 2 reads callBlockDepth[2], then entry 1 of callScript and
    // callReturn, so the decrement has to stay between them.
    in.blockDepth = in.callBlockDepth[static_cast<size_t>(in.callDepth)];
    --in.callDepth;
    const size_t frame = static_cast<size_t>(in.callDepth);
    const std::string caller = in.callScript[frame];
    if (loadInto(e, caller, kMainSlot, in.callDepth) != 0) {
        reportMissingScript(e, caller);
        e.game.mode = ModeStopped;
        return StepEnd::EndFrame;
    }
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    const int32_t back = in.callReturn[frame];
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
        if (c.slotIndex != kSubSlot) e.scriptSlots[kSubSlot].name.clear();
        return StepEnd::Normal;
    }
    // The main script goes on after this record when the sub-script ends
    // (a sub-script that starts another is replaced by it).
    if (c.slotIndex == kMainSlot) c.slot.position = static_cast<int32_t>(c.end);
    // Needed when one sub-script replaces another: scriptStep would otherwise overwrite the new
    // position with the end of the old record.
    c.jumped = true;
    ScriptSlot& sub = e.scriptSlots[kSubSlot];
    if (!label.empty()) {
        int32_t at = findLabel(e, sub, label);
        if (at < 0) reportRuntime(e, "ラベル:", label);
        sub.position = std::max(at, 0);
    }
    e.interp.subScriptActive = 1;
    return StepEnd::Zero;
}

} // namespace

bool enterBlock(Engine& e) {
    InterpreterState& in = e.interp;
    if (in.blockDepth >= kMaxBlockDepth) {
        reportRuntime(e, "ブロックネストエラー。停止します。");
        e.game.mode = ModeStopped;
        return false;
    }
    ++in.blockDepth;
    return true;
}

StepEnd runDEF(StepContext& c) {
    c.u16(); // the definition line's text index, or -1 for a comment
    c.engine.game.extraSteps = 1;
    return StepEnd::Normal;
}

StepEnd runSTMT(StepContext& c) {
    c.statement();
    return StepEnd::Normal;
}

StepEnd runLABEL(StepContext& c) {
    c.u8();
    return StepEnd::Normal;
}

StepEnd runUNKNOWN(StepContext& c) {
    c.u16();
    return StepEnd::Normal;
}

StepEnd runOPEN(StepContext& c) { return blockOpen(c); }
StepEnd runCLOSE(StepContext& c) { return blockClose(c); }
StepEnd runJMP(StepContext& c) { return jumpCommand(c); }
StepEnd runCALL(StepContext& c) { return callCommand(c); }
StepEnd runGO(StepContext& c) { return goCommand(c); }
StepEnd runEND(StepContext& c) { return returnCommand(c); }
StepEnd runCALL2(StepContext& c) { return subScriptCommand(c); }

// IF and LOOP: a false condition skips the next record (or block).
StepEnd runIF(StepContext& c) {
    bool holds = c.condition();
    // The flag takes effect in the next scriptStep, which passes over one record, or in blockOpen,
    // which passes over the whole block.
    if (c.ok()) c.engine.interp.skipNext = holds ? SkipNone : SkipNextRecord;
    return StepEnd::Normal;
}
StepEnd runLOOP(StepContext& c) { return runIF(c); }

StepEnd runELSE(StepContext& c) {
    InterpreterState& in = c.engine.interp;
    // SkipBlockDone comes from a block that blockOpen passed over, so the ELSE part runs. In the
    // other states the ELSE part is skipped.
    in.skipNext = in.skipNext == SkipBlockDone ? SkipNone : SkipNextRecord;
    return StepEnd::Normal;
}

// ---- Operations other modules call ----

int loadScript(Engine& e, const std::string& name, int slot) {
    return loadInto(e, name, slot, e.interp.callDepth);
}

int jumpToScript(Engine& e, const std::string& target, bool asCall) {
    InterpreterState& in = e.interp;
    for (int s : {sysval::ColourFilter, sysval::ForcedAuto, sysval::NegativeFlag}) e.vars.s[static_cast<size_t>(s)] = 0;
    std::string name, label;
    splitTarget(target, name, label);
    ScriptSlot& main = e.scriptSlots[kMainSlot];
    // The call is pushed before loading, because loadInto overwrites the main slot's name and
    // position. If the load fails, lowering callDepth takes the push back.
    if (asCall) {
        if (in.callDepth >= kCallLevels) {
            reportRuntime(e, "呼び出しが10段を超えた");
            return 1;
        }
        in.callScript[static_cast<size_t>(in.callDepth)] = main.name;
        in.callReturn[static_cast<size_t>(in.callDepth)] = main.position;
        ++in.callDepth;
        // Stored at the raised depth, so the indexes run from 1 to kCallLevels and the array needs
        // one entry more than there are levels.
        in.callBlockDepth[static_cast<size_t>(in.callDepth)] = in.blockDepth;
    }
    // A plain jump drops the call stack, but only once the script is there.
    if (loadInto(e, name, kMainSlot, asCall ? in.callDepth : 0) != 0) {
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
        // A missing label is only reported; the script then runs from its start and the jump still
        // returns 0.
        if (at < 0) reportRuntime(e, "ラベル:", label);
        main.position = std::max(at, 0);
    }
    main.line = 0;
    e.game.waitKind = WaitRunning;
    in.scriptName = main.name;
    in.position = main.position;
    in.line = 0;
    return 0;
}

// Unlike jumpToScript, this keeps the call stack and the block depth. A missing label leaves the
// position alone. No StepContext is at hand to mark the jump, so a handler running in the main
// slot has to set c.jumped itself, or scriptStep moves on past its record.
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
