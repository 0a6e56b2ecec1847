// Inside the interpreter: the record being run, read through bounded
// operand readers, and what the command handlers (command_handlers.h) share.
// Every read stays inside the record's body; a read past it, or a string
// index past the table, marks the record bad and the step reports it and
// goes on with the next record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "script/interpreter.h"
#include "script/script_slot.h"

namespace qarn {

// The source line stored at the head of the record starting at p (the
// caller has checked that p is a record start inside the code).
inline int32_t recordSourceLine(const ScriptSlot& slot, size_t p) {
    return static_cast<int16_t>(static_cast<uint16_t>(slot.code[p] | (slot.code[p + 1] << 8)));
}

// How a step ends: Normal returns S10 != 0 (one record per frame while S10
// is set), EndFrame returns 1, Zero returns 0.
enum class StepEnd { Normal, EndFrame, Zero };

struct StepContext {
    Engine& engine;
    int slotIndex;
    ScriptSlot& slot;
    size_t start = 0;  // the record's line field
    size_t pos = 0;    // work position inside the body
    size_t end = 0;    // the next record
    int32_t line = 0;
    bool bad = false;
    const char* badReason = nullptr; // UTF-8
    bool jumped = false;             // the handler set the slot's position itself

    bool ok() const { return !bad; }
    void fail(const char* reasonUtf8) {
        if (!bad) badReason = reasonUtf8;
        bad = true;
    }
    uint8_t u8();
    int32_t s16();
    int32_t u16();
    int32_t s32();
    // A string operand: index 0xFFFF is the empty text; an index past the
    // table marks the record bad and gives the empty text.
    std::string text();
    // The expression at the work position, within the record.
    bool condition();
    void statement();
};

// Reports a run-time script error (kind 1): a UTF-8 message with an
// optional Shift-JIS tail.
void reportRuntime(Engine& engine, const char* messageUtf8, std::string_view tailSjis = {});

// Record starts of a slot's code (built when missing).
const std::vector<uint8_t>& recordStartsOf(ScriptSlot& slot);
bool isRecordStart(ScriptSlot& slot, int32_t position);
// Position after the record starting at `position` (which must be a record start).
size_t recordEndAt(const ScriptSlot& slot, size_t position);
// Moves the step's slot to `position` when it is a record start; otherwise
// reports and leaves it (the step goes on after the record).
bool jumpWithin(StepContext& c, int32_t position);

// Read marking of a message or speaker line: sets the read flag and returns
// the text colour.
int32_t markRead(StepContext& c);

// Sizes of the tables that command operands index.
inline constexpr int kSpriteSlots = 40;
inline constexpr int kGroupSlots = 5;
inline constexpr int kObjects = 32;

// The message window skips (skip mode).
bool skipping(const Engine& engine);
// Skip mode off, with its mirror S8.
void skipModeOff(Engine& engine);
// A slot or object number inside its table (or the "all" value `all` when
// that is not -1); otherwise reports "番号が範囲外".
bool inRange(StepContext& c, int value, int count, int all = -1);
// The drive runs another step without looking at the clock.
StepEnd extraStep(Engine& engine);
// One more block level; false (play stops) past the tables.
bool enterBlock(Engine& engine);

} // namespace qarn
