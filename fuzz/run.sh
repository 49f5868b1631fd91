#!/usr/bin/env bash
# Runs every fuzz program in the given folder for a bounded number of inputs.
set -euo pipefail
dir=${1:-build/fuzz/fuzz}
runs=${QORVEL_FUZZ_RUNS:-20000}
shopt -s nullglob
count=0
for f in "$dir"/*; do
  [ -x "$f" ] && [ -f "$f" ] || continue
  corpus=$(mktemp -d)
  echo "fuzzing $(basename "$f") for $runs inputs"
  "$f" -runs="$runs" -max_total_time=120 -max_len=4096 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
  count=$((count + 1))
done
echo "fuzz targets run: $count"
