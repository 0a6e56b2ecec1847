/*
 * Mixes decoded sounds and ring-buffered streams into interleaved 16-bit stereo. Control calls
 * look up a slot by number under lock_ and change its gain, step or position; mix() holds the same
 * mutex, so these values cannot change in the middle of an output buffer. In mix() active copies
 * and playing streams go through addSource(), which resamples, scales and adds them to a 32-bit
 * accumulator that is clamped to 16 bits at the end. Positions and steps are 32.32 fixed point,
 * gains 16.16. Slot numbers come from create() and createStream() and are reused after removal.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace qarn {
namespace {

// The constructor sizes accumulator_ for this many stereo frames, so mix() cuts longer requests
// into passes and never has to grow it.
constexpr size_t kChunk = 4096; // frames mixed per pass of the accumulator

int16_t clamp16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Adds `frames` output frames of a source to the accumulator. `position` is
// 32.32 source frames; returns false when a non-looping source ended.
bool addSource(int32_t* acc, size_t frames, const int16_t* data, size_t sourceFrames, int channels,
               uint64_t& position, uint64_t step, int32_t gain, bool loop, size_t wrapFrames) {
    // An empty source reports its end at once, even when looped; this also keeps the modulo below
    // from dividing by zero.
    if (sourceFrames == 0) return false;
    const uint64_t end = uint64_t(sourceFrames) << 32;
    for (size_t f = 0; f < frames; ++f) {
        if (position >= end) {
            if (!loop) return false;
            // The modulo keeps the fraction, so a loop has no jump in timing: with 100 frames,
            // position 100.25 becomes 0.25.
            position %= (uint64_t(wrapFrames) << 32);
        }
        const size_t i = static_cast<size_t>(position >> 32);
        size_t j = i + 1;
        // The last frame blends into frame 0 when looping; otherwise it is its own neighbour, so
        // nothing is read past the end.
        if (j >= sourceFrames) j = loop ? 0 : i;
        // The top 16 bits of the fraction weigh the two neighbours: a = 100, b = 200 and frac =
        // 32768 (one half) give 150.
        const int32_t frac = static_cast<int32_t>((position >> 16) & 0xFFFF);
        for (int c = 0; c < 2; ++c) {
            const int ch = channels == 1 ? 0 : c;
            const int32_t a = data[i * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
            const int32_t b = data[j * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
            const int32_t s = a + static_cast<int32_t>((int64_t(b - a) * frac) >> 16);
            // Sums stay unclamped here. Even 256 handles with 3 copies each and 4 streams, all at
            // full level, reach about 25 million, far inside 32 bits.
            acc[2 * f + static_cast<size_t>(c)] += static_cast<int32_t>((int64_t(s) * gain) >> 16);
        }
        position += step;
    }
    return true;
}

} // namespace

SoundMixer::SoundMixer() : handles_(kMaxHandles), accumulator_(2 * kChunk) {}

// Volume 128 gives 127 * 5000 / 255 = 2490, and volume 1 gives 4980. Volume 0 leaves this line and
// takes the value that attenuationGain() turns into zero.
int SoundMixer::volumeAttenuation(int volume) {
    volume = std::clamp(volume, 0, 255);
    return volume == 0 ? 10000 : (255 - volume) * 5000 / 255;
}

int32_t SoundMixer::volumeGain(int volume) { return attenuationGain(volumeAttenuation(volume)); }

int32_t SoundMixer::attenuationGain(int hundredthsDb) {
    if (hundredthsDb >= 10000) return 0;
    if (hundredthsDb <= 0) return 65536;
    // 2000 hundredths are 20 dB, a tenth of the amplitude: 65536 * 10^-1 rounds to 6554.
    const auto gain = static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, -hundredthsDb / 2000.0)));
    return gain <= 1 ? 0 : gain; // below one part in 65536: silent
}

// Source frames to advance per output frame, in 32.32: a 24000 Hz sound at factor 1.0 steps by
// 0.5, stored as 2147483648. The lower clamp keeps the step above zero, which mix() needs because
// it divides by it.
uint64_t SoundMixer::stepFor(int sourceRate, double factor) {
    // Written as a negation so that NaN also falls back to 1.0.
    if (!(factor > 0.0) || sourceRate <= 0) factor = 1.0;
    const double step = double(sourceRate) * factor / kRate;
    return static_cast<uint64_t>(std::clamp(step, 1.0 / 1024, 64.0) * 4294967296.0);
}

// A slot is in use exactly while it holds a sound. Callers must hold lock_ and must not keep the
// pointer after releasing it.
SoundMixer::Handle* SoundMixer::find(int handle) {
    if (handle < 0 || handle >= kMaxHandles) return nullptr;
    Handle& h = handles_[static_cast<size_t>(handle)];
    return h.sound ? &h : nullptr;
}

const SoundMixer::Handle* SoundMixer::find(int handle) const {
    return const_cast<SoundMixer*>(this)->find(handle);
}

int SoundMixer::create(std::shared_ptr<const PcmSound> sound) {
    // A sound without samples is accepted; a copy of it ends in the first mix() pass.
    if (!sound || (sound->channels != 1 && sound->channels != 2) || sound->rate <= 0) return -1;
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < handles_.size(); ++i) {
        if (handles_[i].sound) continue;
        Handle& h = handles_[i];
        h = Handle{};
        // The rate has to be read before the next line moves the pointer away.
        h.step = stepFor(sound->rate, 1.0);
        h.sound = std::move(sound);
        return static_cast<int>(i);
    }
    return -1;
}

void SoundMixer::remove(int handle) {
    std::shared_ptr<const PcmSound> freed; // released after the lock
    std::lock_guard guard(lock_);
    if (Handle* h = find(handle)) {
        freed = std::move(h->sound);
        *h = Handle{};
    }
}

bool SoundMixer::play(int handle, bool loop) {
    std::lock_guard guard(lock_);
    Handle* h = find(handle);
    if (!h) return false;
    // A free copy is taken first. When all are active, the lowest age loses: with ages 4, 5 and 6,
    // the copy with 4 restarts and gets age 7.
    Copy* target = nullptr;
    for (Copy& c : h->copies)
        if (!c.active) {
            target = &c;
            break;
        }
    if (!target) {
        target = &h->copies[0];
        for (Copy& c : h->copies)
            if (c.age < target->age) target = &c;
    }
    *target = Copy{true, loop, 0, h->nextAge++};
    return true;
}

void SoundMixer::stop(int handle) {
    std::lock_guard guard(lock_);
    // Positions are not kept for resuming, since play() starts its copy at zero again.
    if (Handle* h = find(handle))
        for (Copy& c : h->copies) c.active = false;
}

bool SoundMixer::playing(int handle) const {
    std::lock_guard guard(lock_);
    const Handle* h = find(handle);
    if (!h) return false;
    return std::any_of(h->copies.begin(), h->copies.end(), [](const Copy& c) { return c.active; });
}

void SoundMixer::setVolume(int handle, int volume) {
    // Worked out before locking, so mix() does not wait for the power function.
    const int32_t gain = volumeGain(volume);
    std::lock_guard guard(lock_);
    if (Handle* h = find(handle)) h->gain = gain;
}

void SoundMixer::setRate(int handle, double factor) {
    std::lock_guard guard(lock_);
    // The factor applies to the sound's own rate, not to the current step, so repeated calls do
    // not build up. All copies of the handle share the step, including those already playing.
    if (Handle* h = find(handle)) h->step = stepFor(h->sound->rate, factor);
}

void SoundMixer::setFrequency(int handle, int hz) {
    std::lock_guard guard(lock_);
    // Zero or a negative frequency restores the sound's own rate.
    if (Handle* h = find(handle)) h->step = stepFor(hz > 0 ? hz : h->sound->rate, 1.0);
}

int SoundMixer::handleCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(), [](const Handle& h) { return h.sound != nullptr; }));
}

SoundMixer::Stream* SoundMixer::findStream(int stream) {
    if (stream < 0 || stream >= kMaxStreams) return nullptr;
    Stream& s = streams_[static_cast<size_t>(stream)];
    return s.used ? &s : nullptr;
}

const SoundMixer::Stream* SoundMixer::findStream(int stream) const {
    return const_cast<SoundMixer*>(this)->findStream(stream);
}

int SoundMixer::createStream(int rate, int channels, size_t frames) {
    // The frame limit of 2^26 leaves ample room when the ring length is shifted left by 32 bits in
    // mix().
    if ((channels != 1 && channels != 2) || rate <= 0 || frames == 0 || frames > size_t(1) << 26) return -1;
    // Allocated and zeroed before the lock is taken, so mix() is not held up; frames not yet
    // written play as silence.
    std::vector<int16_t> ring(frames * static_cast<size_t>(channels), 0);
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < streams_.size(); ++i) {
        Stream& s = streams_[i];
        if (s.used) continue;
        s = Stream{};
        s.used = true;
        s.rate = rate;
        s.channels = channels;
        s.ring.swap(ring);
        s.frames = frames;
        s.step = stepFor(rate, 1.0);
        return static_cast<int>(i);
    }
    return -1;
}

void SoundMixer::removeStream(int stream) {
    // Declared before the guard and so destroyed after it: the ring's memory is released once the
    // mutex is free.
    std::vector<int16_t> freed;
    std::lock_guard guard(lock_);
    if (Stream* s = findStream(stream)) {
        freed.swap(s->ring);
        *s = Stream{};
    }
}

// The play position is not consulted, so the caller must keep its writes clear of the part being
// heard. The offset may exceed the ring length, and input beyond one full ring is dropped.
void SoundMixer::writeStream(int stream, size_t offset, const int16_t* samples, size_t frames) {
    std::lock_guard guard(lock_);
    Stream* s = findStream(stream);
    if (!s) return;
    const size_t ch = static_cast<size_t>(s->channels);
    frames = std::min(frames, s->frames);
    for (size_t f = 0; f < frames;) {
        // In a ring of 1000 frames, 300 frames at offset 900 are copied as 100 at 900 and then 200
        // at 0.
        const size_t at = (offset + f) % s->frames;
        const size_t run = std::min(frames - f, s->frames - at);
        std::copy_n(samples + f * ch, run * ch, s->ring.begin() + static_cast<std::ptrdiff_t>(at * ch));
        f += run;
    }
}

void SoundMixer::playStream(int stream, bool loop) {
    std::lock_guard guard(lock_);
    if (Stream* s = findStream(stream)) {
        // The position is left alone, so this resumes after a pause. A stream that ran to its end
        // without looping needs rewindStream() first, or mix() stops it again.
        s->playing = true;
        s->loop = loop;
    }
}

void SoundMixer::pauseStream(int stream) {
    std::lock_guard guard(lock_);
    if (Stream* s = findStream(stream)) s->playing = false;
}

void SoundMixer::rewindStream(int stream) {
    std::lock_guard guard(lock_);
    if (Stream* s = findStream(stream)) s->position = 0;
}

bool SoundMixer::streamPlaying(int stream) const {
    std::lock_guard guard(lock_);
    const Stream* s = findStream(stream);
    return s && s->playing;
}

uint64_t SoundMixer::streamPlayed(int stream) const {
    std::lock_guard guard(lock_);
    const Stream* s = findStream(stream);
    // Counted in frames at the stream's own rate, not in output frames.
    return s ? s->position >> 32 : 0;
}

void SoundMixer::setStreamAttenuation(int stream, int hundredthsDb) {
    const int32_t gain = attenuationGain(hundredthsDb);
    std::lock_guard guard(lock_);
    if (Stream* s = findStream(stream)) s->gain = gain;
}

void SoundMixer::mix(int16_t* out, size_t frames) {
    std::lock_guard guard(lock_);
    while (frames > 0) {
        const size_t n = std::min(frames, kChunk);
        int32_t* acc = accumulator_.data();
        std::fill_n(acc, 2 * n, 0);
        for (Handle& h : handles_) {
            if (!h.sound) continue;
            const PcmSound& snd = *h.sound;
            for (Copy& c : h.copies) {
                if (!c.active) continue;
                // addSource() advances c.position in place. When a copy ends partway through a
                // pass, the frames already added stay and the rest gets nothing from it.
                if (!addSource(acc, n, snd.samples.data(), snd.frames(), snd.channels, c.position, h.step,
                               h.gain, c.loop, snd.frames()))
                    c.active = false;
            }
        }
        for (Stream& s : streams_) {
            if (!s.used || !s.playing) continue;
            // The ring is read at the position modulo its length; a stream
            // that does not loop ends after one pass of the ring.
            const uint64_t ringEnd = uint64_t(s.frames) << 32;
            uint64_t played = s.position;
            if (!s.loop) {
                if (played >= ringEnd) {
                    s.playing = false;
                    continue;
                }
                // Output frames left before the end, rounded up: 10 source frames at a step of
                // 0.75 give 14. Because the count stops there, addSource() cannot run past the
                // ring and its result is not needed.
                const uint64_t left = (ringEnd - played + s.step - 1) / s.step;
                const size_t count = static_cast<size_t>(std::min<uint64_t>(left, n));
                addSource(acc, count, s.ring.data(), s.frames, s.channels, played, s.step, s.gain, false, s.frames);
            } else {
                // Only this temporary position is wrapped. s.position keeps growing across laps,
                // which is what streamPlayed() reports.
                uint64_t ringPos = played % ringEnd;
                addSource(acc, n, s.ring.data(), s.frames, s.channels, ringPos, s.step, s.gain, true, s.frames);
                played += uint64_t(n) * s.step;
            }
            s.position = played;
            if (!s.loop && played >= ringEnd) s.playing = false;
        }
        // Clamping after the whole sum lets sources cancel: 30000 + 10000 - 15000 comes out as
        // 25000, not 17767.
        for (size_t i = 0; i < 2 * n; ++i) out[i] = clamp16(acc[i]);
        out += 2 * n;
        frames -= n;
    }
}

// Builds a 44-byte header followed by the samples. Two stereo frames make 8 data bytes, a RIFF
// size of 44 and a string of 52 bytes.
std::string wavFileBytes(const int16_t* samples, size_t frames, int channels, int rate) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * static_cast<size_t>(channels) * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    // Shifting out the low byte first gives little-endian fields whatever the byte order of the
    // host.
    auto u32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&b](uint32_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    b += "RIFF";
    u32(36 + dataBytes);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint32_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint32_t>(channels * 2));
    u16(16);
    b += "data";
    u32(dataBytes);
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) u16(static_cast<uint16_t>(samples[i]));
    return b;
}

} // namespace qarn
