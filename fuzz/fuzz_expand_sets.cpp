// Set definition files are outside data: any lines expand without a crash.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "resources/set_expansion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = fuzzInputLines(data, size);
    qarn::DefinitionSets sets;
    qarn::expandSets(sets, lines, false);
    qarn::expandSets(sets, lines, true);
    return 0;
}
