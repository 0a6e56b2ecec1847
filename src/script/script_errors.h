// The one error sink of the script subsystem. Compiler, interpreter and the
// definition readers report here; by default every report is counted and
// then discarded, and the callers carry on. A development front end (qnd, a
// debug build of the engine) installs a handler to show them.
//
// The sink is an object passed explicitly (the compiler is a library shared
// by qnd and the engine), or held by the engine as Engine::scriptErrors.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qarn {

enum ScriptErrorKind : int {
    ErrorRuntime = 1,    // "%s.S(%d): %s"
    ErrorCompile = 2,    // "%s(%d):(COMPILE) %s"
    ErrorDefinition = 3, // "%s(%d):(DEFINE) %s"
    NoticeRuntime = 4,   // "%s(%d): %s"
    NoticeOther = 5,     // "%s(%d): %s"
};

struct ScriptError {
    int kind = ErrorRuntime;
    std::string script;  // Shift-JIS
    int line = 0;
    std::string message; // Shift-JIS
};

struct ScriptErrorSink {
    // Context of the reports: the script being compiled or run and the
    // current source line. The caller keeps these up to date.
    std::string script;
    int line = 0;
    // Optional display of each report; empty: reports are discarded.
    std::function<void(const ScriptError&)> onReport;
    // Number of reports so far, in all and per kind (index 1-5).
    int count = 0;
    int countByKind[6] = {};
};

void reportScriptError(ScriptErrorSink& sink, int kind, std::string_view message);

// The report in the display format of its kind (Shift-JIS, no newline).
std::string formatScriptError(const ScriptError& error);

} // namespace qarn
