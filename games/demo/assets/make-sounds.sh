#!/usr/bin/env bash
# Makes the demo's sounds: the harbour theme as the WADY track music/M01.wady
# and the effects BELL and WAVES as Ogg Vorbis in qn_se/. Needs python3, a C
# compiler with libvorbis, and the qnd of a build (QARN_BUILD_DIR, default
# build/). The outputs are checked in, so a build of the demo needs none of
# these.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
demo="$(dirname "$here")"
build="${QARN_BUILD_DIR:-$(dirname "$(dirname "$demo")")/build}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
python3 "$here/synth.py" "$tmp"
cc -O2 -o "$tmp/ogg_encode" "$here/ogg_encode.c" -lvorbisenc -lvorbis -logg
mkdir -p "$demo/music" "$demo/qn_se"
"$build/qnd" wady encode "$tmp/M01.wav" "$demo/music/M01.wady"
for s in BELL WAVES; do "$tmp/ogg_encode" "$tmp/$s.wav" "$demo/qn_se/$s.ogg"; done
