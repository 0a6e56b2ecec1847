// Warnings of the script compiler: source text that compiles, but most
// likely not to what its writer meant. They never change the compiled
// output. They are reported to the error sink with the kind
// kCompileWarning ("%s(%d):(WARNING) %s"), which the per-kind counts of
// the sink leave out, so a front end can tell them from errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qarn {

struct ScriptErrorSink;

constexpr int kCompileWarning = 6;

// The report in its display format (Shift-JIS, no newline).
std::string formatCompileWarning(std::string_view script, int line, std::string_view message);

// Length of the valid UTF-8 sequence at text[i] (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
size_t utf8SequenceLength(std::string_view text, size_t i);

// A source file whose bytes are UTF-8: a byte-order mark, or at least one
// multi-byte character and valid UTF-8 throughout.
bool looksLikeUtf8(std::string_view fileBytes);

// Checks of a whole source before it is compiled (the sink's script names
// it): a UTF-8 file read as Shift-JIS (when `utf8` is false), else every
// line with a byte that is not valid Shift-JIS (CP932).
void warnSourceText(std::string_view fileBytes, const std::vector<std::string>& lines, bool utf8,
                    ScriptErrorSink& sink);

// The definition source "_DEF": its first line is never read, so a macro
// there is not defined.
void warnGlobalMacroFile(const std::vector<std::string>& defLines, ScriptErrorSink& sink);

// One script line as the compiler sees it (macros applied), at the sink's
// line: text after a ")" that ends an expression (it is not compiled), and
// an assignment of a constant the variable cannot hold.
void warnScriptLine(std::string_view line, ScriptErrorSink& sink);

} // namespace qarn
