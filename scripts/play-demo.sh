#!/usr/bin/env bash
# Builds everything, builds the demo game folder with qnd, and plays it.
# Extra arguments go to qarn (for example --headless --frames 120).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QARN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
ninja -C "$build" demo_game
exec "$build/qarn" "$@" "$build/demo_game"
