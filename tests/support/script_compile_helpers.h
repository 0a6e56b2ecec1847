// Compiling UTF-8 test sources and taking the records of the result apart.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"
#include "script/compile_warnings.h"
#include "script/compiled_file.h"
#include "script/script_compiler.h"
#include "script/script_errors.h"

namespace qarn::test {

// Unwraps with value(), so a test source must be convertible; there is no fallback text.
inline std::string sjis(const std::string& utf8) { return fromUtf8(utf8).value(); }

struct Compiled {
    CompiledScript script;
    std::vector<std::string> errors;   // messages as UTF-8
    std::vector<std::string> warnings; // kCompileWarning reports, as UTF-8
};

// Converts the lines, compiles them under the script name TEST and sorts each report by kind as it
// arrives. A failed compile still returns, with the messages in errors, so callers check that list
// themselves.
inline Compiled compileUtf8(const std::vector<std::string>& utf8Lines, CompilerSettings settings = {},
                            const std::vector<std::string>& defLines = {}) {
    Compiled out;
    ScriptErrorSink sink;
    // Captures out by reference, which works because sink and compiler are locals that end with
    // this call.
    sink.onReport = [&](const ScriptError& e) {
        (e.kind == kCompileWarning ? out.warnings : out.errors).push_back(toUtf8(e.message));
    };
    ScriptCompiler compiler(sink, settings);
    std::vector<std::string> def;
    for (const auto& l : defLines) def.push_back(sjis(l));
    // Macros are set before compileLines so that the lines can use them; without defLines this is
    // the table read from an empty list.
    compiler.setGlobalMacros(readGlobalMacros(def));
    std::vector<std::string> lines;
    for (const auto& l : utf8Lines) lines.push_back(sjis(l));
    out.script = compiler.compileLines("TEST", lines);
    return out;
}

struct Record {
    int line;
    std::vector<uint8_t> body;
};

// Walks the code record by record; fails the test when the records do not
// end exactly at the end byte.
inline std::vector<Record> records(const CompiledScript& s) {
    std::vector<Record> out;
    size_t pos = 0;
    while (auto r = recordAt(s.code, pos)) {
        out.push_back({r->line, std::vector<uint8_t>(s.code.begin() + long(r->bodyStart),
                                                     s.code.begin() + long(r->next()))});
        pos = r->next();
    }
    // The walk stops on the end byte without stepping over it: code of just that byte gives pos 0
    // and size 1.
    EXPECT_EQ(pos + 1, s.code.size()) << "records do not end at the end byte";
    EXPECT_FALSE(s.code.empty());
    // EXPECT_FALSE does not stop the test, and back() on an empty vector is undefined.
    if (!s.code.empty()) {
        EXPECT_EQ(s.code.back(), 0);
    }
    EXPECT_LE(s.code.size(), kMaxCodeSize);
    return out;
}

// Drops the line numbers for tests that compare bytes alone; the end checks of records() still
// run.
inline std::vector<std::vector<uint8_t>> bodies(const CompiledScript& s) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& r : records(s)) out.push_back(r.body);
    return out;
}

} // namespace qarn::test
