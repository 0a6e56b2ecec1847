// qnd extract ARCHIVE NAME OUT: writes one entry (script entries
// unscrambled, with --script-key KEY for another key).
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/game_folder.h"
#include "platform/text_encoding.h"
#include "qnd/archive_open.h"
#include "qnd/commands.h"
#include "qnd/printable.h"
#include "resources/script_entry.h"
#include "resources/script_scramble.h"

namespace qnd {

// Copies one archive entry to a file of its own. The archive's table is opened first, the name is
// looked up in it, and only that entry's bytes are read, through the offset and size at the same
// index. Entries of a scrambled archive are unscrambled in memory and checked before anything is
// written.
int cmdExtract(const Args& args) {
    std::vector<std::string> pos;
    std::string key(qarn::kDefaultScriptKey);
    for (size_t i = 0; i < args.size(); ++i) {
        // The option may stand before, between or after the three names, and the last key given
        // wins. It needs a value after it.
        if (args[i] == "--script-key" && i + 1 < args.size()) key = args[++i];
        else pos.push_back(args[i]);
    }
    if (pos.size() != 3) {
        std::fprintf(stderr, "usage: qnd extract [--script-key KEY] ARCHIVE NAME OUT\n");
        return 2;
    }
    qarn::ArchiveTable t;
    qarn::ArchiveFamily family;
    if (!openArchive(pos[0], t, family)) return 1;
    auto name = qarn::fromUtf8(pos[1]);
    // The lookup uses the upper-cased Shift-JIS name. A name that has no Shift-JIS form gets -1
    // and so ends in the same "no entry" message as an absent one.
    int i = name ? t.find(qarn::sjisUpper(*name)) : -1;
    if (i < 0) {
        std::fprintf(stderr, "qnd extract: no entry '%s' in %s\n", printable(pos[1]).c_str(),
                     printable(pos[0]).c_str());
        return 1;
    }
    auto data = qarn::readFileAt(t.file, static_cast<uint64_t>(t.offsets[static_cast<size_t>(i)]),
                                 static_cast<size_t>(t.sizes[static_cast<size_t>(i)]));
    if (!data) {
        std::fprintf(stderr, "qnd extract: cannot read %s\n", printable(pos[0]).c_str());
        return 1;
    }
    if (t.scrambled) {
        qarn::unscrambleEntry(*data, key);
        // Unscrambling itself reports no error, so the key is judged by its result; a wrong one
        // stops here, before OUT is written.
        if (!qarn::looksLikeCompiledScript(*data)) {
            std::fprintf(stderr, "qnd extract: %s: wrong script key (the entry does not unscramble to a compiled script)\n",
                         printable(pos[1]).c_str());
            return 1;
        }
    }
    if (!qarn::writeFileAtomically(pos[2], *data)) {
        std::fprintf(stderr, "qnd extract: cannot write %s\n", printable(pos[2]).c_str());
        return 1;
    }
    return 0;
}

} // namespace qnd
