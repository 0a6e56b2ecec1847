#!/usr/bin/env bash
# Installs the Debian packages that building and testing QARN need, when
# they are missing (through sudo when not root).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev libjpeg62-turbo-dev
  libgtest-dev libbenchmark-dev
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-wqy-zenhei
  # the screen-mode tests open a real window on a virtual X display
  xvfb
)
# Vorbis and FFmpeg only for a build with -DQARN_MEDIA_LIBS=ON.
if [ "${QARN_WITH_MEDIA:-0}" = 1 ]; then
  packages+=(libvorbis-dev libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev)
fi
if [ "${QARN_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
