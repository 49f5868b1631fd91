#!/usr/bin/env bash
# Renews the pictures of docs/controls.md: builds the skin compound tests in build/default (configured
# with the tests when it is not yet), runs the on-screen gallery test on its own Xvfb, and has it cut
# every control of the gallery (examples/gallery.h) out of its shots in Daylight and Nightfall into
# docs/images/controls/<class>-<skin>.png. The same fonts and skins give the same files.
#   bash scripts/control_pictures.sh [build folder]     (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
jobs=$(nproc)
[ "$jobs" -gt 3 ] && jobs=3
[ -f "$build/CMakeCache.txt" ] || cmake --preset default -DQORVEL_TESTS=ON
cmake --build "$build" -j "$jobs" --target qorvel_skin_compound_tests
out="$PWD/docs/images/controls"
rm -rf "$out"
mkdir -p "$out"
QORVEL_CONTROL_PICTURES="$out" "$build/tests/skin/compound/qorvel_skin_compound_tests" \
  --gtest_filter='GalleryOnScreen.*'
echo "$(find "$out" -name '*.png' | wc -l) pictures in docs/images/controls"
