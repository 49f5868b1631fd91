#!/usr/bin/env bash
# Runs every fuzz program in the given folder for a bounded time, several side by side.
#
# Each program starts from its seed inputs (fuzz/seeds/<program>/, copied to a scratch corpus so
# the tree is never written) and stops after QORVEL_FUZZ_RUNS inputs or its share of time, whichever
# comes first. QORVEL_FUZZ_JOBS programs run at once (default: the number of processors). The whole
# run keeps to QORVEL_FUZZ_BUDGET seconds of wall time (default 200): each program gets
# budget * jobs / programs seconds, at least 20 and at most 120 (QORVEL_FUZZ_SECONDS sets it
# directly). The run fails when any program finds a crash or a sanitizer reports anything (the
# fuzz build aborts on undefined behaviour, and the options below halt on any report); its log
# is printed. Inputs are at most 4096 bytes, or the length max_len_of gives a program.
set -euo pipefail
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-build/fuzz/fuzz}
runs=${QORVEL_FUZZ_RUNS:-1000000}
budget=${QORVEL_FUZZ_BUDGET:-200}
jobs=${QORVEL_FUZZ_JOBS:-$(nproc)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

programs=()
for f in "$dir"/*; do
  [ -x "$f" ] && [ -f "$f" ] && programs+=("$f")
done

if [ -n "${QORVEL_FUZZ_SECONDS:-}" ]; then
  seconds=$QORVEL_FUZZ_SECONDS
else
  seconds=$((budget * jobs / (${#programs[@]} > 0 ? ${#programs[@]} : 1)))
  [ "$seconds" -lt 20 ] && seconds=20
  [ "$seconds" -gt 120 ] && seconds=120
fi

max_len_of() {  # max_len_of <name>: the longest input a program is given (whole skins are larger)
  case $1 in
    fuzz_skin_description) echo 1048576 ;;
    fuzz_skin_load) echo 65536 ;;
    framework_form_reader_fuzz) echo 2097152 ;;  # thousands of components, a large collection
    *) echo 4096 ;;
  esac
}

one() {  # one <program>: fuzzes it, leaves <name>.log and <name>.rc in the scratch folder
  local f=$1 name corpus start
  name=$(basename "$f")
  corpus="$scratch/$name.corpus"
  mkdir -p "$corpus"
  if [ -d "$here/seeds/$name" ]; then cp "$here/seeds/$name"/* "$corpus"/ 2> /dev/null || true; fi
  start=$SECONDS
  local rc=0
  "$f" -runs="$runs" -max_total_time="$seconds" -max_len="$(max_len_of "$name")" -print_final_stats=1 \
    -artifact_prefix="$scratch/$name-" "$corpus" > "$scratch/$name.log" 2>&1 || rc=$?
  # A sanitizer report that did not stop the program still fails it.
  if [ "$rc" = 0 ] && grep -qE 'runtime error:|ERROR: (Address|Undefined|Leak)Sanitizer' "$scratch/$name.log"; then
    rc=1
  fi
  echo "$rc" > "$scratch/$name.rc"
  printf '%-36s exit %d in %3d s, %5d seeds, %s\n' "$name" "$rc" $((SECONDS - start)) \
    "$(find "$here/seeds/$name" -type f 2> /dev/null | wc -l)" \
    "$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$scratch/$name.log" | grep -oE '[0-9]+$' | sed 's/$/ inputs/')"
}
export -f one max_len_of
export scratch here runs seconds

echo "fuzzing ${#programs[@]} programs, $jobs at a time, each for $runs inputs or $seconds s"
printf '%s\n' "${programs[@]}" | xargs -r -P "$jobs" -I{} bash -c 'one "$1"' _ {}

failed=0
for f in "${programs[@]}"; do
  name=$(basename "$f")
  if [ "$(cat "$scratch/$name.rc" 2> /dev/null || echo 1)" != 0 ]; then
    echo "---- $name failed:"
    tail -n 40 "$scratch/$name.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz programs run: ${#programs[@]}, failed: $failed"
[ "$failed" -eq 0 ]
