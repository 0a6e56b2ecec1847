// Voices kept in the append archives, copied out to an Ogg file for the
// voice channel.
#pragma once

#include <filesystem>
#include <string_view>

namespace qarn {

struct Engine;

// The voice's file in the private temporary folder (written anew on every
// call), or the empty path when no append archive holds the name as a
// voice; the voice channel then falls back to the voice packs.
std::filesystem::path extractVoice(Engine& e, std::string_view name);

} // namespace qarn
