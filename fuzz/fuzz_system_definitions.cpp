// The system definition files are outside data: any lines read into both
// records without a crash or an overrun.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "screens/system_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = qarn::fuzz::splitLines(data, size);
    qarn::SysMessages messages;
    qarn::readSysMesLines(messages, lines);
    qarn::SystemDefinition definition;
    qarn::readSystemLines(definition, lines);
    return 0;
}
