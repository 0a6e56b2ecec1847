/* Encodes a 16-bit PCM WAVE file (as synth.py writes them) to Ogg Vorbis
   with libvorbisenc. Usage: ogg_encode IN.wav OUT.ogg [QUALITY]
   (QUALITY from -0.1 to 1.0, 0.3 when not given) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorbis/vorbisenc.h>

/* A page comes as two separate buffers, and the header has to precede the body in the file. */
static void put(FILE* f, ogg_page* p) {
    fwrite(p->header, 1, (size_t)p->header_len, f);
    fwrite(p->body, 1, (size_t)p->body_len, f);
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return 2;
    const float quality = argc == 4 ? (float)atof(argv[3]) : 0.3f;
    if (quality < -0.1f || quality > 1.0f) return 2;
    FILE* in = fopen(argv[1], "rb");
    if (!in) return 1;
    unsigned char head[44];
    if (fread(head, 1, 44, in) != 44) return 1;
    /* Both fields are little-endian: the rate 44100 is stored as 44 AC 00 in hexadecimal, which
       gives 0x44 + 0xAC00. */
    const int channels = head[22], rate = head[24] | head[25] << 8 | head[26] << 16;
    vorbis_info vi; vorbis_comment vc; vorbis_dsp_state vd; vorbis_block vb;
    ogg_stream_state os; ogg_page og; ogg_packet op, h1, h2, h3;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) return 1;
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, 1);
    FILE* out = fopen(argv[2], "wb");
    if (!out) return 1;
    /* The three header packets must come first in the stream. Flushing them, instead of waiting
       for full pages, makes the audio start on a page of its own. */
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    while (ogg_stream_flush(&os, &og)) put(out, &og);
    short buffer[1024 * 2];
    for (;;) {
        const size_t n = fread(buffer, (size_t)(2 * channels), 1024, in);
        float** b = vorbis_analysis_buffer(&vd, (int)n);
        /* The file interleaves the channels while the encoder wants one array for each. Dividing
           by 32768 maps -32768 to -1.0 and 16384 to 0.5. */
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) b[c][i] = buffer[i * (size_t)channels + (size_t)c] / 32768.0f;
        vorbis_analysis_wrote(&vd, (int)n);
        /* One write may complete no block or several, so blocks, packets and pages are each
           drained in a loop. */
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, NULL);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) put(out, &og);
            }
        }
        /* The end is tested only here because reporting 0 samples tells the encoder that the
           stream is over; the loops above then drain its last blocks. */
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og)) put(out, &og);
    fclose(out);
    fclose(in);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return 0;
}
