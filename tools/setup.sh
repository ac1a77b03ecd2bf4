#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Does nothing when everything is already present.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  lua5.4
  libgcrypt20-dev
  clang libclang-rt-14-dev
  libsdl2-dev libpng-dev libx11-dev libxtst-dev xvfb xauth xdotool
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  libfluidsynth-dev timgm6mb-soundfont
  librsvg2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
