#!/usr/bin/env bash
# Sets up a Debian machine, builds everything and runs every test: the formatting check, the
# optimised build, the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer), the thread
# sanitizer build of the programs that test threads, and bounded runs of every fuzz program.
# Prints how long each stage took.
#
# Stages can be picked: scripts/test.sh default asan   (names: setup format default asan tsan fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
all=(setup format default asan tsan fuzz)
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all[@]}")

timings=()
report() {
  local rc=$?
  echo
  echo "==== stage times (${jobs} processors)"
  printf '%s\n' "${timings[@]}"
  echo "==== total $((SECONDS / 60)) min $((SECONDS % 60)) s$([ $rc -eq 0 ] || echo ", FAILED")"
}
trap report EXIT

# timed <label> <command...>: runs the command and records how long it took.
timed() {
  local label=$1 start=$SECONDS
  shift
  echo "==== $label"
  "$@"
  local took=$((SECONDS - start))
  timings+=("$(printf '%-16s %3d min %2d s' "$label" $((took / 60)) $((took % 60)))")
}

for stage in "${stages[@]}"; do
  case "$stage" in
    setup) timed setup bash scripts/setup.sh ;;
    format) timed format bash scripts/format.sh check ;;
    default | asan)
      timed "$stage configure" cmake --preset "$stage"
      timed "$stage build" cmake --build --preset "$stage" -j "$jobs"
      timed "$stage test" ctest --preset "$stage" -j "$jobs" ;;
    tsan)
      # Only the programs that test threads (the build preset lists them, the test preset picks
      # their thread cases).
      timed "tsan configure" cmake --preset tsan
      timed "tsan build" cmake --build --preset tsan -j "$jobs"
      timed "tsan test" ctest --preset tsan -j "$jobs" ;;
    fuzz)
      timed "fuzz configure" cmake --preset fuzz
      timed "fuzz build" cmake --build --preset fuzz -j "$jobs"
      timed "fuzz run" bash fuzz/run.sh build/fuzz/fuzz ;;
    *) echo "unknown stage $stage (stages: ${all[*]})" >&2; exit 2 ;;
  esac
done
