// The script interpreter's entry points used by the frame loop.
#pragma once

#include <cstdint>
#include <string>

namespace qarn {

struct Engine;

struct InterpreterState {
    std::string scriptName;  // the script in slot 0 (Shift-JIS)
    int32_t line = 0;        // source line of the record being run
    int32_t position = 0;    // code position in slot 0
    int32_t sleepMs = 0;     // the script's timed wait in milliseconds
    int32_t callDepth = 0;   // frames on the call stack
};

// Runs one record of slot 0. 0 = a command ran (continue if the frame budget
// allows), 1 = stop stepping this frame, other values = continue at once.
int scriptStep(Engine& engine);
// Advances the timed events of SYNC.
void runSyncEvents(Engine& engine);
// The timed wait that the frame step counts down.
int32_t& timedWaitMs(Engine& engine);
// Empties the call stack.
void clearCallStack(Engine& engine);
// Jumps to a script by name without a call frame.
void jumpToScript(Engine& engine, const std::string& nameSjis);

} // namespace qarn
