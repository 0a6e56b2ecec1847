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

# fuzz_system_definitions: "_sys_mes" and "_system" lines.
printf '#RULE_ETC2\nCONFIRM_EXIT,Quit now?\nCONFIRM_GRA:10,20,1\nCONFIRM_QS,>sys_qs\n' | seed fuzz_system_definitions sys_mes
printf '#RULE_ETC\nTEXT_SPD,3,40,60,20,10,10,1,80,10,2,150,10,3\nCFG_OM,100,5,1,-2,-2\nFLT00,HERO,10,20,200\nFLT01,MOB,-1,0,0\n' | seed fuzz_system_definitions layout
printf 'VOL_BAR_SIZE,200,12\nVOL_SET,0,100,100,0,320,100,340,100,16,16\nVOL_SE,0\nVOL_TEST_CV,10,10,,V2\nSIDE_MENU,600,0,640,480\nSIDE_POS,520,40\nSDB_SAVE,0,0,100,20\n' | seed fuzz_system_definitions volumes_side

# fuzz_scripted_input: one line of each action.
printf '# a comment\n0 move 10 20\n2 click left\n3 key ctrl\n4 keydown 57\n5 keyup a\n6 wheel -3\n' | seed fuzz_scripted_input pointer_keys
printf '7 drop /tmp/x/test01.txt\n8 menu 結束\n9 text こんにちは\n10 focus off\n11 shot out.png\n12 scale 1.5\n' |
    seed fuzz_scripted_input other

# fuzz_settings_store: settings files as the engine writes them.
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\QARN]\r\n"QN_LOG_SEQ"=dword:00000001\r\n' |
    seed fuzz_settings_store developer
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\GAME\\Title]\r\n"CFG_SCR"=dword:00000002\r\n"FONT"="\x82\x6c\x82\x72 \x96\xbe\x92\xa9"\r\n\r\n[HKEY_CURRENT_USER\\Software\\GAME\\Title\\Sub]\r\n"INIT_LOG"=dword:00000001\r\n' |
    seed fuzz_settings_store game

ls -R "$out" | head -60
