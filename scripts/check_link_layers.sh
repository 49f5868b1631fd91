#!/usr/bin/env bash
# Checks that the skin library's static libraries link one way, in the order cmake/layers.txt lists
# them (the skin/<folder> lines, lowest first).
# An include check (check_layers.sh) cannot see a function declared low and defined high, or a class
# whose virtual functions live in a higher folder; the linker can. For every library, the symbols it
# leaves undefined must not be defined only by a library above it.
#   bash scripts/check_link_layers.sh [build-dir]          check (exit 1 on any upward symbol)
#   bash scripts/check_link_layers.sh [build-dir] --list   print them, demangled, by library
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
mode=${2:-check}

# The skin folders, lowest first, from the one list of the layer order.
mapfile -t order < <(sed -n 's|^skin/\([a-z]*\)$|\1|p' cmake/layers.txt)
[ ${#order[@]} -gt 0 ] || { echo "check_link_layers: no skin/<folder> lines in cmake/layers.txt" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in "${order[@]}"; do
  lib="$build/skin/$name/libqorvel_skin_$name.a"
  if [ ! -f "$lib" ]; then
    echo "check_link_layers: $lib is missing (build the skin libraries first)" >&2
    exit 2
  fi
  nm -g --defined-only "$lib" | awk 'NF == 3 { print $3 }' | sort -u >"$work/def_$name"
  nm -g -u "$lib" | awk 'NF == 2 { print $2 }' | sort -u >"$work/und_$name"
done

status=0
total=0
for i in "${!order[@]}"; do
  name=${order[$i]}
  : >"$work/low"
  : >"$work/high"
  for j in "${!order[@]}"; do
    if [ "$j" -le "$i" ]; then cat "$work/def_${order[$j]}" >>"$work/low"; else cat "$work/def_${order[$j]}" >>"$work/high"; fi
  done
  sort -u -o "$work/low" "$work/low"
  sort -u -o "$work/high" "$work/high"
  comm -23 "$work/und_$name" "$work/low" | comm -12 - "$work/high" >"$work/up"
  count=$(wc -l <"$work/up")
  total=$((total + count))
  if [ "$count" -gt 0 ]; then
    status=1
    echo "skin/$name uses $count symbols defined only above it:"
    c++filt <"$work/up" | sed 's/^/  /'
  fi
done

if [ "$mode" = "--list" ]; then exit 0; fi
if [ $status -ne 0 ]; then
  echo "Call forward through a service interface declared below (skin/core/services.h, docs/architecture.md)."
  exit 1
fi
echo "link layers: the skin libraries link one way"
