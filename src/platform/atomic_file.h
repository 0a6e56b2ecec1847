// Crash-safe file replacement: the new contents go to a temporary file in the
// same folder, are flushed to the disk and renamed over the old file, so a
// crash leaves either the old or the new file, never a mix.
#pragma once

#include <string>
#include <string_view>

namespace qarn {

// Returns false (and leaves the old file untouched) when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace qarn
