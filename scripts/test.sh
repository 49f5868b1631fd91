#!/usr/bin/env bash
# Sets up a Debian machine, builds everything and runs every test: the formatting check, the
# optimised build (GCC), the sanitizer build (clang: AddressSanitizer + UndefinedBehaviorSanitizer
# with its function-type check; it also builds the fuzz programs), the thread sanitizer build of the
# programs that test threads, and bounded runs of every fuzz program. Prints how long each stage
# took.
#
# Stages can be picked: scripts/test.sh default asan   (names: setup format default docs consumer asan
# tsan fuzz). The docs stage writes the API reference with Doxygen (the `docs` target of the default
# build, configured here when the default stage did not run); any Doxygen warning, an undocumented
# public member too, fails it. The format stage also checks that the skin library's folders include one another only
# downward, and the default stage that their libraries link one way. The consumer stage builds a
# small outside program against the default build, installed and as a subproject
# (tests/consumer/check.sh); it needs the default stage's build. The fuzz stage runs the fuzz
# programs of the sanitizer build (and builds them when the asan stage did not run). The asan stage
# also runs the table of every published event (tests/skin/compound/freed_by_any_event_test.cpp):
# all of it on 8 processors or more, a slice that changes from commit to commit on fewer (below).
#
# What keeps the run short: the sanitizer, thread sanitizer and fuzz presets compile each library
# and program as one unit (QORVEL_UNITY); the sanitizer build is clang's, builds the fuzz programs
# against its own libraries, precompiles the headers the test programs share (QORVEL_PCH) and
# compiles the test programs' own code without optimisation or fuzz counters; on fewer than 4
# processors the optimised build leaves the test programs to the sanitizer build; test programs run
# as a few processes each (QORVEL_TEST_SHARDS, GoogleTest sharding), the longest started first
# (COST); the thread sanitizer build compiles only the test files of the cases it runs; every build
# links its programs with lld (cmake/Qorvel.cmake, QORVEL_LLD): in the sanitizer build the system
# linker spent an eighth of the build linking its forty programs, lld a third of that (measured on a
# loaded machine, pinned to 2 processors: 16 s of processor time against 6 s for the forms test
# program, 13 s against 4 s for the program); the fuzz run keeps a fixed budget.
#
# Left as they are, measured: the X11 test files of a program compiled as one unit (each on its own
# costs some 9 s of processor time in the sanitizer build, a third of the test programs' compile
# time) do not build, since the X11 macros (None, Status ...) break the headers a later file of the
# unit includes first, and the files' own helper names clash. The longest tests of the asan stage
# are the gallery's legibility checks (GalleryOnScreen: a capture of the whole screen for each of
# some fifty controls, in each skin) and the two tables of death tests of the compound controls
# (each case a new process).
#
# Time budget: at most 40 minutes on 2 processors with the compiler cache off while other builds
# load the machine's other processors (`CCACHE_DISABLE=1 taskset -c 0,1 bash .ci/run`). Past
# measurements and the steps taken to meet the budget are in the history of this file.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
all=(setup format default docs consumer asan tsan fuzz)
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

# Tests that may skip here: the thread check exists only in debug builds, and file permissions do
# not hold for the superuser (CI runs as root). Any other skipped test (an on-screen test whose X
# server or tool is missing, say) fails the run: CI installs them all (the shares of the event
# table that a run leaves out are not run at all, below).
allowed_skips='WindowBasics.AnotherThreadChangingAWindowStopsADebugBuild|Namespace.UnreadableFolderFailsToEnumerate'

# ctest runs each test program as this many processes, each taking every n-th case (GoogleTest's
# sharding): a process per case spent most of the sanitizer tests starting programs.
shards=$((jobs < 4 ? 4 : jobs))

# The table of every published event (tests/skin/compound/freed_by_any_event_test.cpp) runs in the
# asan test stage, its 32 shares as ctest tests of their own (FreedByAnyEvent/<share>) that ctest
# starts first. Under the sanitizer the whole table costs about 30 processor minutes, a share about
# one (measured on a loaded 8-processor machine): on 8 processors or more every share runs, about
# 4 minutes more for the stage; on 4 to 7 a slice of a quarter of the shares (8 processor minutes,
# 2 minutes more on 4), on fewer a slice of a sixteenth (two shares, about 2 processor minutes, a
# minute more on 2 processors). The slice moves with the commit: the k-th commit of the history
# (counted by git; the value of its hash when the clone is shallow) runs slice k modulo n, so that
# n successive commits go through every row. The stage prints the slice in force, and ctest leaves
# the other shares' tests out. QORVEL_EVENT_TABLE set by the caller (all, or <k>/<n>) is kept,
# for this stage only.
table_asked=${QORVEL_EVENT_TABLE:-}
unset QORVEL_EVENT_TABLE
event_table_slice() {
  if [ -n "$table_asked" ]; then
    # A slice that names no share would run none of the table, unseen.
    if [[ $table_asked =~ ^([0-9]+)/([0-9]+)$ ]] &&
      ! ((10#${BASH_REMATCH[1]} < 10#${BASH_REMATCH[2]} && 10#${BASH_REMATCH[2]} <= 32)); then
      echo "QORVEL_EVENT_TABLE=$table_asked: a slice is <k>/<n>, 0 <= k < n <= 32" >&2
      return 1
    fi
    echo "$table_asked"
    return
  fi
  if [ "$jobs" -ge 8 ]; then
    echo all
    return
  fi
  local n=$((jobs >= 4 ? 4 : 16)) count
  if [ "$(git rev-parse --is-shallow-repository 2>/dev/null)" = false ]; then
    count=$(git rev-list --count HEAD)
  else
    count=$((16#$(git rev-parse --short=7 HEAD 2>/dev/null || date +%j)))
  fi
  echo "$((count % n))/$n"
}

# table_outside <slice>: the ctest tests of the shares the slice leaves out, as a pattern for
# ctest -E (a share's test would only start the program and find nothing to run); none for "all".
table_outside() {
  [[ $1 =~ ^([0-9]+)/([0-9]+)$ ]] || return 0
  local k=$((10#${BASH_REMATCH[1]})) n=$((10#${BASH_REMATCH[2]})) share out=()
  for ((share = 0; share < 32; share++)); do
    ((share % n == k)) || out+=("$share")
  done
  local IFS='|'
  echo "^FreedByAnyEvent/(${out[*]})\$"
}

# run_tests <preset> [ctest arguments]: ctest, then fails on a test case that skipped unless it is
# allowed above. Each shard writes its cases' results to build/<preset>/test-results/.
run_tests() {
  local log results=build/$1/test-results
  log=$(mktemp)
  rm -rf "$results"
  ctest --preset "$1" -j "$jobs" "${@:2}" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local skipped
  skipped=$({
    grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)' "$log" | sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/'
    if [ -d "$results" ]; then
      find "$results" -name '*.xml' -exec grep -h '<testcase .*result="skipped"' {} + |
        sed -E 's/.*<testcase name="([^"]*)".* classname="([^"]*)".*/\2.\1/'
    fi
  } | grep -v -x -E "$allowed_skips" || true)
  rm -f "$log"
  if [ -n "$skipped" ]; then
    echo "Tests skipped (a missing X server or tool?):"
    sed 's/^/  /' <<<"$skipped"
    return 1
  fi
  return "$rc"
}

# timed <label> <command...>: runs the command and records how long it took.
timed() {
  local label=$1 start=$SECONDS
  shift
  echo "==== $label"
  "$@"
  local took=$((SECONDS - start))
  echo "==== $label took $((took / 60)) min $((took % 60)) s"
  timings+=("$(printf '%-16s %3d min %2d s' "$label" $((took / 60)) $((took % 60)))")
}

for stage in "${stages[@]}"; do
  case "$stage" in
    setup) timed setup bash scripts/setup.sh ;;
    format)
      timed format bash scripts/format.sh check
      timed layers bash scripts/check_layers.sh ;;
    default)
      if [ "$jobs" -lt 4 ] && [ -z "${QORVEL_FULL_DEFAULT:-}" ]; then
        # A small machine: the sanitizer build compiles and runs every test program, so this one
        # builds the program and the benchmarks only (QORVEL_FULL_DEFAULT=1 builds and runs all),
        # as one unit per target and without debug information: it proves the optimised build
        # compiles without a warning. For debugging, configure build/default again with
        # -DQORVEL_UNITY=OFF and the build type's usual flags.
        timed "default configure" cmake --preset default -DQORVEL_TESTS=OFF -DQORVEL_UNITY=ON \
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
        timed "default build" cmake --build --preset default -j "$jobs"
        timed "link layers" bash scripts/check_link_layers.sh build/default
      else
        timed "default configure" cmake --preset default -DQORVEL_TESTS=ON -DQORVEL_TEST_SHARDS="$shards"
        timed "default build" cmake --build --preset default -j "$jobs"
        timed "link layers" bash scripts/check_link_layers.sh build/default
        # The event table runs in the sanitizer build only.
        timed "default test" run_tests default -E "^FreedByAnyEvent/"
      fi ;;
    docs)
      [ -f build/default/CMakeCache.txt ] || timed "docs configure" cmake --preset default
      timed docs cmake --build --preset default --target docs ;;
    consumer) timed consumer bash tests/consumer/check.sh build/default "$jobs" ;;
    asan)
      # Built by clang, with the fuzz programs (the fuzz stage runs them).
      timed "asan configure" cmake --preset asan -DQORVEL_TEST_SHARDS="$shards"
      timed "asan build" cmake --build --preset asan -j "$jobs"
      table=$(event_table_slice) || exit 2
      echo "==== event table: QORVEL_EVENT_TABLE=$table (all: every share; k/n: the slice k of n)"
      outside=$(table_outside "$table")
      QORVEL_EVENT_TABLE=$table timed "asan test" run_tests asan ${outside:+-E "$outside"} ;;
    tsan)
      # Only the programs that test threads (the build preset lists them, the test preset picks
      # their thread cases).
      timed "tsan configure" cmake --preset tsan -DQORVEL_TEST_SHARDS="$shards"
      timed "tsan build" cmake --build --preset tsan -j "$jobs"
      timed "tsan test" run_tests tsan ;;
    fuzz)
      # The fuzz programs come from the sanitizer build (built here when the asan stage did not run).
      [ -f build/asan/CMakeCache.txt ] || timed "fuzz configure" cmake --preset asan -DQORVEL_TEST_SHARDS="$shards"
      timed "fuzz build" cmake --build --preset asan -j "$jobs" --target qorvel_fuzzers
      timed "fuzz run" bash fuzz/run.sh build/asan/fuzz ;;
    *) echo "unknown stage $stage (stages: ${all[*]})" >&2; exit 2 ;;
  esac
done
