#!/usr/bin/env bash
# Sets up a Debian machine with what running needs, builds the program alone (no tests, no
# benchmarks) with the skin author's tool (build/app/tools/skintool/skintool) and starts it in the
# foreground. Arguments go to the program. It runs in its own folder, so the configuration it saves
# (conf.dat) lands beside it and its settings file, in the build tree, not among the repository's
# files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh run
cmake --preset app
cmake --build --preset app -j "$(nproc)" --target qorvel skintool
cd build/app/app
exec ./qorvel "$@"
