#!/usr/bin/env bash
# Runs the on-screen tests (the cases that start their own Xvfb: the test files that include
# tests/support/x11_fixture.h) again and again and stops at the first failure: the check that they
# never fail by chance, on a loaded machine too. Each round runs every test program that holds such
# cases once, in a fresh process, narrowed to the suites of those files.
#
#   bash scripts/repeat_onscreen.sh [build-dir] [runs] [program ...]
#
# build-dir defaults to build/default, runs to 20; the programs (all that hold on-screen cases when
# none is named) must be built already. Pin it to
# the processors it may use, and load the others as a test would meet them, for example
#   taskset -c 2,3 bash scripts/repeat_onscreen.sh build/asan 20
# while another build runs on the other processors. A sanitizer build runs with the options of its
# ctest preset. Each program's output goes to <build-dir>/repeat-onscreen/<program>.log (the last
# round's; a failed round's is kept). Exits 0 when every round passed, 1 at the first failure.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/default}" && pwd)" || { echo "no build folder ${1:-$root/build/default}" >&2; exit 2; }
runs="${2:-20}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "runs must be a whole number above 0: $runs" >&2; exit 2; }
shift $(($# < 2 ? $# : 2))

if grep -q '^QORVEL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"
fi

# The suites of the on-screen test files, by the test program of their folder.
declare -A suites
while IFS= read -r file; do
  dir="$(dirname "$file")"
  program="$(sed -n 's/.*qorvel_test(\(qorvel_[a-z0-9_]*_tests\).*/\1/p' "$root/$dir/CMakeLists.txt" | head -n1)"
  [[ -n "$program" ]] || { echo "no test program in $dir/CMakeLists.txt" >&2; exit 2; }
  for suite in $(sed -n 's/^TEST\(_F\)\?(\([A-Za-z0-9_]*\),.*/\2/p' "$root/$file" | sort -u); do
    suites[$program]+="${suites[$program]:+:}$suite.*"
  done
  # A parameterized suite's cases carry the name of its instantiation in front.
  for suite in $(sed -n 's/^TEST_P(\([A-Za-z0-9_]*\),.*/\1/p' "$root/$file" | sort -u); do
    suites[$program]+="${suites[$program]:+:}*/$suite.*"
  done
done < <(cd "$root" && grep -rl --include='*.cpp' 'tests/support/x11_fixture.h' tests | sort)

programs=("$@")
if [[ ${#programs[@]} -eq 0 ]]; then
  mapfile -t programs < <(printf '%s\n' "${!suites[@]}" | sort)
fi
logs="$build/repeat-onscreen"
mkdir -p "$logs"
declare -A binary
for program in "${programs[@]}"; do
  [[ -n "${suites[$program]:-}" ]] || { echo "$program holds no on-screen cases" >&2; exit 2; }
  binary[$program]="$(find "$build/tests" -type f -name "$program" -perm -u+x -print -quit)"
  [[ -n "${binary[$program]}" ]] || { echo "$program is not built in $build" >&2; exit 2; }
done

start=$SECONDS
for ((round = 1; round <= runs; ++round)); do
  for program in "${programs[@]}"; do
    log="$logs/$program.log"
    began=$SECONDS
    # Run from the program's folder, as ctest does (screenshots and files land there).
    if ! (cd "$(dirname "${binary[$program]}")" &&
          "${binary[$program]}" --gtest_filter="${suites[$program]}" >"$log" 2>&1); then
      echo "round $round of $runs: $program FAILED after $((SECONDS - began)) s (log: $log)"
      grep -E '^\[  FAILED  \]|Failure|ERROR: AddressSanitizer|runtime error' "$log" | head -n 20
      echo "$((round - 1)) rounds passed before it, $((SECONDS - start)) s in all"
      exit 1
    fi
    passed="$(grep -o '^\[  PASSED  \] [0-9]* test' "$log" | grep -o '[0-9]*')"
    echo "round $round of $runs: $program passed ${passed:-0} cases in $((SECONDS - began)) s"
  done
done
echo "all $runs rounds passed, $((SECONDS - start)) s in all"
