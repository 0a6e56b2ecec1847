#!/usr/bin/env bash
# Builds everything and runs every test (unit and end-to-end).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QARN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" "$@"
jobs="$(nproc)"
cd "$build"
ctest --output-on-failure -j "$jobs"
