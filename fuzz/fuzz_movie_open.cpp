// Fuzzes the movie opener and decoder on bytes in memory: a file FFmpeg
// accepts is decoded to its end (bounded) without reading outside the
// bytes; pictures keep the size the opener checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/movie_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    av_log_set_level(AV_LOG_QUIET);
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto movie = qarn::MoviePlayer::openMemory(bytes, error);
    if (!movie) return 0;
    if (movie->width() <= 0 || movie->height() <= 0 || movie->width() > qarn::kMaxMovieSide ||
        movie->height() > qarn::kMaxMovieSide)
        __builtin_trap();
    std::vector<int16_t> sound;
    for (int64_t ms = 0; ms < 4000 && !movie->finished(); ms += 40) {
        movie->advanceTo(ms);
        if (!movie->frame().empty() &&
            movie->frame().size() != size_t(movie->width()) * size_t(movie->height()))
            __builtin_trap();
        movie->takeAudio(sound);
        if (sound.size() % 2 != 0) __builtin_trap();
    }
    return 0;
}
