// Fuzzes the sound file decoders (Ogg Vorbis through libvorbisfile from
// memory, whole or as the music stream reads it; RIFF WAVE): damaged files
// give nullptr, a decoded sound is whole frames of 1 or 2 channels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    for (auto decode : {&qarn::decodeOgg, &qarn::decodeWav}) {
        auto sound = decode(bytes, error);
        if (!sound) continue;
        if (sound->channels < 1 || sound->channels > 2) __builtin_trap();
        if (sound->samples.size() % static_cast<size_t>(sound->channels) != 0) __builtin_trap();
    }
    // The music stream's decoder, read to its end twice (with a rewind).
    if (auto stream = qarn::OggStream::open(std::string(bytes), error)) {
        std::vector<int16_t> pcm(4096 * 2);
        for (int pass = 0; pass < 2; ++pass) {
            size_t total = 0, got;
            while ((got = stream->read(pcm.data(), 4096)) > 0) {
                if (got > 4096) __builtin_trap();
                total += got;
                if (total > qarn::kMaxDecodedFrames) break;
            }
            if (!stream->rewind()) break;
        }
    }
    return 0;
}
