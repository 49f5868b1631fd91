#!/usr/bin/env bash
# The library in a program of someone else's (tests/consumer), both ways a developer takes it:
#  1. installed: the given build is installed into a temporary prefix, the consumer is built against
#     it with find_package(Qorvel) and run headless, finding the installed skins through
#     XDG_DATA_DIRS; the same program is also compiled and linked with pkg-config;
#  2. as a subproject: add_subdirectory of this source tree (in <build>/consumer, kept between
#     runs): it configures, finds the shipped skins, and the program's files compile against it.
# Usage: tests/consumer/check.sh [BUILD_DIR (default build/default)] [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
jobs=${2:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/tmp}/qorvel-consumer-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Headless runs: no display, and no skins of the machine's own data folders.
run() { env -u DISPLAY QORVEL_HEADLESS=1 XDG_DATA_HOME="$work/none" "$@"; }
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")

echo "== installed package"
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
# The users' skins only: the diagnostic skin stays with the tests and tools.
skins=$(cd "$work/prefix/share/qorvel/skins" && echo *)
[ "$skins" = "Daylight.tsz Nightfall.tsz" ] || { echo "installed skins: $skins" >&2; exit 1; }
cmake -S "$root/tests/consumer" -B "$work/package" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_PREFIX_PATH="$work/prefix" > "$work/configure.log"
cmake --build "$work/package" -j "$jobs"
out=$(XDG_DATA_DIRS="$work/prefix/share" run "$work/package/consumer_skin")
echo "$out"
grep -q "from $work/prefix/share/qorvel/skins: loaded" <<< "$out"
run "$work/package/consumer_framework"

echo "== pkg-config"
pc_dir=$(dirname "$(find "$work/prefix" -name qorvel.pc)")
# shellcheck disable=SC2046
g++ -std=c++20 -o "$work/consumer_pc" "$root/tests/consumer/skin_main.cpp" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs qorvel)
XDG_DATA_DIRS="$work/prefix/share" run "$work/consumer_pc"

echo "== subproject"
# The tree configures as a subproject and the program's files compile against its targets, with the
# include folders and definitions they carry. Linking and running the same libraries is what the
# installed package proved above, so the libraries are not compiled a third time here (on a small
# machine that took minutes of CI).
cmake -S "$root/tests/consumer" -B "$build/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DQORVEL_UNITY=ON -DQORVEL_SOURCE="$root" \
  > "$work/configure-subproject.log"
cmake --build "$build/consumer" -j "$jobs" --target \
  CMakeFiles/consumer_skin.dir/skin_main.cpp.o CMakeFiles/consumer_framework.dir/framework_main.cpp.o
echo "== consumer check passed"
