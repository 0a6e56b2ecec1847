// Fuzzes the sound file decoders (Ogg Vorbis through libvorbisfile from
// memory, RIFF WAVE): damaged files give nullptr, a decoded sound is whole
// frames of 1 or 2 channels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
    return 0;
}
