/*
 * Reads an archive's header and table of contents into an ArchiveTable and works out which family
 * the file belongs to. The file name is tried first through familyByName, and a known name must be
 * backed by its magic. Other names are tried against the magics in turn and end as movie tables
 * when none matches. The family has to be settled before the parse, which depends on it. A failure
 * prints one message and returns false.
 */
#include "qnd/archive_open.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/game_folder.h"
#include "qnd/printable.h"

namespace qnd {
namespace {

namespace fs = std::filesystem;

struct NamedFamily {
    const char* prefix;
    qarn::ArchiveFamily family;
    const char* magic; // for the message
};

// The family that the engine reads a file of this name as; nullopt for a
// name of no family.
const NamedFamily* familyByName(const fs::path& path) {
    // Static because the function returns pointers into this array. Matching is by prefix, so
    // "QN_GRA2.QND" becomes "qn_gra2.qnd" and is read as an image archive.
    static const NamedFamily names[] = {{"qn_apnd", qarn::ArchiveFamily::Append, "QN?2"},
                                        {"qn_scr", qarn::ArchiveFamily::Script, "QNE0"},
                                        {"qn_gra", qarn::ArchiveFamily::Image, "QN?1"},
                                        {"qn_bgm", qarn::ArchiveFamily::Music, ""},
                                        {"qn_anim", qarn::ArchiveFamily::Movie, ""}};
    std::string file = path.filename().string();
    for (char& c : file)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (!file.ends_with(".qnd")) return nullptr;
    for (const auto& n : names)
        if (file.starts_with(n.prefix)) return &n;
    return nullptr;
}

} // namespace

bool openArchive(const std::string& path, qarn::ArchiveTable& table, qarn::ArchiveFamily& family) {
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(path, ec);
    auto header = ec ? std::nullopt : qarn::readFileAt(path, 0, qarn::kArchiveHeaderSize);
    if (!header) {
        std::fprintf(stderr, "qnd: cannot read %s\n", printable(path).c_str());
        return false;
    }
    // The family the name gives; a file of another name by its magic.
    family = qarn::ArchiveFamily::Movie;
    if (const NamedFamily* named = familyByName(path)) {
        family = named->family;
        if (!qarn::archiveMagicMatches(family, *header)) {
            std::fprintf(stderr, "qnd: %s is not an archive of its kind (no %s magic)\n", printable(path).c_str(),
                         named->magic);
            return false;
        }
    } else {
        for (auto f : {qarn::ArchiveFamily::Script, qarn::ArchiveFamily::Append, qarn::ArchiveFamily::Image})
            if (qarn::archiveMagicMatches(f, *header)) {
                family = f;
                break;
            }
    }
    table = qarn::ArchiveTable{};
    table.file = path;
    table.present = true;
    // Set ahead of the parse below, which receives this table.
    table.scrambled = family == qarn::ArchiveFamily::Script;
    // Only the table is read; the entries stay on disk.
    const size_t need = std::min<uint64_t>(qarn::archiveTableBytes(*header), fileSize);
    auto bytes = need > header->size() ? qarn::readFileAt(path, 0, need) : header;
    std::optional<size_t> pastEnd =
        bytes ? qarn::parseTruncatedArchiveTable(*bytes, fileSize, family, table) : std::nullopt;
    // An empty result means a failed read or parse, while a count of 0 is a success. Entries past
    // the end only cause a warning.
    if (!pastEnd) {
        std::fprintf(stderr, "qnd: %s: the table of contents is damaged\n", printable(path).c_str());
        return false;
    }
    if (*pastEnd > 0)
        std::fprintf(stderr, "qnd: %s: %zu entries past the end of the file\n", printable(path).c_str(), *pastEnd);
    return true;
}

} // namespace qnd
