/*
 * Turns Ogg Vorbis and RIFF WAVE data held in memory into interleaved 16-bit samples. A whole
 * sound is decoded in one go into a PcmSound, with the format picked by its first four bytes,
 * while OggStream keeps the compressed bytes and decodes them piece by piece as its caller asks.
 * Both Ogg paths let vorbisfile read through callbacks over a MemoryReader, which must stay alive
 * and in place as long as the decoder is open. Failures give a null pointer and a reason in the
 * error text.
 */
#include "platform/sound_decode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace qarn {
namespace {

struct MemoryReader {
    std::string_view bytes;
    size_t at = 0;
};

// Hands out whole items only, like fread: with 10 bytes left, size 4 and count 5 it copies 2 items
// and moves on by 8. The zero check guards the division.
size_t readCallback(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const size_t want = std::min(count, (r->bytes.size() - r->at) / size);
    std::memcpy(out, r->bytes.data() + r->at, want * size);
    r->at += want * size;
    return want;
}

// The position just past the last byte is allowed, as vorbisfile seeks to the end to find the
// length. A target outside the data fails and leaves the position alone.
int seekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(r->at) : ogg_int64_t(r->bytes.size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
    r->at = static_cast<size_t>(to);
    return 0;
}

long tellCallback(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->at); }

// The caller must make sure four bytes exist at this position. Going through uint8_t stops bytes
// from 0x80 up from being sign-extended over the others.
uint32_t le32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(std::string_view b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

} // namespace

std::shared_ptr<PcmSound> decodeOgg(std::string_view bytes, std::string& error) {
    MemoryReader reader{bytes};
    OggVorbis_File file;
    // No close callback, since the bytes belong to the caller and ov_clear has nothing to close.
    ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis stream";
        return nullptr;
    }
    auto sound = std::make_shared<PcmSound>();
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 192000) {
        ov_clear(&file);
        error = "unsupported channel count or rate";
        return nullptr;
    }
    sound->rate = static_cast<int>(info->rate);
    sound->channels = info->channels;
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    // The announced length only saves reallocations and may be negative on error; the loop below
    // enforces the limit on what is really decoded.
    if (total > 0 && static_cast<uint64_t>(total) <= kMaxDecodedFrames)
        sound->samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(sound->channels));
    char buffer[16384];
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        // A hole is a gap in the data, not the end; decoding goes on behind it.
        if (got == OV_HOLE) continue;
        if (got < 0) {
            // A damaged packet ends the sound where it stands.
            break;
        }
        if (got == 0) break;
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != sound->channels) break; // chained streams of another layout
        const size_t samples = static_cast<size_t>(got) / 2;
        if (sound->samples.size() + samples > kMaxDecodedFrames * static_cast<size_t>(sound->channels)) {
            ov_clear(&file);
            error = "the sound is too long";
            return nullptr;
        }
        const size_t at = sound->samples.size();
        sound->samples.resize(at + samples);
        std::memcpy(sound->samples.data() + at, buffer, samples * 2);
    }
    ov_clear(&file);
    sound->samples.resize(sound->frames() * static_cast<size_t>(sound->channels));
    if (sound->samples.empty()) {
        error = "the Ogg Vorbis stream holds no sound";
        return nullptr;
    }
    return sound;
}

// Lives on the heap because the decoder points to the reader and the reader views the bytes, so
// none of them may move. The destructor body runs before the members go, so ov_clear still finds
// them intact, and the flag limits it to a decoder that did open.
struct OggStream::Impl {
    std::string bytes;
    MemoryReader reader;
    OggVorbis_File file{};
    bool open = false;
    int rate = 0, channels = 0;
    ~Impl() {
        if (open) ov_clear(&file);
    }
};

OggStream::OggStream(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OggStream::~OggStream() = default;

std::unique_ptr<OggStream> OggStream::open(std::string bytes, std::string& error) {
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    // Must follow the move above: a view taken of the argument could dangle, as a short string
    // keeps its characters inside the object.
    impl->reader = MemoryReader{impl->bytes};
    ov_callbacks callbacks{readCallback, seekCallback, nullptr, tellCallback};
    if (ov_open_callbacks(&impl->reader, &impl->file, nullptr, 0, callbacks) != 0) {
        error = "not an Ogg Vorbis stream";
        return nullptr;
    }
    impl->open = true;
    const vorbis_info* info = ov_info(&impl->file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 || info->rate > 192000) {
        error = "unsupported channel count or rate";
        return nullptr;
    }
    impl->rate = static_cast<int>(info->rate);
    impl->channels = info->channels;
    return std::unique_ptr<OggStream>(new OggStream(std::move(impl)));
}

int OggStream::rate() const { return impl_->rate; }
int OggStream::channels() const { return impl_->channels; }

// Returns the frames written; fewer than asked means the stream ended, failed or changed its
// channel count.
size_t OggStream::read(int16_t* out, size_t frames) {
    Impl& m = *impl_;
    const size_t frameBytes = static_cast<size_t>(m.channels) * 2;
    size_t done = 0;
    int holes = 0;
    while (done < frames) {
        int section = 0;
        // Both sides are whole frames: 16384 bytes are 4096 stereo or 8192 mono frames.
        const size_t want = std::min<size_t>((frames - done) * frameBytes, 16384);
        const long got = ov_read(&m.file, reinterpret_cast<char*>(out + done * static_cast<size_t>(m.channels)),
                                 static_cast<int>(want), 0, 2, 1, &section);
        // Up to 15 holes are skipped per call; the 16th falls through to the next test, as OV_HOLE
        // is negative, and ends the read.
        if (got == OV_HOLE && ++holes < 16) continue;
        if (got <= 0) break;
        const vorbis_info* now = ov_info(&m.file, section);
        if (!now || now->channels != m.channels) break;
        done += static_cast<size_t>(got) / frameBytes;
    }
    return done;
}

bool OggStream::rewind() { return ov_raw_seek(&impl_->file, 0) == 0; }

std::shared_ptr<PcmSound> decodeWav(std::string_view b, std::string& error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return nullptr;
    }
    int channels = 0, rate = 0, bits = 0, format = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        // Only the data chunk may claim more than the file holds; it is then cut to what is there.
        if (size > b.size() - body) {
            if (id != "data") break;
        }
        const size_t length = std::min<size_t>(size, b.size() - body);
        if (id == "fmt " && length >= 16) {
            format = le16(b, body);
            channels = le16(b, body + 2);
            rate = static_cast<int>(le32(b, body + 4));
            bits = le16(b, body + 14);
        } else if (id == "data") {
            // A data chunk ahead of any usable "fmt " chunk is refused here too, since format is
            // still 0. A rate too large for int turns negative and fails the lower bound.
            if (format != 1 || (channels != 1 && channels != 2) || rate < 1000 || rate > 192000 ||
                (bits != 8 && bits != 16)) {
                error = "unsupported WAVE format (16-bit or 8-bit PCM, 1 or 2 channels)";
                return nullptr;
            }
            const size_t bytesPerFrame = static_cast<size_t>(channels * bits / 8);
            const size_t frames = length / bytesPerFrame;
            if (frames > kMaxDecodedFrames) {
                error = "the sound is too long";
                return nullptr;
            }
            auto sound = std::make_shared<PcmSound>();
            sound->rate = rate;
            sound->channels = channels;
            sound->samples.resize(frames * static_cast<size_t>(channels));
            // 8-bit WAVE samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            for (size_t i = 0; i < sound->samples.size(); ++i)
                sound->samples[i] = bits == 16 ? static_cast<int16_t>(le16(b, body + 2 * i))
                                               : static_cast<int16_t>((int(uint8_t(b[body + i])) - 128) * 256);
            return sound;
        }
        // Chunks are padded to an even length: a body of 5 bytes takes up 6.
        at = body + length + (length & 1);
    }
    error = "the WAVE file has no sound data";
    return nullptr;
}

// Anything not starting with "RIFF" is tried as Ogg, so unknown data reports the Ogg error.
std::shared_ptr<PcmSound> decodeSoundFile(std::string_view bytes, std::string& error) {
    if (bytes.substr(0, 4) == "RIFF") return decodeWav(bytes, error);
    return decodeOgg(bytes, error);
}

} // namespace qarn
