/*
 * Counts each report first and only then looks for a handler, so the totals hold even when reports
 * are discarded. The display text is built separately, from the copy a handler receives.
 */
#include "script/script_errors.h"

namespace qarn {

void reportScriptError(ScriptErrorSink& sink, int kind, std::string_view message) {
    ++sink.count;
    // Other kinds raise only the total; index 0 stays unused.
    if (kind >= 1 && kind <= 5) ++sink.countByKind[kind];
    if (!sink.onReport) return;
    ScriptError e;
    e.kind = kind;
    e.script = sink.script;
    e.line = sink.line;
    e.message = std::string(message);
    sink.onReport(e);
}

std::string formatScriptError(const ScriptError& e) {
    std::string out = e.script;
    switch (e.kind) {
    case ErrorRuntime: out += ".S(" + std::to_string(e.line) + "): "; break;
    case ErrorCompile: out += "(" + std::to_string(e.line) + "):(COMPILE) "; break;
    case ErrorDefinition: out += "(" + std::to_string(e.line) + "):(DEFINE) "; break;
    default: out += "(" + std::to_string(e.line) + "): "; break;
    }
    return out + e.message;
}

} // namespace qarn
