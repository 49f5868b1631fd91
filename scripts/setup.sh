#!/usr/bin/env bash
# Installs the Debian packages Qorvel needs. Safe to run any number of times.
#   bash scripts/setup.sh        everything: building, running, testing, benchmarks, fuzzing (CI)
#   bash scripts/setup.sh run    only what building and running the program needs
set -euo pipefail

run_packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config
  # libraries the program links
  zlib1g-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev
  libx11-dev libx11-xcb-dev libxext-dev libxrender-dev libxinerama-dev libxrandr-dev
  # fonts with Cyrillic for the user interface
  fontconfig fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
)

test_packages=(
  clang clang-14 libclang-rt-14-dev lld git
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # test peers and oracles
  xvfb xdotool x11-apps x11-utils x11-xkb-utils imagemagick
  # another X program for the clipboard, a light window manager and its command-line remote
  xclip openbox wmctrl
  libmodbus-dev mbpoll socat
  libpixman-1-dev libpng-dev golang-1.19-src
  python3 python3-pil python3-numpy
  # the formatting check
  clang-format
  # the API reference (the docs stage)
  doxygen
)

packages=("${run_packages[@]}")
if [ "${1:-all}" != "run" ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
