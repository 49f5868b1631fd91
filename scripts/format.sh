#!/usr/bin/env bash
# Formatting of the C++ sources with the tree's .clang-format.
#
#   scripts/format.sh check   fails (exit 1) on code that clang-format would change
#   scripts/format.sh fix     formats that code in place
#   scripts/format.sh list    prints the files and the lines that are checked
#
# Every C++ file is checked whole (the tree was formatted in one commit). QORVEL_FORMAT_BASE=<commit>
# checks only the code changed since that commit instead: a file added since then whole, a
# modified file in the lines that changed.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${QORVEL_FORMAT_BASE:-all}
mode=${1:-check}
case "$mode" in check | fix | list) ;; *) echo "usage: $0 check|fix|list" >&2; exit 2 ;; esac
command -v clang-format > /dev/null || { echo "format: clang-format is missing (bash scripts/setup.sh)" >&2; exit 2; }

if [ "$base" != all ] && ! git cat-file -e "$base^{commit}" 2> /dev/null; then
  echo "format: base commit $base is not in this checkout (a shallow clone?); nothing checked" >&2
  exit 0
fi

sources=('*.cpp' '*.h' '*.c')
whole=()
partial=()
if [ "$base" = all ]; then
  mapfile -t whole < <(git ls-files -- "${sources[@]}")
else
  mapfile -t whole < <({ git diff --name-only --diff-filter=A "$base" -- "${sources[@]}"
                         git ls-files --others --exclude-standard -- "${sources[@]}"; } | sort -u)
  mapfile -t partial < <(git diff --name-only --diff-filter=M "$base" -- "${sources[@]}")
fi

# --lines=first:last for every hunk of the file's change since the base.
line_ranges() {
  git diff -U0 "$base" -- "$1" | sed -nE 's/^@@ -[0-9,]+ \+([0-9]+)(,([0-9]+))? @@.*/\1 \3/p' |
    while read -r first count; do
      count=${count:-1}
      [ "$count" -gt 0 ] && echo "--lines=$first:$((first + count - 1))"
    done
}

status=0
run() {  # run <file> [--lines=...]...
  local file=$1
  shift
  case "$mode" in
    list) echo "$file $*" ;;
    check) clang-format --dry-run -Werror "$@" "$file" || status=1 ;;
    fix) clang-format -i "$@" "$file" ;;
  esac
}
# Whole files go to clang-format in batches, as many at once as there are processors.
if [ "$mode" = list ]; then
  for f in "${whole[@]}"; do run "$f"; done
elif [ ${#whole[@]} -gt 0 ]; then
  flags=(-i)
  [ "$mode" = check ] && flags=(--dry-run -Werror)
  printf '%s\0' "${whole[@]}" | xargs -0 -n 16 -P "$(nproc)" clang-format "${flags[@]}" || status=1
fi
for f in "${partial[@]}"; do
  mapfile -t ranges < <(line_ranges "$f")
  [ ${#ranges[@]} -gt 0 ] && run "$f" "${ranges[@]}"
done
if [ "$mode" = check ]; then
  if [ $status -ne 0 ]; then echo "format: run scripts/format.sh fix" >&2; else echo "format: code is formatted"; fi
fi
exit $status
