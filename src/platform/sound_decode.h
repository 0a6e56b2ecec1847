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

// Ogg Vorbis decoded a piece at a time (music streams): the compressed
// bytes are held, the PCM is made as it is asked for.
class OggStream {
public:
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;
    static std::unique_ptr<OggStream> open(std::string bytes, std::string& error);
    int rate() const;
    int channels() const;
    // Up to `frames` frames from where it stands; 0 at the end (or on a
    // damaged packet, which ends the stream).
    size_t read(int16_t* out, size_t frames);
    // Back to the top; false when that fails.
    bool rewind();

    struct Impl;

private:
    explicit OggStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace qarn
