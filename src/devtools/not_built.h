// Hooks of subsystems that are not built yet. Each such hook does nothing
// (or returns the value that says nothing happened) and is marked with
// QARN_NOT_BUILT, which names the hook once per run on standard error when
// the run asks for it: the environment variable QARN_LOG_NOT_BUILT set to
// anything but "" or "0" turns the report on, "" or "0" turns it off, and
// without it a debug build reports and a release build does not. The names
// already reported live in the engine, so two engines report separately.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace qarn {

struct Engine;

struct NotBuiltLog {
    bool on = false;
    std::set<std::string, std::less<>> reported;
};

// Whether this run reports the hooks (the environment variable, else the build).
bool notBuiltLogWanted();
// Reports the hook's name on standard error the first time it is reached
// in a run that asked for it.
void noteNotBuilt(Engine& engine, std::string_view name);

} // namespace qarn

#define QARN_NOT_BUILT(engine, name) ::qarn::noteNotBuilt((engine), (name))
