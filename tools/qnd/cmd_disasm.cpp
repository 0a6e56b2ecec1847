// qnd disasm: a compiled script as a readable listing.
#include <cstdio>
#include <string>

#include "qnd/commands.h"
#include "script/compiled_file.h"
#include "script/script_disassembler.h"
#include "script/script_source.h"

namespace qnd {

// Reads a compiled script whole, parses it and prints its listing in one piece on standard output.
// Nothing is listed unless the parse succeeds.
int cmdDisasm(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: qnd disasm FILE.CMP\n");
        return 2;
    }
    auto bytes = qarn::readWholeFile(args[0]);
    if (!bytes) {
        std::fprintf(stderr, "qnd: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // Filled by the parser when it refuses the bytes, so the message can say why and not only that
    // it failed.
    std::string reason;
    auto script = qarn::parseCompiledScript(*bytes, &reason);
    if (!script) {
        std::fprintf(stderr, "qnd: %s is not a compiled script: %s\n", args[0].c_str(), reason.c_str());
        return 1;
    }
    std::fputs(qarn::disassembleScript(*script).c_str(), stdout);
    return 0;
}

} // namespace qnd
