// Generated sounds for tests: sine tones as 16-bit PCM, written as WAVE or
// encoded to Ogg Vorbis with libvorbisenc; and the RMS of a stretch of a
// written mix.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound_mixer.h"

namespace qarn::test {

// A sine of `hz` at `amplitude`, `seconds` long, `channels` interleaved.
inline std::vector<int16_t> sineTone(double hz, double seconds, int amplitude, int rate = 48000, int channels = 2) {
    // Whole frames, the fraction cut off: 0.5 s at 48000 gives 24000 frames, or 48000 samples in
    // stereo.
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        // The amplitude must stay within 32767, or the peaks do not fit the 16-bit cast. Each
        // channel of a frame gets the same value.
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * double(f) / rate)));
        for (int c = 0; c < channels; ++c) out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
    }
    return out;
}

// Takes interleaved samples and passes a count of frames, not samples, so channels must match the
// data.
inline std::string wavOf(const std::vector<int16_t>& samples, int rate = 48000, int channels = 2) {
    return wavFileBytes(samples.data(), samples.size() / static_cast<size_t>(channels), channels, rate);
}

// Ogg Vorbis of the samples (quality 0.6).
inline std::string oggOf(const std::vector<int16_t>& samples, int rate = 48000, int channels = 2) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Fails for a rate and channel count the encoder has no mode for; aborting ends the run
    // instead of returning an empty sound.
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.6f) != 0) std::abort();
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::string out;
    // A page's header and body are separate buffers owned by libogg and reused by later calls, so
    // both are copied at once.
    auto put = [&out](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    };
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    // Flushing here closes the page after the three header packets, because Vorbis audio has to
    // begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) put(page);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t at = 0;
    for (;;) {
        // Blocks of at most 1024 frames, then one of zero: 2500 frames go in as 1024, 1024, 452
        // and 0.
        const size_t n = std::min<size_t>(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        // Turns interleaved samples into one float array per channel, scaled to the range from -1
        // to just under 1.
        for (size_t f = 0; f < n; ++f)
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = samples[(at + f) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
        // A count of 0 tells the encoder that the input has ended, which makes it release its last
        // blocks.
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        at += n;
        ogg_packet packet;
        // One write may complete no block or several, so blocks, packets and pages are each
        // drained in a loop.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) put(page);
            }
        }
        // Tested after the draining, not before it, so the packets released by the end mark still
        // reach the stream.
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page)) put(page);
    // Cleared in reverse order of setup, since the block refers to the dsp state and that to the
    // info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// RMS of the left channel of a 48 kHz stereo WAVE file's frames from
// `fromSec` for `lengthSec`.
inline double rmsOf(const std::string& wav, double fromSec, double lengthSec) {
    // The samples are taken to start right after a 44-byte header. An RMS cannot be negative, so
    // -1 marks a file or range that is too short.
    if (wav.size() < 44) return -1;
    const size_t first = static_cast<size_t>(fromSec * 48000), count = static_cast<size_t>(lengthSec * 48000);
    // Four bytes a frame: two channels of 16 bits. lengthSec must cover at least one frame, as the
    // sum is divided by count.
    const size_t frames = (wav.size() - 44) / 4;
    if (first + count > frames) return -1;
    double sum = 0;
    for (size_t f = first; f < first + count; ++f) {
        const auto* p = reinterpret_cast<const uint8_t*>(wav.data() + 44 + 4 * f);
        // Joins the bytes low first, and the cast restores the sign: FF FF is 65535, which becomes
        // -1.
        const auto s = static_cast<int16_t>(p[0] | p[1] << 8);
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(count));
}

} // namespace qarn::test
