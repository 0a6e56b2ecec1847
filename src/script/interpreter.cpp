#include "script/interpreter.h"

#include "shell/engine.h"

namespace qarn {

int scriptStep(Engine&) { return 1; }

void runSyncEvents(Engine&) {}

int32_t& timedWaitMs(Engine& engine) { return engine.interp.sleepMs; }

void clearCallStack(Engine& engine) { engine.interp.callDepth = 0; }

void jumpToScript(Engine&, const std::string&) {}

} // namespace qarn
