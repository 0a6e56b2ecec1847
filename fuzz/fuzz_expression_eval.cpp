// Fuzzes the expression evaluator with arbitrary bytecode (as a condition
// and as a statement) and the expression compiler with arbitrary text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/headless_platform.h"
#include "script/expression_compiler.h"
#include "script/expression_eval.h"
#include "engine.h"

// The same bytes are run as bytecode, then compiled as text, and the result goes back to the
// evaluator. The engine is static, so whatever a statement changes in it carries over to later
// inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qarn::HeadlessPlatform platform;
    static auto engine = std::make_unique<qarn::Engine>(platform);
    std::span<const uint8_t> code(data, size);

    size_t pos = 0;
    qarn::evaluateCondition(*engine, code, pos);
    if (pos > size) __builtin_trap();
    pos = 0;
    qarn::executeStatement(*engine, code, pos);
    if (pos > size) __builtin_trap();

    std::vector<uint8_t> compiled;
    size_t used = qarn::compileExpression(std::string_view(reinterpret_cast<const char*>(data), size), compiled,
                                          engine->scriptErrors);
    // The compiler may stop before the end of the text, but its output must still close with 255.
    if (used > size || compiled.empty() || compiled.back() != 255) __builtin_trap();
    pos = 0;
    qarn::evaluateCondition(*engine, compiled, pos);
    // Stricter than the bounds above: compiled code must be consumed whole, its closing 255
    // included.
    if (pos != compiled.size()) __builtin_trap();
    return 0;
}
