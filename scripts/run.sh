#!/usr/bin/env bash
# Sets up a Debian machine with what running needs, builds the program alone (no tests, no
# benchmarks) with the skin author's tool (build/app/tools/skintool/skintool) and starts it in
# the foreground. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake --preset app
cmake --build --preset app -j "$(nproc)" --target qorvel skintool
exec build/app/app/qorvel "$@"
