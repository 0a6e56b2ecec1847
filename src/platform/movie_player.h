// Movie playback with FFmpeg: a movie file (or bytes in memory) is demuxed
// and decoded in order; the video frame due at a given movie time is
// converted to BGRA (libswscale), the sound is resampled to the mixer's
// 48 kHz stereo 16-bit (libswresample) and handed out in the order decoded.
//
// Outside data: a file that FFmpeg cannot open, without a video stream, or
// with a picture larger than kMaxMovieSide is refused with a message;
// damaged packets end the movie where they stand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qarn {

constexpr int kMaxMovieSide = 4096;

class MoviePlayer {
public:
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    static std::unique_ptr<MoviePlayer> openFile(const std::string& path, std::string& error);
    // The bytes must outlive the player.
    static std::unique_ptr<MoviePlayer> openMemory(std::string_view bytes, std::string& error);

    int width() const;
    int height() const;
    bool hasAudio() const;
    // Decodes up to the frame due at `ms` of movie time. True when the
    // shown frame changed.
    bool advanceTo(int64_t ms);
    // The frame shown (width x height BGRA, opaque); empty before the first.
    const std::vector<uint32_t>& frame() const;
    // True once every frame was shown and the file is exhausted.
    bool finished() const;
    // Moves the sound decoded so far (interleaved stereo frames) to `out`.
    void takeAudio(std::vector<int16_t>& out);

    struct Impl;

private:
    explicit MoviePlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace qarn
