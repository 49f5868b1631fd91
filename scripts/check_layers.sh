#!/usr/bin/env bash
# Checks that the skin library's folders include one another only downward, in the order
# cmake/layers.txt lists them (the skin/<folder> lines, lowest first).
# A file may include headers of its own folder and of the folders before it. Every include that
# points the other way must stand in scripts/layer_allowlist.txt (as "file -> header"); the list
# records the upward calls that remain and may only shrink. Lines of the list that no longer match an
# include are reported too, so the list never keeps a stale entry.
#   bash scripts/check_layers.sh          check (exit 1 on a new upward include or a stale entry)
#   bash scripts/check_layers.sh --list   print the current upward includes in the list's format
set -euo pipefail
cd "$(dirname "$0")/.."

# The skin folders, lowest first, from the one list of the layer order.
mapfile -t order < <(sed -n 's|^skin/\([a-z]*\)$|\1|p' cmake/layers.txt)
[ ${#order[@]} -gt 0 ] || { echo "check_layers: no skin/<folder> lines in cmake/layers.txt" >&2; exit 2; }
arrow=$(printf '%s -> ' "${order[@]}")
arrow=${arrow% -> }

# Every "file -> header" include whose header lies in a later folder than the file, in one pass
# over the files (a process per include is minutes on a busy machine).
current=$(
  git ls-files -z 'skin/*.h' 'skin/*.cpp' |
    xargs -0 -r grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"skin/[a-z]+/[^"]+"' |
    awk -v order="${order[*]}" '
      BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
      {
        file = $0; sub(/:.*/, "", file)
        header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
        split(file, f, "/"); split(header, h, "/")
        if ((f[2] in rank) && f[3] != "" && (h[2] in rank) && rank[h[2]] > rank[f[2]])
          print file " -> " header
      }' | sort -u
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "$current" | sed '/^$/d'
  exit 0
fi

allowed=$(grep -vE '^[[:space:]]*(#|$)' scripts/layer_allowlist.txt | sort -u || true)
new=$(comm -23 <(printf '%s\n' "$current" | sed '/^$/d') <(printf '%s\n' "$allowed" | sed '/^$/d'))
stale=$(comm -13 <(printf '%s\n' "$current" | sed '/^$/d') <(printf '%s\n' "$allowed" | sed '/^$/d'))
status=0
if [ -n "$new" ]; then
  echo "Includes against the order $arrow:"
  sed 's/^/  /' <<<"$new"
  echo "Call forward through a service interface declared below (skin/core/services.h, docs/architecture.md)."
  status=1
fi
if [ -n "$stale" ]; then
  echo "Entries of scripts/layer_allowlist.txt that no longer match an include (remove them):"
  sed 's/^/  /' <<<"$stale"
  status=1
fi
[ $status -eq 0 ] && echo "layers: $(printf '%s\n' "$current" | sed '/^$/d' | wc -l) upward includes, all listed"
exit $status
