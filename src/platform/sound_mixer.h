// The engine's own mixer: sound handles of decoded PCM, each playing up to
// three overlapping copies, and streaming PCM sources (the music stream and
// movie sound), mixed into 48 kHz stereo signed 16-bit.
//
// Threads: the engine thread calls every operation; the output (the SDL
// callback thread, or the headless renderer on the engine thread) calls
// mix(). One mutex guards the channel parameters; an operation holds it for
// a few field writes, mix() for one output buffer. mix() never allocates,
// reads files or logs: PCM buffers are owned by the handles and freed only
// by the engine thread.
//
// Volume law of handles (0-255): 0 is silent, 255 is unity gain, every step
// between lowers the level by 50/255 dB (so 128 is about -25 dB, 1 about
// -50 dB). Streams take an attenuation in hundredths of a decibel (0 loudest,
// 10000 or more silent). Gains are 16.16 integers and the mix is integer
// arithmetic, clamped to 16 bits, so equal inputs give equal output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qarn {

// Decoded sound: interleaved signed 16-bit frames of 1 or 2 channels.
struct PcmSound {
    int rate = 48000;
    int channels = 2;
    std::vector<int16_t> samples;
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

class SoundMixer {
public:
    static constexpr int kRate = 48000;
    static constexpr int kCopies = 3;     // overlapping plays per handle
    static constexpr int kMaxHandles = 256;
    static constexpr int kMaxStreams = 4;

    SoundMixer();

    // --- handles (-1 = none; operations on a bad handle do nothing) ---
    int create(std::shared_ptr<const PcmSound> sound);
    void remove(int handle);
    // Starts a copy from the top (the oldest copy is replaced when all three
    // play). False for a bad handle.
    bool play(int handle, bool loop);
    void stop(int handle);
    bool playing(int handle) const;
    void setVolume(int handle, int volume);       // 0-255, clamped
    // Playback rate as a factor of the sound's own rate (1.0 = unchanged),
    // or an absolute frequency in Hz with setFrequency.
    void setRate(int handle, double factor);
    void setFrequency(int handle, int hz);
    int handleCount() const;

    // --- streams: a ring of PCM frames that the engine fills ahead of the
    // play position ---
    int createStream(int rate, int channels, size_t frames);
    void removeStream(int stream);
    // Writes frames at a ring offset (wrapping at the end of the ring).
    void writeStream(int stream, size_t offset, const int16_t* samples, size_t frames);
    // Plays from the current position; looped: wraps around the ring,
    // else stops at the end of the ring.
    void playStream(int stream, bool loop);
    void pauseStream(int stream);
    void rewindStream(int stream);
    bool streamPlaying(int stream) const;
    // Frames played since the stream was created or rewound (not wrapped).
    uint64_t streamPlayed(int stream) const;
    void setStreamAttenuation(int stream, int hundredthsDb);

    // Mixes `frames` stereo frames into `out` (interleaved left, right).
    void mix(int16_t* out, size_t frames);

    // The gain of a handle volume and of a stream attenuation, 16.16.
    static int32_t volumeGain(int volume);
    // The attenuation of a handle volume, for a stream played by that law.
    static int volumeAttenuation(int volume);
    static int32_t attenuationGain(int hundredthsDb);

private:
    struct Copy {
        bool active = false;
        bool loop = false;
        uint64_t position = 0; // 32.32 frames
        uint32_t age = 0;
    };
    struct Handle {
        std::shared_ptr<const PcmSound> sound;
        std::array<Copy, kCopies> copies{};
        int32_t gain = 65536;
        uint64_t step = uint64_t(1) << 32; // 32.32 source frames per output frame
        uint32_t nextAge = 0;
    };
    struct Stream {
        bool used = false;
        int rate = kRate, channels = 2;
        std::vector<int16_t> ring;
        size_t frames = 0;
        bool playing = false, loop = false;
        uint64_t position = 0; // 32.32 frames since the start
        uint64_t step = uint64_t(1) << 32;
        int32_t gain = 65536;
    };

    Handle* find(int handle);
    const Handle* find(int handle) const;
    Stream* findStream(int stream);
    const Stream* findStream(int stream) const;
    static uint64_t stepFor(int sourceRate, double factor);

    mutable std::mutex lock_;
    std::vector<Handle> handles_;
    std::array<Stream, kMaxStreams> streams_{};
    std::vector<int32_t> accumulator_;
};

// A RIFF WAVE file of 16-bit PCM frames.
std::string wavFileBytes(const int16_t* samples, size_t frames, int channels, int rate);

} // namespace qarn
