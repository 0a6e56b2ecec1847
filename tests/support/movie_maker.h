// Test clips made with FFmpeg's own encoders: an MPEG program stream of
// MPEG-1 video (one solid colour per second) and, optionally, MP2 sound of
// a sine tone.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qarn::test {

struct ClipColour {
    int r, g, b;
};

// `colours[i]` fills second i; `fps` frames a second; a tone of `toneHz`
// at `toneAmplitude` (0 for none). Returns false when an encoder is missing.
inline bool writeMpegClip(const std::string& path, int width, int height, const std::vector<ClipColour>& colours,
                          int fps = 25, double toneHz = 440, double toneAmplitude = 0.3) {
    AVFormatContext* fmt = nullptr;
    // The container is chosen by the name "mpeg", so the extension of the path does not matter.
    if (avformat_alloc_output_context2(&fmt, nullptr, "mpeg", path.c_str()) < 0) return false;
    const AVCodec* vc = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!vc || !ac) return false;
    AVStream* vs = avformat_new_stream(fmt, nullptr);
    AVCodecContext* v = avcodec_alloc_context3(vc);
    v->width = width;
    v->height = height;
    // One tick is one picture, which lets the loop below use the picture index as its timestamp.
    v->time_base = AVRational{1, fps};
    v->framerate = AVRational{fps, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->gop_size = 5;
    v->bit_rate = 2000000;
    v->thread_count = 1;
    // This must be set before avcodec_open2, since the encoder decides on opening where its
    // headers go.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(v, vc, nullptr) < 0) return false;
    avcodec_parameters_from_context(vs->codecpar, v);
    vs->time_base = v->time_base;
    AVCodecContext* a = nullptr;
    AVStream* as = nullptr;
    if (toneAmplitude > 0) {
        as = avformat_new_stream(fmt, nullptr);
        a = avcodec_alloc_context3(ac);
        a->sample_rate = 44100;
        a->sample_fmt = AV_SAMPLE_FMT_S16;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&a->ch_layout, &stereo);
        a->bit_rate = 192000;
        a->time_base = AVRational{1, 44100};
        if (avcodec_open2(a, ac, nullptr) < 0) return false;
        avcodec_parameters_from_context(as->codecpar, a);
        as->time_base = a->time_base;
    }
    if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(fmt, nullptr) < 0) return false;
    AVPacket* pkt = av_packet_alloc();
    // Moves out every packet the encoder has ready, which may be none, as encoders can hold
    // pictures back. Timestamps are rescaled because avformat_write_header may replace the
    // stream's time base: at 25 pictures a second, picture 1 becomes 3600 in ticks of 1/90000. The
    // write call takes over the packet's data and leaves pkt blank for the next round.
    auto drain = [&](AVCodecContext* ctx, AVStream* st) {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
            pkt->stream_index = st->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    AVFrame* frame = av_frame_alloc();
    frame->format = v->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVFrame* sound = nullptr;
    int64_t samplesDone = 0;
    if (a) {
        sound = av_frame_alloc();
        sound->format = a->sample_fmt;
        // The encoder sets frame_size when it is opened; for MP2 it is 1152 samples per channel.
        sound->nb_samples = a->frame_size;
        av_channel_layout_copy(&sound->ch_layout, &a->ch_layout);
        sound->sample_rate = a->sample_rate;
        av_frame_get_buffer(sound, 0);
    }
    const int total = static_cast<int>(colours.size()) * fps;
    for (int i = 0; i < total; ++i) {
        const ClipColour c = colours[static_cast<size_t>(i / fps)];
        // Integer BT.601 conversion to limited range, where luma runs from 16 to 235. Pure red
        // (255, 0, 0) gives y = 16958 / 256 + 16 = 82, u = -9562 / 256 + 128 = 91 (division rounds
        // toward zero) and v = 240.
        const int y = (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256 + 16;
        const int u = (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256 + 128;
        const int vv = (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256 + 128;
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own copy if so. It can change the data pointers, so they are read only
        // afterwards.
        av_frame_make_writable(frame);
        for (int row = 0; row < height; ++row) std::fill_n(frame->data[0] + row * frame->linesize[0], width, uint8_t(y));
        // Colour planes have half the width and height in 4:2:0, so the clip size should be even.
        // Rows are filled one by one because linesize may include padding.
        for (int row = 0; row < height / 2; ++row) {
            std::fill_n(frame->data[1] + row * frame->linesize[1], width / 2, uint8_t(u));
            std::fill_n(frame->data[2] + row * frame->linesize[2], width / 2, uint8_t(vv));
        }
        frame->pts = i;
        avcodec_send_frame(v, frame);
        drain(v, vs);
        // Sound up to the end of this picture.
        while (a && samplesDone < int64_t(i + 1) * 44100 / fps) {
            // Sound goes out in whole frames, so it may run ahead of the picture. At 25 pictures a
            // second, picture 0 needs 1764 samples and gets two frames (2304), picture 1 needs
            // 3528 and gets two more (4608), and picture 2 needs 5292 and gets one.
            av_frame_make_writable(sound);
            auto* s = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int k = 0; k < sound->nb_samples; ++k) {
                // The phase counts from the start of the clip, so the tone has no jump between
                // frames. An amplitude of 0.3 peaks at 9830; above 1 the value would no longer fit
                // 16 bits.
                const auto value = static_cast<int16_t>(std::lround(32767 * toneAmplitude *
                                                                    std::sin(2 * M_PI * toneHz * double(samplesDone + k) / 44100)));
                s[2 * k] = s[2 * k + 1] = value;
            }
            sound->pts = samplesDone;
            samplesDone += sound->nb_samples;
            avcodec_send_frame(a, sound);
            drain(a, as);
        }
    }
    // A null frame tells the encoder that the input has ended, so it releases the packets it held
    // back. Both encoders must be emptied before the trailer is written.
    avcodec_send_frame(v, nullptr);
    drain(v, vs);
    if (a) {
        avcodec_send_frame(a, nullptr);
        drain(a, as);
    }
    av_write_trailer(fmt);
    avio_closep(&fmt->pb);
    // The free functions accept a null pointer, which covers sound and a in a clip without a tone.
    av_frame_free(&frame);
    av_frame_free(&sound);
    av_packet_free(&pkt);
    avcodec_free_context(&v);
    avcodec_free_context(&a);
    avformat_free_context(fmt);
    return true;
}

} // namespace qarn::test
