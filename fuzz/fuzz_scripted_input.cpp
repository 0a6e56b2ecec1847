// Scripted input files are parsed line by line; any text gives events or a
// line-numbered error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/headless_platform.h"
#include "platform/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    qarn::ScriptedInput in = qarn::parseScriptedInput(text);
    if (!in.error.empty() && (!in.events.empty() || !in.waited.empty())) __builtin_trap();
    qarn::HeadlessPlatform p(60, std::move(in));
    p.start({});
    // The engine waits every third pass: "next" lines get placed.
    p.setWaitProbe([n = 0]() mutable { return ++n % 3 == 0; });
    for (int i = 0; i < 8; ++i) p.pump();
    return 0;
}
