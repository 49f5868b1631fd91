#!/usr/bin/env bash
# Lists the skin library's mutable namespace-scope variables: the writable data (.bss, .data,
# thread-local) that the skin folders' static libraries define, less vtables, type information,
# guard variables and function-local statics (--locals lists those too). One line per variable:
# folder, object file, name; then a count per folder. A const object that needs a constructor
# (a const std::string) lands in .bss as well and is listed: read the name's definition before
# moving it.
#   bash scripts/state_vars.sh [--locals] [build-dir] [folder...]
set -euo pipefail

locals=0
if [[ "${1:-}" == "--locals" ]]; then
    locals=1
    shift
fi
build="${1:-build/default}"
shift || true
folders=("$@")
[[ ${#folders[@]} -gt 0 ]] || folders=(core graphics forms windows controls compound)

total=0
for folder in "${folders[@]}"; do
    lib="$build/skin/$folder/libqorvel_skin_$folder.a"
    [[ -f "$lib" ]] || { echo "missing $lib (build it first)" >&2; exit 1; }
    list=$(nm -C --defined-only --format=sysv "$lib" | awk -F'|' -v folder="$folder" -v locals="$locals" '
        /^Symbols from / { obj = $0; sub(/.*\[/, "", obj); sub(/\].*/, "", obj); next }
        NF < 7 { next }
        {
            name = $1; sub(/ +$/, "", name)
            section = $7; gsub(/ /, "", section)
            if (section !~ /^\.(bss|data|tbss|tdata)/ || section ~ /^\.data\.rel\.ro/) next
            if (name !~ /^skin::/) next
            if (name ~ /^(vtable|typeinfo|guard variable|VTT|construction vtable) /) next
            plain = name; gsub(/\(anonymous namespace\)/, "", plain)
            if (plain ~ /\)::/ && (locals == 0 || name ~ /::StaticClass\(\)::info$/)) next
            if (!seen[name]++) print folder "\t" obj "\t" name
        }' | sort -k3)
    n=0
    [[ -z "$list" ]] || { echo "$list"; n=$(grep -c . <<<"$list"); }
    echo "# $folder: $n"
    total=$((total + n))
done
echo "# total: $total"
