#!/usr/bin/env bash
# Renews the pictures of docs/controls.md and the README's gallery pictures: builds the skin compound
# tests in build/default (configured with the tests when it is not yet, or was without them), runs
# the on-screen gallery test on its own Xvfb, and has it write its shots of the whole gallery
# (examples/gallery.h) in Daylight and Nightfall into docs/images/gallery-<skin>.png and cut every
# control out of them into docs/images/controls/<class>-<skin>.png. The same fonts and skins give
# the same files.
#   bash scripts/control_pictures.sh [build folder]     (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
jobs=$(nproc)
[ "$jobs" -gt 3 ] && jobs=3
# A build folder without the tests (the test command's on fewer than 4 processors) gets them.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset default -DQORVEL_TESTS=ON
elif ! grep -q '^QORVEL_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -B "$build" -DQORVEL_TESTS=ON
fi
cmake --build "$build" -j "$jobs" --target qorvel_skin_compound_tests
out="$PWD/docs/images/controls"
rm -rf "$out"
mkdir -p "$out"
QORVEL_CONTROL_PICTURES="$out" QORVEL_GALLERY_PICTURES="$PWD/docs/images" \
  "$build/tests/skin/compound/qorvel_skin_compound_tests" \
  --gtest_filter='GalleryOnScreen.*'
echo "$(find "$out" -name '*.png' | wc -l) pictures in docs/images/controls, the gallery in docs/images/gallery-*.png"
