// Copies of archive entries in the private temporary folder (movies and
// voices the platform opens by path). A copy is written under a temporary
// name (created exclusively, never through a link), flushed and renamed
// into place, so a file of the final name is always complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qarn {

struct Engine;

constexpr size_t kMediaCopyPiece = 16777216; // 16 MiB

// The private temporary folder, made when it does not exist yet.
std::optional<std::filesystem::path> mediaFolder(Engine& e);

// Copies `size` bytes at `offset` of `source` to `target`, replacing it.
bool copyEntryToFile(const std::filesystem::path& source, int64_t offset, int64_t size,
                     const std::filesystem::path& target);

// Whether `path` is a regular file (not a link) of exactly `size` bytes.
bool completeCopyExists(const std::filesystem::path& path, int64_t size);

} // namespace qarn
