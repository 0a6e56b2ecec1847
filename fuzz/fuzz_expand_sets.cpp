// Set definition files are outside data: any lines expand without a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "resources/set_expansion.h"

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
    qarn::DefinitionSets sets;
    qarn::expandSets(sets, lines, false);
    qarn::expandSets(sets, lines, true);
    return 0;
}
