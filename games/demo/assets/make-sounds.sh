#!/usr/bin/env bash
# Makes the demo's music, effects, loops and system sounds with synth.py:
#   qn_ogmBGM01.OGG .. qn_ogmBGM05.OGG  music tracks 1-5 (Ogg Vorbis), and the
#                                       marker qn_ogm.qnd that makes the engine
#                                       play music from these files
#   music/M01.wady                      track 1 again as a WADY track for the
#                                       music archive qn_bgm.qnd; the engine
#                                       streams it only when the game folder
#                                       has no qn_ogm.qnd
#   qn_se/NAME.ogg                      effects and loops (BELL, WAVES, ...),
#                                       the system sounds SSE01-SSE09 and
#                                       the test sounds SE_TEST, LPSE_TEST
# Needs /usr/bin/python3 with numpy, a C compiler with libvorbis, and the qnd
# of a build (QARN_BUILD_DIR, default build/ of the checkout). The outputs
# are checked in, so a build of the demo needs none of these.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
demo="$(dirname "$here")"
build="${QARN_BUILD_DIR:-$(dirname "$(dirname "$demo")")/build}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 "$here/synth.py" "$tmp"
cc -O2 -o "$tmp/ogg_encode" "$here/ogg_encode.c" -lvorbisenc -lvorbis -logg
mkdir -p "$demo/music" "$demo/qn_se"
for n in 01 02 03 04 05; do
  "$tmp/ogg_encode" "$tmp/BGM$n.wav" "$demo/qn_ogmBGM$n.OGG" 0.3
done
: > "$demo/qn_ogm.qnd"
"$build/qnd" wady encode "$tmp/BGM01.wav" "$demo/music/M01.wady" --scale 2
for w in "$tmp"/[A-Z]*.wav; do
  name="$(basename "$w" .wav)"
  case "$name" in BGM*) continue ;; esac
  "$tmp/ogg_encode" "$w" "$demo/qn_se/$name.ogg" 0.3
done
