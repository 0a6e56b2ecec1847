#!/usr/bin/env bash
# Writes the seed corpora in fuzz/corpus/<target>/: a few small valid inputs
# per fuzz target, made with qnd from the demo game and the test scripts.
# Usage: scripts/make-fuzz-corpus.sh [BUILD_DIR]   (BUILD_DIR holds qnd)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
qnd="$build/qnd"
out="$root/fuzz/corpus"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sjis() { iconv -f UTF-8 -t CP932 "$1"; }
# The code part of a compiled script: the bytes after the 16-byte header,
# as many as the header's code size (a 32-bit little-endian word at 4).
code_of() {
    python3 -c 'import struct,sys; b=open(sys.argv[1],"rb").read(); n=struct.unpack_from("<I",b,4)[0]; sys.stdout.buffer.write(b[16:16+n])' "$1"
}
seed() { mkdir -p "$out/$1"; cat >"$out/$1/$2"; }

rm -rf "$out"

# A game: the demo, built by qnd.
"$qnd" build --utf8 "$root/games/demo" "$tmp/demo" >/dev/null
mkdir -p "$tmp/src/scripts"
printf 'game_name = "Seed"\ngame_title = "Seed"\nsize_code = 1\n' >"$tmp/src/config.txt"
"$qnd" config "$tmp/src/config.txt" "$tmp/seed_config.qnd" >/dev/null

# Pictures: a 4x3 PNG with alpha, the engine's own picture of it, a JPEG, a BMP.
python3 - "$tmp" <<'PY'
import struct, sys, zlib
tmp = sys.argv[1]
w, h = 4, 3
rows = b"".join(b"\0" + b"".join(bytes((x * 60, y * 100, 200, 255 - x * 50)) for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(f"{tmp}/pic.png", "wb").write(png)
# 24-bit bottom-up BMP, rows padded to four bytes.
stride = (w * 3 + 3) & ~3
pixels = b"".join(b"".join(bytes((200, y * 100, x * 60)) for x in range(w)).ljust(stride, b"\0")
                  for y in reversed(range(h)))
bmp = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) \
    + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels
open(f"{tmp}/pic.bmp", "wb").write(bmp)
PY
cat >"$tmp/jpeg.c" <<'C'
#include <stdio.h>
#include <jpeglib.h>
int main(int argc, char** argv) {
    (void)argc;
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    FILE* f = fopen(argv[1], "wb");
    jpeg_stdio_dest(&c, f);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 50, TRUE);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[8 * 3];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 24; ++x) row[x] = (unsigned char)(x * 10 + y * 20);
        JSAMPROW r = row;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    fclose(f);
    return 0;
}
C
cc -o "$tmp/jpeg" "$tmp/jpeg.c" -ljpeg
"$tmp/jpeg" "$tmp/pic.jpg"
"$qnd" picture encode "$tmp/pic.png" "$tmp/pic.qpic" >/dev/null

# Compiled scripts.
mkdir -p "$tmp/cmp"
cp "$root/tests/data/scripts/_DEF.S" "$root/tests/data/scripts/choices.S" "$root/games/demo/scripts/night.S" \
    "$root/games/demo/scripts/dawn.S" "$tmp/cmp/"
# Layer commands: backgrounds, sprites, brightness, objects, overlay, zoom, moves.
cat >"$tmp/cmp/layers.S" <<'S'
@BG SF80
@SPR A,#SET
@BRING SLOW,128
@CHAR 3,A,100,0
@OBJ_SET 1,A,5,5,0
@OVR S00F8
@BGZOOM 1500,0,0,0
@BG #SET
@IN_SPR 0,32,10,0
@BG_ANIM A
@CLRS
@STOP
S
"$qnd" compile --utf8 --def "$tmp/cmp/_DEF.S" "$tmp/cmp/choices.S" "$tmp/cmp/night.S" "$tmp/cmp/dawn.S" \
    "$tmp/cmp/layers.S" >/dev/null

# fuzz_archive_table: a script, an image and an append archive.
mkdir -p "$out/fuzz_archive_table"
cp "$tmp/demo/qn_scr.qnd" "$out/fuzz_archive_table/script.qnd"
(cd "$tmp" && "$qnd" pack image "$out/fuzz_archive_table/image.qnd" pic.qpic >/dev/null)
(cd "$tmp" && "$qnd" pack append "$out/fuzz_archive_table/append.qnd" pic.bmp src/config.txt >/dev/null)

# fuzz_script_entry: entries of the demo's script archive, and a compiled file.
mkdir -p "$out/fuzz_script_entry"
"$qnd" extract "$tmp/demo/qn_scr.qnd" _START "$out/fuzz_script_entry/_start" >/dev/null
"$qnd" extract "$tmp/demo/qn_scr.qnd" NIGHT "$out/fuzz_script_entry/night" >/dev/null
cp "$tmp/cmp/choices.CMP" "$out/fuzz_script_entry/choices.cmp"

# fuzz_script_compiler: a mode byte, then Shift-JIS source.
for s in choices night dawn; do
    { printf '\000'; sjis "$tmp/cmp/$s.S"; } | seed fuzz_script_compiler "$s"
done

# fuzz_script_step: a flags byte, then compiled code.
for s in choices night dawn layers; do
    { printf '\000'; code_of "$tmp/cmp/$s.CMP"; } | seed fuzz_script_step "$s"
done

# fuzz_expression_eval: expressions as the scripts write them.
printf 'V1 + 2 * (V3 - 1)' | seed fuzz_expression_eval arith
printf 'V2 = 55' | seed fuzz_expression_eval compare
printf '(V5 <> 3)' | seed fuzz_expression_eval paren

# fuzz_game_config: the demo's configuration and a smaller one.
seed fuzz_game_config demo <"$tmp/demo/_CONFIG.QND"
seed fuzz_game_config seed <"$tmp/seed_config.qnd"

# fuzz_config_buttons: the demo's configuration (padded to 4096 bytes)
# followed by the lines of a new-layout system definition; a short input.
{ head -c 4096 "$tmp/demo/_CONFIG.QND"; head -c $((4096 - $(stat -c %s "$tmp/demo/_CONFIG.QND" | awk '{print ($1 > 4096 ? 4096 : $1)}'))) /dev/zero
  printf 'VOL_BAR_SIZE,200,10\nVOL_BTN_SIZE,16,16\nVOL_BTN+,210,0\nVOL_BTN-,-20,0\nVOL_SET,3,50,60,200,300,60\n'
  printf 'VOL_SET,4,50,80,0,300,80,340,80,20,10\nVOL_TEST_SIZE,20,20\nVOL_TEST_CV,400,400,A,B\n'
  printf 'FILTER_VOLUME,100,8,10,0\nFILTER_BUTTON,10,10,120,0,130,0\nFLT01,ABC,20,200,90\nFLT02,DEF,-1,1,90\n'
  printf 'TEXT_SPD,2,1,40,20,10,10,60,10,100,200\nFILTER_PAGE,1,2,3,4\nVOLUME_KNOB,4\n'; } | seed fuzz_config_buttons layout
head -c 64 /dev/zero | tr '\0' '\377' | seed fuzz_config_buttons short

# fuzz_image_files: the first byte picks the decoder (any, PNG, JPEG, BMP).
{ printf '\000'; cat "$tmp/pic.png"; } | seed fuzz_image_files any.png
{ printf '\001'; cat "$tmp/pic.png"; } | seed fuzz_image_files png
{ printf '\002'; cat "$tmp/pic.jpg"; } | seed fuzz_image_files jpeg
{ printf '\003'; cat "$tmp/pic.bmp"; } | seed fuzz_image_files bmp

# fuzz_decode_picture: the engine's picture of the PNG.
seed fuzz_decode_picture small <"$tmp/pic.qpic"

# fuzz_expand_sets: set definition lines.
printf '{\nPREFIX:A,CH\\\nBODY:B1,BODY1\nFACE:F1,FACE1,10,0\nFACE:F2,FACE2\n}\n' | seed fuzz_expand_sets faces
printf 'PREFIX:P,Q\\\n{\nBODY:B1,b1,0,5\nBODY:B2,b2\nFACE:F1,f1\nPARTS:X1,x1\nPARTS2:Y1,y1\n}\n' | seed fuzz_expand_sets parts
printf '#Hand\npic1,10,20\n\nPASS_START\n#GONE\n{\nBODY:Z,z\nFACE:Q,q\n}\nPASS_END\n#END\n' | seed fuzz_expand_sets pass

# fuzz_symbol_program: a flags byte, then the lines of one symbol block.
printf '\x00TYPE:ABS,DEVOTE\nGRA:A,B\nTABLE1R,1,2,3,4\nSE:DROP\nP1,[0,X>1,Y+2,F-3,R+10,]\n#0 1,>1,?2,128,2000,64\nH' |
    seed fuzz_symbol_program loops
printf '\x41TYPE:FACE,BACK,CLICK\nGRA:A,B,C\nD0,RY+100,RX-20,M1500,P1,W2,{3,[2,P2,?1+5,],P3,},S1,Q1,Q0,E\nCHAIN:F' |
    seed fuzz_symbol_program turns
printf '\x12TYPE:CONT,OFF_MEM\nGRA_C:DROP,300\nGRA_S:SHEET,0,3\nTABLE,9\nP999,Z,]\n[-1,?9>9,]\nX+,F?A,#A' |
    seed fuzz_symbol_program faults
# fuzz_system_definitions: "_sys_mes" and "_system" lines.
printf '#RULE_ETC2\nCONFIRM_EXIT,Quit now?\nCONFIRM_GRA:10,20,1\nCONFIRM_QS,>sys_qs\n' | seed fuzz_system_definitions sys_mes
printf '#RULE_ETC\nTEXT_SPD,3,40,60,20,10,10,1,80,10,2,150,10,3\nCFG_OM,100,5,1,-2,-2\nFLT00,HERO,10,20,200\nFLT01,MOB,-1,0,0\n' | seed fuzz_system_definitions layout
printf 'VOL_BAR_SIZE,200,12\nVOL_SET,0,100,100,0,320,100,340,100,16,16\nVOL_SE,0\nVOL_TEST_CV,10,10,,V2\nSIDE_MENU,600,0,640,480\nSIDE_POS,520,40\nSDB_SAVE,0,0,100,20\n' | seed fuzz_system_definitions volumes_side

# fuzz_scripted_input: one line of each action.
printf '# a comment\n0 move 10 20\n2 click left\n3 key ctrl\n4 keydown 57\n5 keyup a\n6 wheel -3\n' | seed fuzz_scripted_input pointer_keys
printf '7 drop /tmp/x/test01.txt\n8 menu 結束\n9 text こんにちは\n10 focus off\n11 shot out.png\n12 scale 1.5\n' |
    seed fuzz_scripted_input other
printf '1 pad a down\n2 pad a up\n3 pad rb down\n4 pad start up\n5 key f12\n6 keydown f5\n' | seed fuzz_scripted_input pad

# fuzz_settings_store: settings files as the engine writes them.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\QARN]\r\n"QN_LOG_SEQ"=dword:00000001\r\n' |
    seed fuzz_settings_store developer
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\GAME\\Title]\r\n"CFG_SCR"=dword:00000002\r\n"FONT"="\x82\x6c\x82\x72 \x96\xbe\x92\xa9"\r\n\r\n[HKEY_CURRENT_USER\\Software\\GAME\\Title\\Sub]\r\n"INIT_LOG"=dword:00000001\r\n' |
    seed fuzz_settings_store game

# fuzz_user_dirs: user-dirs.dirs files as xdg-user-dirs writes them.
printf '# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Pictures"\n' |
    seed fuzz_user_dirs home
printf 'XDG_PICTURES_DIR="/srv/pictures"\nXDG_PICTURES_DIR="$HOME/../x"\n' | seed fuzz_user_dirs absolute
# fuzz_slot_file and fuzz_global_data: the first byte picks the shape (even:
# padded to a whole file). A text block with one backlog entry, a cut one,
# one whose first text has no end; flag blocks and a short raw file.
python3 - "$out" <<'PY'
import os, struct, sys
out = sys.argv[1]
def seed(target, name, data):
    os.makedirs(f"{out}/{target}", exist_ok=True)
    open(f"{out}/{target}/{name}", "wb").write(data)
strings = [b"2026/12/19 06:30:00\nTITLE", b"_START"] + [b""] * 10 + [b"BG01", b"", b""] + [b"A"] + [b""] * 39 \
    + [b"", b"", b""] + [b"line one\nline two"] + [b""] * 6 + [b"R1......."] + [b""] * 32 \
    + [b"F1", b"", b"S", b"V1", b"", b""] + [b""] * 10 + [b"SP", b"BG", b"name,voice", b"text"]
block = struct.pack("<H", 1) + b"".join(s + b"\0" for s in strings)
seed("fuzz_slot_file", "text_block", b"\0" + block)
seed("fuzz_slot_file", "cut", b"\1" + block[:200])
seed("fuzz_slot_file", "no_end", b"\0" + b"\1\0" + b"x" * 300)
seed("fuzz_global_data", "flags", b"\0" + b"\1\2\3\4" + b"\x81" * 40)
seed("fuzz_global_data", "short", b"\1" + b"\0" * 64)
PY
# Sounds: a short stereo WAVE, its WADY forms, and an Ogg Vorbis of it.
python3 - "$tmp" <<'PY'
import math, struct, sys
tmp = sys.argv[1]
def wav(name, channels, rate, frames):
    data = b"".join(struct.pack("<h", int(9000 * math.sin(f / (3 + c)))) for f in range(frames) for c in range(channels))
    head = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, channels, rate,
        rate * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", len(data))
    open(f"{tmp}/{name}", "wb").write(head + data)
wav("stereo.wav", 2, 8000, 200)
wav("mono.wav", 1, 11025, 150)
PY
"$qnd" wady encode "$tmp/stereo.wav" "$tmp/stereo.wady" >/dev/null
"$qnd" wady encode "$tmp/mono.wav" "$tmp/mono_loop.wady" --scale 3 --loop 40 120 >/dev/null
seed fuzz_wady stereo <"$tmp/stereo.wady"
seed fuzz_wady mono_loop <"$tmp/mono_loop.wady"
cat >"$tmp/ogg.c" <<'C'
#include <math.h>
#include <stdio.h>
#include <vorbis/vorbisenc.h>
int main(int argc, char** argv) {
    (void)argc;
    vorbis_info vi; vorbis_comment vc; vorbis_dsp_state vd; vorbis_block vb; ogg_stream_state os;
    ogg_page og; ogg_packet op, h1, h2, h3;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, 8000, 0.1f);
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&os, 1);
    FILE* f = fopen(argv[1], "wb");
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1); ogg_stream_packetin(&os, &h2); ogg_stream_packetin(&os, &h3);
    while (ogg_stream_flush(&os, &og)) { fwrite(og.header, 1, og.header_len, f); fwrite(og.body, 1, og.body_len, f); }
    for (int pass = 0; pass < 2; ++pass) {
        int n = pass == 0 ? 400 : 0;
        float** b = vorbis_analysis_buffer(&vd, n);
        for (int i = 0; i < n; ++i) b[0][i] = 0.3f * sinf(i / 4.0f);
        vorbis_analysis_wrote(&vd, n);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, NULL);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) { fwrite(og.header, 1, og.header_len, f); fwrite(og.body, 1, og.body_len, f); }
            }
        }
    }
    while (ogg_stream_flush(&os, &og)) { fwrite(og.header, 1, og.header_len, f); fwrite(og.body, 1, og.body_len, f); }
    fclose(f);
    return 0;
}
C
cc -o "$tmp/ogg" "$tmp/ogg.c" -lvorbisenc -lvorbis -logg -lm
"$tmp/ogg" "$tmp/tone.ogg"
seed fuzz_sound_decode tone.ogg <"$tmp/tone.ogg"
seed fuzz_sound_decode mono.wav <"$tmp/mono.wav"

# A movie: a one-second MPEG-1 clip with MP2 sound, and one without.
cat >"$tmp/clip.cpp" <<'CPP'
#include "support/movie_maker.h"
int main(int, char** argv) {
    qarn::test::writeMpegClip(argv[1], 32, 32, {{200, 30, 30}}, 25);
    return qarn::test::writeMpegClip(argv[2], 32, 32, {{30, 30, 200}}, 25, 440, 0) ? 0 : 1;
}
CPP
c++ -std=c++20 -I"$root/tests" -o "$tmp/clip" "$tmp/clip.cpp" $(pkg-config --cflags --libs libavformat libavcodec libavutil)
"$tmp/clip" "$tmp/sound.mpg" "$tmp/silent.mpg" 2>/dev/null
seed fuzz_movie_open sound.mpg <"$tmp/sound.mpg"
seed fuzz_movie_open silent.mpg <"$tmp/silent.mpg"

ls -R "$out" | head -60
