// Opening an archive file for the inspection subcommands: the family is
// told by the magic bytes (music and movie tables have none and read as
// movie tables).
#pragma once

#include <string>

#include "resources/archive_table.h"

namespace qnd {

// False with a message on standard error when the file cannot be read.
bool openArchive(const std::string& path, qarn::ArchiveTable& table, qarn::ArchiveFamily& family);

} // namespace qnd
