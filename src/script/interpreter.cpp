// One step of the interpreter: the stop conditions, the skip rule, the
// bounded operand readers, read marking and the dispatch of every record
// through the command table (command_table.h) to its handler.
#include "script/interpreter.h"

#include <algorithm>

#include "platform/text_encoding.h"
#include "presentation/message_window.h"
#include "presentation/staff_roll.h"
#include "presentation/window_parts.h"
#include "script/expression_compiler.h"
#include "script/expression_eval.h"
#include "script/interpreter_record.h"
#include "script/command_table.h"
#include "script/record_kinds.h"
#include "script/system_values.h"
#include "script/setting_values.h"
#include "engine.h"

namespace qarn {
namespace {

// The setting G65: which text the skip mode passes over.
enum SkipRuleValue : int32_t { SkipReadOnly = 0, SkipAsRequested = 1, SkipEverything = 2 };

// The system value S12: how a running full-screen effect (mediaState)
// holds the script: 0 every kind, 1 all but a display effect started over a
// running one (3); any other value none.
enum MediaWaitRuleValue : int32_t { MediaHoldsScript = 0, MediaHoldsFullScreenEffects = 1 };

// A codeLength that is negative or larger than the buffer is cut to what can be read, so checks
// against this length also bound the vector.
size_t usableLength(const ScriptSlot& slot) {
    return std::min(static_cast<size_t>(std::max(slot.codeLength, 0)), slot.code.size());
}

// Keeps the main slot's visible state for the state dump.
void mirrorMainSlot(Engine& e) {
    const ScriptSlot& main = e.scriptSlots[kMainSlot];
    e.interp.scriptName = main.name;
    e.interp.line = main.line;
    e.interp.position = main.position;
}

// Execution reached a position where no whole record lies (the end byte,
// or code cut short). A sub-script ends as at its END; the main script stops.
int ranOffTheCode(Engine& e, int slotIndex) {
    reportRuntime(e, "コードの終わりを越えた");
    if (slotIndex == kSubSlot) {
        e.interp.subScriptActive = 0;
        e.scriptSlots[kSubSlot].name.clear();
        mirrorMainSlot(e);
        return 0;
    }
    e.game.mode = ModeStopped;
    mirrorMainSlot(e);
    return 1;
}

// A record kind or opcode without a handler does nothing.
StepEnd runRecord(StepContext& c, int kind) {
    const CommandEntry* command = findCommand(kind);
    return command && command->run ? command->run(c) : StepEnd::Normal;
}

} // namespace

// ---- The record being run ----

uint8_t StepContext::u8() {
    // Reads are held to the current record, not to the whole code. A failed read gives 0, so a
    // handler can read all its operands first and test ok() once before acting on them.
    if (pos + 1 > end) {
        fail("コマンドが壊れている");
        return 0;
    }
    return slot.code[pos++];
}

int32_t StepContext::u16() {
    if (pos + 2 > end) {
        fail("コマンドが壊れている");
        pos = end;
        return 0;
    }
    int32_t v = slot.code[pos] | (slot.code[pos + 1] << 8);
    pos += 2;
    return v;
}

int32_t StepContext::s16() { return static_cast<int16_t>(static_cast<uint16_t>(u16())); }

int32_t StepContext::s32() {
    if (pos + 4 > end) {
        fail("コマンドが壊れている");
        pos = end;
        return 0;
    }
    // The top byte is widened to unsigned before the shift, because a byte of 128 or more shifted
    // by 24 does not fit a signed int.
    uint32_t v = slot.code[pos] | (slot.code[pos + 1] << 8) | (slot.code[pos + 2] << 16) |
                 (static_cast<uint32_t>(slot.code[pos + 3]) << 24);
    pos += 4;
    return static_cast<int32_t>(v);
}

std::string StepContext::text() {
    int32_t index = u16();
    // 0xFFFF means no text and gives an empty string without an error.
    if (!ok() || index == 0xFFFF) return {};
    if (static_cast<size_t>(index) >= slot.strings.size()) {
        fail("文字列番号が範囲外");
        return {};
    }
    return slot.strings[static_cast<size_t>(index)];
}

bool StepContext::condition() {
    // The span starts at the beginning of the code, since pos counts from there, and ends with the
    // record, so an expression without an end byte cannot run into the next record.
    std::span<const uint8_t> body(slot.code.data(), end);
    return evaluateCondition(engine, body, pos);
}

void StepContext::statement() {
    std::span<const uint8_t> body(slot.code.data(), end);
    executeStatement(engine, body, pos);
}

void reportRuntime(Engine& e, const char* messageUtf8, std::string_view tailSjis) {
    std::string message = fromUtf8(messageUtf8).value_or(messageUtf8);
    message += tailSjis;
    reportScriptError(e.scriptErrors, ErrorRuntime, message);
}

const std::vector<uint8_t>& recordStartsOf(ScriptSlot& slot) {
    const size_t length = usableLength(slot);
    // The map is kept until its size differs from the code length, so whoever puts in other code
    // of the same length must clear it first.
    if (slot.recordStarts.size() == length) return slot.recordStarts;
    slot.recordStarts.assign(length, 0);
    size_t p = 0;
    while (p + 3 <= length) {
        // Three header bytes come first, the third holding the length of the rest: a 4 there puts
        // the next record 7 bytes on. The walk stops at the first record that does not fit whole,
        // and positions from there on are no jump targets.
        size_t next = p + 3 + slot.code[p + 2];
        if (next > length) break;
        slot.recordStarts[p] = 1;
        p = next;
    }
    return slot.recordStarts;
}

bool isRecordStart(ScriptSlot& slot, int32_t position) {
    const auto& starts = recordStartsOf(slot);
    return position >= 0 && static_cast<size_t>(position) < starts.size() &&
           starts[static_cast<size_t>(position)] != 0;
}

size_t recordEndAt(const ScriptSlot& slot, size_t position) {
    // No bounds check: the caller must make sure that the length byte at position + 2 lies within
    // the code, as scriptStep does.
    return position + 3 + slot.code[position + 2];
}

bool jumpWithin(StepContext& c, int32_t position) {
    // On a refused position nothing moves, so scriptStep goes on with the record that follows.
    if (!isRecordStart(c.slot, position)) {
        reportRuntime(c.engine, "ジャンプ先がレコードの先頭ではない");
        return false;
    }
    c.slot.position = position;
    c.jumped = true;
    return true;
}

bool skipping(const Engine& e) { return e.message.skip != 0; }

void skipModeOff(Engine& e) {
    e.message.skip = 0;
    e.vars.s[sysval::SkipMirror] = 0;
}

bool inRange(StepContext& c, int value, int count, int all) {
    // A negative `all` switches the extra value off. With count 10 and `all` 255, the values 0 to
    // 9 and 255 pass.
    if ((value >= 0 && value < count) || (all >= 0 && value == all)) return true;
    reportRuntime(c.engine, "番号が範囲外");
    return false;
}

StepEnd extraStep(Engine& e) {
    e.game.extraSteps = 1;
    return StepEnd::Normal;
}

int32_t markRead(StepContext& c) {
    Engine& e = c.engine;
    VariableBanks& v = e.vars;
    MessageWindowState& mw = e.message;
    const int32_t base = c.slot.messageBase;
    const int64_t index = int64_t(c.line) + base;
    const int64_t flagCount = int64_t(v.readFlags.size()) * 8;
    const bool indexValid = base >= 0 && index >= 0 && index < flagCount;
    if (base >= 0 && !indexValid) reportRuntime(e, "既読フラグ番号が範囲外");
    // With a negative base no flag is looked up and the text counts as read. A flag number out of
    // range counts as unread.
    bool read = base < 0;
    if (indexValid) read = (v.readFlags[size_t(index >> 3)] >> (index & 7)) & 1;

    const bool heldByCtrl = mw.skipHeldByCtrl != 0;
    int32_t colour = v.s[sysval::TextColours];
    const int32_t skipRule = v.g[setting::SkipRule];
    if (read) {
        if (v.g[setting::ReadColour] != 0) colour = v.s[sysval::ReadTextColour];
        if (skipRule == SkipAsRequested && !heldByCtrl) {
            mw.skip = mw.secondSkip;
            v.s[sysval::SkipMirror] = mw.skip;
        }
    } else if (skipRule < SkipEverything && !heldByCtrl) {
        mw.skip = 0;
        v.s[sysval::SkipMirror] = 0;
    }
    // Set only after the old state was taken above, so the first showing of a text still counts as
    // unread.
    if (indexValid) v.readFlags[size_t(index >> 3)] |= static_cast<uint8_t>(1u << (index & 7));
    const int32_t state = read ? 1 : 0;
    if (state != e.interp.lastReadState && !heldByCtrl) refreshQuickButtons(e);
    e.interp.lastReadState = state;
    return colour;
}

// ---- The step ----

int scriptStep(Engine& e) {
    GameModeState& gm = e.game;
    InterpreterState& in = e.interp;
    // Play stopped (a stray "}", a RETURN without a caller): nothing runs
    // until something else sets the mode.
    if (gm.mode == ModeStopped) return 1;
    if (gm.symbolState != 0 || gm.systemMenuState == 3) return 1;
    if (gm.waitKind != WaitRunning && gm.mode != ModeStaffRoll) return 1;
    const int32_t mediaRule = e.vars.s[sysval::MediaWaitRule];
    if (mediaRule == MediaHoldsScript && gm.mediaState != 0) return 1;
    // Under this rule the states 1 and 2 hold the script, while 3 and above let it run.
    if (mediaRule == MediaHoldsFullScreenEffects && gm.mediaState != 0 && gm.mediaState < 3) return 1;
    if (messageWindowFading(e)) return 1;

    const int slotIndex = in.subScriptActive ? kSubSlot : kMainSlot;
    ScriptSlot& slot = e.scriptSlots[static_cast<size_t>(slotIndex)];
    e.scriptErrors.script = slot.name;
    const size_t length = usableLength(slot);
    const size_t p = static_cast<size_t>(std::max(slot.position, 0));
    // The order of the tests matters: the first makes sure that the length byte at p + 2 can be
    // read before the second uses it.
    if (p + 3 > length || p + 3 + slot.code[p + 2] > length) return ranOffTheCode(e, slotIndex);
    const size_t end = recordEndAt(slot, p);
    slot.line = recordSourceLine(slot, p);
    e.scriptErrors.line = slot.line;
    // A record of length 0 has no kind byte; it counts as kind 0 and runs no handler.
    const int kind = end > p + 3 ? slot.code[p + 3] : 0;

    // An opening record is not skipped here, because the position behind its block is among its
    // operands; blockOpen reads it and uses up the pending skip.
    if (in.skipNext == SkipNextRecord && kind != KindBlockOpen) {
        in.skipNext = SkipNone;
        slot.position = static_cast<int32_t>(end);
        in.workPosition = slot.position;
        mirrorMainSlot(e);
        return 0;
    }

    StepContext c{e, slotIndex, slot};
    c.start = p;
    c.pos = std::min(p + 4, end);
    c.end = end;
    c.line = slot.line;
    StepEnd result = end > p + 3 ? runRecord(c, kind) : StepEnd::Normal;
    if (c.bad) {
        reportRuntime(e, c.badReason ? c.badReason : "コマンドが壊れている");
        result = StepEnd::Zero;
    }
    // A handler that has set the position marks c.jumped, and this default move must not overwrite
    // it. A bad record that did not jump is passed over in the same way, so it is not run again.
    if (!c.jumped) slot.position = static_cast<int32_t>(end);
    in.workPosition = static_cast<int32_t>(c.pos);
    mirrorMainSlot(e);
    switch (result) {
    case StepEnd::EndFrame: return 1;
    case StepEnd::Zero: return 0;
    case StepEnd::Normal: break;
    }
    // Single-stepping ends the frame only after a Normal result; Zero has already returned 0
    // above.
    return e.vars.s[sysval::SingleStep] != 0 ? 1 : 0;
}

int32_t& timedWaitMs(Engine& e) { return e.interp.sleepMs; }

void clearCallStack(Engine& e) {
    e.interp.callDepth = 0;
    for (auto& name : e.interp.callScript) name.clear();
}

bool evalTextCondition(Engine& e, const std::string& text) {
    std::vector<uint8_t> code;
    compileExpression(text, code, e.scriptErrors);
    if (code.size() > kCodeBufferSize) return false;
    ScriptSlot& scratch = e.scriptSlots[kConditionSlot];
    if (scratch.code.size() != kCodeBufferSize) scratch.create();
    std::copy(code.begin(), code.end(), scratch.code.begin());
    scratch.codeLength = static_cast<int32_t>(code.size());
    scratch.recordStarts.clear();
    scratch.position = 0;
    size_t pos = 0;
    // Only the freshly compiled bytes are passed, since the rest of the buffer may still hold the
    // tail of an earlier, longer condition.
    return evaluateCondition(e, std::span<const uint8_t>(scratch.code.data(), code.size()), pos);
}

} // namespace qarn
