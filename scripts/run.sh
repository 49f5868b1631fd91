#!/usr/bin/env bash
# Sets up a Debian machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target qorvel
exec build/default/app/qorvel "$@"
