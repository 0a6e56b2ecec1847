// qnd config TEXT_FILE OUT       the configuration file from its text form
// qnd config --dump _CONFIG.QND  the text form on standard output
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "qnd/commands.h"
#include "resources/game_config_text.h"

namespace qnd {

// Converts a configuration file both ways: text to the binary form, or with --dump the binary form
// to text on standard output. Both ways read the whole input into memory and convert it in one
// call. The exit status is 2 for wrong arguments and 1 for a failed read, conversion or write.
int cmdConfig(const Args& args) {
    if (args.size() == 2 && args[0] == "--dump") {
        auto bytes = qarn::readWholeFile(args[1]);
        if (!bytes) {
            std::fprintf(stderr, "qnd config: cannot read %s\n", args[1].c_str());
            return 1;
        }
        // A wrong size is only reported: the dump goes on with the bytes there are, and the status
        // stays 0.
        if (bytes->size() != 4096)
            std::fprintf(stderr, "qnd config: %s is %zu bytes long, not 4096\n", args[1].c_str(), bytes->size());
        std::string text = qarn::configToText(*bytes);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qnd config TEXT_FILE OUT | qnd config --dump _CONFIG.QND\n");
        return 2;
    }
    auto text = qarn::readWholeFile(args[0]);
    if (!text) {
        std::fprintf(stderr, "qnd config: cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::string error;
    auto bytes = qarn::configFromText(*text, error);
    // The output is first touched after the whole text has parsed, so a faulty text leaves an
    // existing OUT as it was.
    if (!bytes) {
        std::fprintf(stderr, "qnd config: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    if (!qarn::writeFileAtomically(args[1], *bytes)) {
        std::fprintf(stderr, "qnd config: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}

} // namespace qnd
