/*
 * Plays a movie from a file or from memory with FFmpeg, giving BGRA pictures by time and
 * interleaved 48 kHz stereo sound. openFile and openMemory differ in how the input is opened; both
 * then use Impl::open for the streams, decoders and picture converter. advanceTo drives the
 * decoding: fillPending reads packets until one picture waits, and show converts it when its time
 * has come. Sound met on the way gathers in audioOut until takeAudio collects it, so it arrives
 * only as pictures are asked for.
 */
#include "platform/movie_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace qarn {

namespace {

constexpr int kIoBuffer = 32768;
// Counted in single samples, both channels together: 2,880,000 values.
constexpr size_t kMaxPendingAudio = size_t(48000) * 2 * 30; // 30 s of sound waiting at most

// Only a view of the caller's bytes, which must therefore outlive the player. The position stays
// between 0 and the size.
struct MemorySource {
    std::string_view bytes;
    int64_t at = 0;
};

int readMemory(void* opaque, uint8_t* out, int size) {
    auto* m = static_cast<MemorySource*>(opaque);
    const int64_t left = int64_t(m->bytes.size()) - m->at;
    if (left <= 0) return AVERROR_EOF;
    // The last read may be short: with 100 bytes and the position at 90 it returns 10, and the
    // next call reports the end.
    const int n = static_cast<int>(std::min<int64_t>(left, size));
    std::memcpy(out, m->bytes.data() + m->at, static_cast<size_t>(n));
    m->at += n;
    return n;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(opaque);
    // A question about the total size, which must not move the position.
    if (whence == AVSEEK_SIZE) return int64_t(m->bytes.size());
    // FFmpeg may add flags above the low two bits of whence, so these are masked off before
    // comparing.
    int64_t base = (whence & 3) == SEEK_SET ? 0 : (whence & 3) == SEEK_CUR ? m->at : int64_t(m->bytes.size());
    const int64_t to = base + offset;
    // Seeking exactly to the end is allowed; the next read then reports end of file.
    if (to < 0 || to > int64_t(m->bytes.size())) return -1;
    m->at = to;
    return to;
}

} // namespace

// Owns all FFmpeg objects of one movie. The destructor copes with members that are still null, so
// the opening code can return at any failure without cleaning up itself.
struct MoviePlayer::Impl {
    MemorySource memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    AVFrame* pending = nullptr;   // the next video frame, not due yet
    bool havePending = false;
    int64_t pendingMs = 0;
    int64_t framesSeen = 0;
    bool inputDone = false, videoDone = false;
    std::vector<uint32_t> shown;
    std::vector<int16_t> audioOut;
    int w = 0, h = 0;
    int inFormat = -1, inRate = 0;
    AVChannelLayout inLayout{};

    ~Impl() {
        av_channel_layout_uninit(&inLayout);
        av_frame_free(&decoded);
        av_frame_free(&pending);
        av_packet_free(&packet);
        swr_free(&resample);
        sws_freeContext(scale);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        // avformat_close_input does not free a custom I/O context, so this is done here, after the
        // format that reads through it is gone. The buffer is taken from io because FFmpeg may
        // have replaced the one given at creation.
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // ctx refers to a member of Impl, so a context that is only half set up after a failure is
    // still found and freed by its owner.
    bool openCodec(int index, AVCodecContext*& ctx, std::string& error) {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) {
            error = "no decoder for the movie's stream";
            return false;
        }
        ctx = avcodec_alloc_context3(codec);
        if (!ctx || avcodec_parameters_to_context(ctx, par) < 0) {
            error = "cannot set up the movie decoder";
            return false;
        }
        ctx->thread_count = 1; // decoding repeats exactly
        if (avcodec_open2(ctx, codec, nullptr) < 0) {
            error = "cannot open the movie decoder";
            return false;
        }
        return true;
    }

    bool open(std::string& error) {
        if (avformat_find_stream_info(format, nullptr) < 0) {
            error = "cannot read the movie's streams";
            return false;
        }
        videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0) {
            error = "the movie has no picture";
            return false;
        }
        if (!openCodec(videoIndex, video, error)) return false;
        w = video->width;
        h = video->height;
        // Checked before the converter is made and before w * h sizes a picture buffer.
        if (w <= 0 || h <= 0 || w > kMaxMovieSide || h > kMaxMovieSide) {
            error = "the movie's picture size is " + std::to_string(w) + " x " + std::to_string(h);
            return false;
        }
        // libswscale aborts on a format it cannot read: check first.
        if (video->pix_fmt == AV_PIX_FMT_NONE || !sws_isSupportedInput(video->pix_fmt)) {
            error = "the movie's pixel format cannot be converted";
            return false;
        }
        scale = sws_getContext(w, h, video->pix_fmt, w, h, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scale) {
            error = "cannot convert the movie's pictures";
            return false;
        }
        // Naming the video stream makes FFmpeg prefer sound from the same programme.
        audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0) {
            std::string ignored;
            if (!openCodec(audioIndex, audio, ignored)) {
                // A movie whose sound cannot be decoded plays silent.
                avcodec_free_context(&audio);
                audioIndex = -1;
            }
        }
        packet = av_packet_alloc();
        decoded = av_frame_alloc();
        pending = av_frame_alloc();
        if (!packet || !decoded || !pending) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    int64_t frameMs(const AVFrame* f) {
        const AVStream* s = format->streams[videoIndex];
        const int64_t pts = f->best_effort_timestamp;
        // Without a timestamp the time follows from the count of earlier pictures, at 25 per
        // second if the rate is unknown: the picture after 50 others is due at 2000 ms.
        if (pts == AV_NOPTS_VALUE) {
            const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : AVRational{25, 1};
            return av_rescale_q(framesSeen, av_inv_q(rate), AVRational{1, 1000});
        }
        int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
        // Times count from the stream's own start: with a 1/90000 time base, start 3600 and
        // timestamp 93600 the result is 1000 ms.
        return av_rescale_q(pts - start, s->time_base, AVRational{1, 1000});
    }

    // The resampler follows the decoded frames: a stream whose format, rate
    // or channels change midway is set up again (false: cannot convert).
    bool resamplerFits(const AVFrame* f) {
        if (f->nb_samples <= 0 || !f->extended_data || f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0)
            return false;
        if (resample && f->format == inFormat && f->sample_rate == inRate &&
            av_channel_layout_compare(&f->ch_layout, &inLayout) == 0)
            return true;
        swr_free(&resample);
        av_channel_layout_uninit(&inLayout);
        // Marks the remembered input as void until the new resampler has been set up.
        inFormat = -1;
        if (av_channel_layout_copy(&inLayout, &f->ch_layout) < 0) return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&resample, &stereo, AV_SAMPLE_FMT_S16, 48000, &inLayout,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
            swr_init(resample) < 0) {
            swr_free(&resample);
            return false;
        }
        inFormat = f->format;
        inRate = f->sample_rate;
        return true;
    }

    void receiveAudio() {
        // One packet can yield several frames, so the decoder is emptied each time.
        while (avcodec_receive_frame(audio, decoded) == 0) {
            if (!resamplerFits(decoded)) {
                av_frame_unref(decoded);
                continue;
            }
            // This is an upper bound. The vector grows by it and is then cut to what swr_convert
            // wrote: a bound of 1115 with 1100 written adds 2230 values and keeps 2200.
            const int out = swr_get_out_samples(resample, decoded->nb_samples);
            // When the limit would be passed, the frame's sound is dropped, so memory stays
            // bounded if nobody calls takeAudio.
            if (out > 0 && audioOut.size() + size_t(out) * 2 <= kMaxPendingAudio) {
                const size_t at = audioOut.size();
                audioOut.resize(at + size_t(out) * 2);
                uint8_t* dst = reinterpret_cast<uint8_t*>(audioOut.data() + at);
                const int got = swr_convert(resample, &dst, out, const_cast<const uint8_t**>(decoded->extended_data),
                                            decoded->nb_samples);
                audioOut.resize(at + size_t(std::max(got, 0)) * 2);
            }
            av_frame_unref(decoded);
        }
    }

    // Decodes until a video frame is pending or the input ends.
    void fillPending() {
        // The decoder is asked for a picture first and fed only when it reports EAGAIN, meaning
        // that it needs more input. At most one picture waits at a time.
        while (!havePending && !videoDone) {
            const int r = avcodec_receive_frame(video, pending);
            if (r == 0) {
                pendingMs = frameMs(pending);
                ++framesSeen;
                havePending = true;
                return;
            }
            if (r == AVERROR_EOF || (r != AVERROR(EAGAIN))) {
                videoDone = true;
                return;
            }
            // The decoder has already been flushed and no input is left, so wanting more ends the
            // video; otherwise the loop would never stop.
            if (inputDone) {
                videoDone = true;
                return;
            }
            if (av_read_frame(format, packet) < 0) {
                inputDone = true;
                // A null packet flushes the decoder, which then gives out the pictures it held
                // back for reordering. The loop goes on to collect them.
                avcodec_send_packet(video, nullptr);
                if (audio) {
                    avcodec_send_packet(audio, nullptr);
                    receiveAudio();
                }
                continue;
            }
            if (packet->stream_index == videoIndex) {
                if (avcodec_send_packet(video, packet) < 0 && packet->size > 0) {
                    // A damaged packet is skipped; the decoder goes on with the next.
                }
            } else if (audio && packet->stream_index == audioIndex) {
                if (avcodec_send_packet(audio, packet) == 0) receiveAudio();
            }
            // Releases the data of every packet read, including those of streams that are not
            // played, before packet is used again.
            av_packet_unref(packet);
        }
    }

    void show(AVFrame* f) {
        shown.assign(size_t(w) * size_t(h), 0);
        // The converter was set up for one size and pixel format, and reading a different frame
        // with it could run past the frame's planes.
        if (f->width != w || f->height != h || f->format != video->pix_fmt) return; // a changed stream shows black
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(shown.data()), nullptr, nullptr, nullptr};
        int pitch[4] = {w * 4, 0, 0, 0};
        sws_scale(scale, f->data, f->linesize, 0, h, dst, pitch);
        // Makes each pixel opaque, whatever alpha the conversion left.
        for (uint32_t& p : shown) p |= 0xFF000000u;
    }
};

// FFmpeg's warnings about streams it decodes anyway (timestamps of discarded
// samples and the like) would reach the player's terminal on every movie;
// its errors still do. The level is the library's own, set the same way by
// every open.
static void keepLibraryWarningsQuiet() { av_log_set_level(AV_LOG_ERROR); }

MoviePlayer::MoviePlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MoviePlayer::~MoviePlayer() = default;

std::unique_ptr<MoviePlayer> MoviePlayer::openFile(const std::string& path, std::string& error) {
    keepLibraryWarningsQuiet();
    auto impl = std::make_unique<Impl>();
    // On failure FFmpeg frees the context and sets the pointer to null, so ~Impl does not free it
    // again.
    if (avformat_open_input(&impl->format, path.c_str(), nullptr, nullptr) < 0) {
        error = "cannot open the movie " + path;
        return nullptr;
    }
    if (!impl->open(error)) return nullptr;
    return std::unique_ptr<MoviePlayer>(new MoviePlayer(std::move(impl)));
}

std::unique_ptr<MoviePlayer> MoviePlayer::openMemory(std::string_view bytes, std::string& error) {
    keepLibraryWarningsQuiet();
    auto impl = std::make_unique<Impl>();
    impl->memory.bytes = bytes;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (!buffer) return nullptr;
    // The callbacks keep the address of impl->memory. It stays valid because Impl lives on the
    // heap and only the pointer to it is moved.
    impl->io = avio_alloc_context(buffer, kIoBuffer, 0, &impl->memory, readMemory, nullptr, seekMemory);
    if (!impl->io) {
        // Until the I/O context exists nothing else owns the buffer, so it is freed by hand.
        av_free(buffer);
        return nullptr;
    }
    impl->format = avformat_alloc_context();
    if (!impl->format) return nullptr;
    // Set before opening, so that FFmpeg reads through the callbacks and needs no file name.
    impl->format->pb = impl->io;
    if (avformat_open_input(&impl->format, nullptr, nullptr, nullptr) < 0) {
        error = "not a movie";
        return nullptr;
    }
    if (!impl->open(error)) return nullptr;
    return std::unique_ptr<MoviePlayer>(new MoviePlayer(std::move(impl)));
}

int MoviePlayer::width() const { return impl_->w; }
int MoviePlayer::height() const { return impl_->h; }
bool MoviePlayer::hasAudio() const { return impl_->audio != nullptr; }
const std::vector<uint32_t>& MoviePlayer::frame() const { return impl_->shown; }

// Shows each picture that is due, in order, and leaves the last one in frame(). With pictures at
// 0, 40 and 80 ms, advanceTo(50) shows the first two, keeps the third pending and returns true.
bool MoviePlayer::advanceTo(int64_t ms) {
    Impl& m = *impl_;
    bool changed = false;
    for (;;) {
        m.fillPending();
        if (!m.havePending || m.pendingMs > ms) break;
        m.show(m.pending);
        av_frame_unref(m.pending);
        m.havePending = false;
        changed = true;
    }
    return changed;
}

// The end of decoding alone is not enough: a picture that is still waiting has to be shown first.
bool MoviePlayer::finished() const { return impl_->videoDone && !impl_->havePending; }

void MoviePlayer::takeAudio(std::vector<int16_t>& out) {
    // Hands the samples over without copying. What out held before is discarded, and its storage
    // serves for the next sound.
    out.swap(impl_->audioOut);
    impl_->audioOut.clear();
}

} // namespace qarn
