// Fuzzes the interpreter: arbitrary code in the main slot (with a small
// string table and labels at arbitrary positions), run step by step with
// every wait released, as the frame drive would run it for many frames.
// Layer commands run with their real effects on a small screen, and each
// frame the commands end is composed.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_engine.h"
#include "presentation/composition.h"
#include "script/interpreter.h"
#include "script/setting_values.h"
#include "script/system_values.h"
#include "engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qarn::Engine& e = qarn::fuzz::sharedEngine(64, 48);
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    data += 1;
    size -= 1;

    e.options.headless = true; // WEB must never launch anything here
    e.game = {};
    e.game.mode = qarn::ModePlay;
    e.interp = {};
    e.choice = {};
    e.vars = {};
    e.vars.s[qarn::sysval::SingleStep] = flags & 1;
    e.vars.s[qarn::sysval::MediaWaitRule] = (flags >> 1) & 1;
    e.vars.g[qarn::setting::SkipRule] = (flags >> 2) & 3;
    e.message = {};
    e.message.skip = (flags >> 4) & 1;
    for (int i = 0; i < 2; ++i) {
        qarn::ScriptSlot& slot = e.scriptSlots[static_cast<size_t>(i)];
        if (slot.code.size() != qarn::kCodeBufferSize) slot.create();
        const size_t length = std::min(size, qarn::kCodeBufferSize);
        std::fill(slot.code.begin(), slot.code.end(), 0);
        std::copy(data, data + length, slot.code.begin());
        slot.codeLength = static_cast<int32_t>(length);
        slot.recordStarts.clear();
        // Names of pictures (none exist), colours, sets and kept slots.
        slot.strings = {"A", "CANCEL", "", "https://example.com/", "SF80", "#SET", "-", "S00F8", "A@B", "OFF"};
        slot.labelNames = {"A", "B"};
        slot.labelOffsets[0] = static_cast<uint16_t>(data[0] | (size > 1 ? data[1] << 8 : 0));
        slot.labelOffsets[1] = static_cast<uint16_t>(size / 2);
        slot.position = 0;
        slot.name = i == 0 ? "FUZZ" : "SUB";
        slot.messageBase = (flags & 0x80) ? -1 : 524000;
    }

    e.sets.backgroundSets = {"#SET", "A", "A,1,2", "SF80"};
    e.sets.spriteSets = {"#SET", "A,3", "A,1,1", "#A", "A"};

    for (int step = 0; step < 3000; ++step) {
        const int r = qarn::scriptStep(e);
        if (e.game.mode != qarn::ModePlay && e.game.mode != qarn::ModeStaffRoll) break;
        if (e.interp.blockDepth < 0 || e.interp.blockDepth > qarn::kMaxBlockDepth) __builtin_trap();
        if (e.interp.callDepth < 0 || e.interp.callDepth > qarn::kCallLevels) __builtin_trap();
        if (e.interp.syncEvents.size() > static_cast<size_t>(qarn::kMaxSyncEvents)) __builtin_trap();
        // Release every wait, as clicks and timers would.
        e.game.waitKind = qarn::WaitRunning;
        e.game.mediaState = 0;
        e.game.yieldNow = 0;
        e.interp.sleepMs = 0;
        if (r == 1) {
            qarn::runSyncEvents(e);
            e.shell.frameStartMs += 16;
            qarn::composeFrame(e);
        }
    }
    return 0;
}

// Fontconfig keeps its caches for the life of the process; the commands that
// look up installed faces reach it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
