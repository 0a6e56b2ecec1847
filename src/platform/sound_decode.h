// Sound files decoded to PCM for the mixer: Ogg Vorbis (libvorbisfile, read
// from memory) and RIFF WAVE with 16-bit or 8-bit PCM. Outside data: a
// truncated or damaged file gives nullptr and a message, never a crash; a
// file that would decode to more than kMaxDecodedFrames is refused.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/sound_mixer.h"

namespace qarn {

constexpr size_t kMaxDecodedFrames = size_t(48000) * 60 * 20; // 20 minutes at 48 kHz

std::shared_ptr<PcmSound> decodeOgg(std::string_view bytes, std::string& error);
std::shared_ptr<PcmSound> decodeWav(std::string_view bytes, std::string& error);
// By content: "OggS" or "RIFF".
std::shared_ptr<PcmSound> decodeSoundFile(std::string_view bytes, std::string& error);

} // namespace qarn
