// Fuzzes the script compiler with arbitrary source text: the result must
// always be well-formed code that reads back, lists and re-assembles.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/compile_warnings.h"
#include "script/compiled_file.h"
#include "script/script_compiler.h"
#include "script/script_disassembler.h"
#include "script/script_errors.h"
#include "script/script_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte drives both settings as two base-3 digits, so every pairing can be reached: 5
    // gives textWaitMode 5 % 3 = 2 and nameBracketMode 5 / 3 = 1.
    qarn::CompilerSettings settings;
    settings.textWaitMode = data[0] % 3;
    settings.nameBracketMode = (data[0] / 3) % 3;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    qarn::ScriptErrorSink sink;
    qarn::ScriptCompiler compiler(sink, settings);
    compiler.setGlobalMacros({{"#G", "@SELECT V1"}, {"#H", "<"}});
    std::vector<std::string> lines = qarn::splitSourceLines(text);
    // Both warning passes must read the lines before compileLines, which takes the vector by move.
    qarn::warnSourceText(text, lines, false, sink);
    qarn::warnGlobalMacroFile(lines, sink);
    qarn::CompiledScript s = compiler.compileLines("FUZZ", std::move(lines));

    if (s.code.empty() || s.code.size() > qarn::kMaxCodeSize || s.code.back() != 0) __builtin_trap();
    // The walk follows the records from offset 0 and must stop exactly on the closing zero byte
    // checked above: code of 10 bytes has to end the walk at 9.
    size_t pos = 0;
    while (auto r = qarn::recordAt(s.code, pos)) pos = r->next();
    if (pos + 1 != s.code.size()) __builtin_trap();
    if (s.labelNames.size() > qarn::kMaxLabels || s.labelNames.size() != s.labelOffsets.size()) __builtin_trap();
    for (uint16_t p : s.labelOffsets)
        if (p >= s.code.size()) __builtin_trap();

    std::vector<uint8_t> bytes = qarn::serializeCompiledScript(s);
    auto back = qarn::parseCompiledScript(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!back || back->code != s.code || back->strings != s.strings) __builtin_trap();
    auto again = qarn::assembleScript(qarn::disassembleScript(s));
    // Comparing serialized bytes rather than single fields makes the listing's round trip cover
    // everything that the file format stores.
    if (!again || qarn::serializeCompiledScript(*again) != bytes) __builtin_trap();
    return 0;
}
