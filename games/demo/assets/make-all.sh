#!/usr/bin/env bash
# Makes every asset of the demo again: the pictures (drawn by the make_*.py
# scripts), the music and effects (make-sounds.sh), the voices
# (make_voices.sh) and the movie (make_movie.py, last, since it shares the
# numbered-picture folder with the background animation). The outputs are
# checked in, so a build of the demo needs none of this.
#
# Needs: /usr/bin/python3 with python3-numpy, espeak-ng, the ffmpeg program,
# a C compiler with libvorbis (libvorbis-dev) and the qnd of a build
# (QARN_BUILD_DIR, default build/ of the repository):
#   sudo apt-get install python3-numpy espeak-ng ffmpeg libvorbis-dev
#   ./scripts/build.sh && games/demo/assets/make-all.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for script in "$here"/make_*.py; do
  case "$(basename "$script")" in make_movie.py) continue ;; esac
  echo "== $(basename "$script")"
  /usr/bin/python3 "$script"
done
echo "== make-sounds.sh"
"$here/make-sounds.sh"
echo "== make_voices.sh"
"$here/make_voices.sh"
echo "== make_movie.py"
/usr/bin/python3 "$here/make_movie.py"
