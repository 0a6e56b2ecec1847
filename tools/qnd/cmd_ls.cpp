// qnd ls ARCHIVE: one line per entry: name, size, offset, kind, base.
#include <cstdio>

#include "qnd/archive_open.h"
#include "qnd/commands.h"
#include "qnd/printable.h"

namespace qnd {

// Opens an archive's table and prints a heading and one row per entry, in table order, without
// reading the entries' contents.
int cmdLs(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: qnd ls ARCHIVE\n");
        return 2;
    }
    qarn::ArchiveTable t;
    qarn::ArchiveFamily family;
    if (!openArchive(args[0], t, family)) return 1;
    std::printf("%-24s %10s %10s %4s %8s\n", "name", "size", "offset", "kind", "base");
    for (size_t i = 0; i < t.size(); ++i) {
        // The kind and base lists can be shorter than the entry table, or empty, so each index is
        // checked against its own list and a missing value shows as "-".
        std::string kind = i < t.kinds.size() ? std::to_string(t.kinds[i]) : "-";
        std::string base = i < t.messageBases.size() ? std::to_string(t.messageBases[i]) : "-";
        std::printf("%-24s %10d %10d %4s %8s\n", printableSjis(t.names[i]).c_str(), t.sizes[i],
                    t.offsets[i], kind.c_str(), base.c_str());
    }
    return 0;
}

} // namespace qnd
