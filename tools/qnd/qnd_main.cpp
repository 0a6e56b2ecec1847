// qnd: builds, packs, compiles and inspects game folders.
#include <cstdio>
#include <cstring>

#include "qnd/commands.h"
#include "qnd/printable.h"

namespace qnd {

// Built on the first call and then shared: the usage text and the dispatch in main both read this
// table, so a new entry shows up in both.
const std::vector<Subcommand>& subcommands() {
    static const std::vector<Subcommand> table = {
        {"new", "DIR", cmdNew},
        {"build", "[--utf8] [--script-key KEY] SRC_DIR GAME_DIR", cmdBuild},
        {"pack", "script|append|image|music|movie OUT.qnd [--script-key KEY] [--kind N] FILES...", cmdPack},
        {"ls", "ARCHIVE", cmdLs},
        {"extract", "[--script-key KEY] ARCHIVE NAME OUT", cmdExtract},
        {"config", "TEXT_FILE OUT | --dump _CONFIG.QND", cmdConfig},
        {"compile", "[--force] [--utf8] [--def FILE] [--text-wait N] [--name-bracket N] FILE.S|FOLDER...", cmdCompile},
        {"disasm", "FILE.CMP", cmdDisasm},
        {"picture", "encode PNG OUT | decode PICTURE OUT.png", cmdPicture},
        {"save", "dump [--thumb WxH] FILE", cmdSave},
        {"wady", "encode WAV OUT [--scale N] [--loop START END] | decode WADY OUT.wav", cmdWady},
    };
    return table;
}

} // namespace qnd

namespace {

void usage(FILE* out) {
    std::fprintf(out, "usage: qnd COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : qnd::subcommands()) std::fprintf(out, "  %s %s\n", c.name, c.usage);
}

} // namespace

int main(int argc, char** argv) {
    // The argc test must come first, since argv[1] is null without a command. Requested help goes
    // to stdout with code 0, a missing command to stderr with code 2.
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("qnd %s\n", QARN_VERSION);
        return 0;
    }
    // Drops the program and command names: qnd wady decode A B passes {decode, A, B}. With no
    // further arguments the list is empty, so each command checks its own count.
    qnd::Args args(argv + 2, argv + argc);
    for (const auto& c : qnd::subcommands())
        if (!std::strcmp(c.name, argv[1])) return c.run(args);
    // Reached only when no table name matched exactly; the typed name is escaped before it goes to
    // the terminal.
    std::fprintf(stderr, "qnd: unknown command '%s'\n", qnd::printable(argv[1]).c_str());
    usage(stderr);
    return 2;
}
