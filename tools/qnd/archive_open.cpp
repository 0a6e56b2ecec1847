#include "qnd/archive_open.h"

#include <cstdio>
#include <filesystem>

#include "platform/game_folder.h"

namespace qnd {

bool openArchive(const std::string& path, qarn::ArchiveTable& table, qarn::ArchiveFamily& family) {
    auto bytes = qarn::readWholeFile(path);
    if (!bytes) {
        std::fprintf(stderr, "qnd: cannot read %s\n", path.c_str());
        return false;
    }
    family = qarn::ArchiveFamily::Movie;
    for (auto f : {qarn::ArchiveFamily::Script, qarn::ArchiveFamily::Append, qarn::ArchiveFamily::Image})
        if (qarn::archiveMagicMatches(f, *bytes)) {
            family = f;
            break;
        }
    table = qarn::ArchiveTable{};
    table.file = path;
    table.present = true;
    table.scrambled = family == qarn::ArchiveFamily::Script;
    if (!qarn::parseArchiveTable(*bytes, bytes->size(), family, table)) {
        std::fprintf(stderr, "qnd: %s: the table of contents is damaged\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace qnd
