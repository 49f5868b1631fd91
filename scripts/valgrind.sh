#!/usr/bin/env bash
# Runs test programs under valgrind's memcheck and fails on any error it reports: by default the
# window, forms and controls programs of the skinning library, whose cases show windows on their own
# Xvfb. Slow (the forms, windows and controls programs took 10, 4 and 2 minutes in four shards each
# on a busy eight-core machine), so not part of scripts/test.sh: a maintainer runs it after
# changing painting, the presenter or the window handlers.
#
#   bash scripts/valgrind.sh [build-dir] [program ...]
#
# build-dir defaults to build/default (an optimised build with debug information, configured with
# -DQORVEL_TESTS=ON); the programs must be built already. Each program runs as
# QORVEL_VALGRIND_SHARDS (default 6) GoogleTest shards side by side; GTEST_FILTER narrows the cases.
# The logs go to <build-dir>/valgrind/<program>-<shard>.log. Errors that come from the X and system
# libraries are suppressed in tests/valgrind.supp, each with its reason; ours are fixed, not
# suppressed. Leaks are left to the asan stage (LeakSanitizer).
#
# Under valgrind every step runs tens of times slower: QORVEL_PUMP_DEADLINE_SCALE stretches the
# deadline of the tests' waits on conditions (tests/support/pump.h) to match.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/default}" && pwd)" || { echo "no build folder ${1:-$root/build/default}" >&2; exit 2; }
[[ $# -gt 0 ]] && shift
programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  programs=(qorvel_skin_windows_tests qorvel_skin_forms_tests qorvel_skin_controls_tests)
fi
shards="${QORVEL_VALGRIND_SHARDS:-6}"
export QORVEL_PUMP_DEADLINE_SCALE="${QORVEL_PUMP_DEADLINE_SCALE:-30}"

command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
logs="$build/valgrind"
mkdir -p "$logs"

# Where a program lives and runs: its folder under tests/ in the build tree (ctest's working
# directory for it).
find_program() {
  find "$build/tests" -type f -name "$1" -perm -u+x -print -quit
}

status=0
for name in "${programs[@]}"; do
  exe="$(find_program "$name")"
  if [[ -z "$exe" ]]; then
    echo "$name: not built in $build" >&2
    status=1
    continue
  fi
  start=$SECONDS
  pids=()
  for ((i = 0; i < shards; ++i)); do
    (
      cd "$(dirname "$exe")" || exit 2
      GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" \
        valgrind --tool=memcheck --error-exitcode=99 --leak-check=no --track-origins=yes \
        --num-callers=40 --fair-sched=yes --suppressions="$root/tests/valgrind.supp" \
        --log-file="$logs/$name-$i.log" "$exe" >"$logs/$name-$i.out" 2>&1
    ) &
    pids+=($!)
  done
  failed=0
  for ((i = 0; i < shards; ++i)); do
    wait "${pids[$i]}"
    rc=$?
    errors="$(grep -Eo 'ERROR SUMMARY: [0-9]+' "$logs/$name-$i.log" | tail -n 1 | grep -Eo '[0-9]+$')"
    if [[ $rc -ne 0 ]]; then
      failed=1
      echo "$name shard $i: exit $rc, ${errors:-?} valgrind errors (see $logs/$name-$i.log, .out)"
    fi
  done
  echo "$name: $([[ $failed -eq 0 ]] && echo clean || echo FAILED) in $((SECONDS - start)) s"
  [[ $failed -eq 0 ]] || status=1
done
exit $status
