// The system definition files are outside data: any lines read into both
// records without a crash or an overrun.
#include <cstdint>
#include <string>
#include <vector>

#include "screens/system_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    lines.push_back(line);
    qarn::SysMessages messages;
    qarn::readSysMesLines(messages, lines);
    qarn::SystemDefinition definition;
    qarn::readSystemLines(definition, lines);
    return 0;
}
