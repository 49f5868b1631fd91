#!/usr/bin/env bash
# Sets up a Debian machine with what running needs, builds the program alone (no tests, no
# benchmarks, no tools) and starts it in the foreground. Arguments go to the program. It runs in
# its own folder, so the configuration it saves (conf.dat) lands beside it and its settings file,
# in the build tree, not among the repository's files.
#
# Each library is compiled as one unit (QORVEL_UNITY=ON; QORVEL_UNITY=OFF in the environment turns
# that off): the headers and inline code a library's files share are compiled once, and the first
# build is 44 steps. The build prints its progress as [step/steps].
set -euo pipefail
cd "$(dirname "$0")/.."
unity="${QORVEL_UNITY:-ON}"
jobs="$(nproc)"
say() { printf '\n== %s\n' "$*"; }

say "Debian packages for building and running (scripts/setup.sh run)"
bash scripts/setup.sh run
say "Configuring build/app (unity build: $unity)"
cmake --preset app -DQORVEL_UNITY="$unity"
if [ ! -x build/app/app/qorvel ]; then
  say "First build with $jobs processors: about 16 minutes of processor time (7 minutes on 2 processors)"
else
  say "Bringing build/app up to date"
fi
start=$(date +%s)
cmake --build --preset app -j "$jobs" --target qorvel
say "Built in $(($(date +%s) - start)) s; starting build/app/app/qorvel"
cd build/app/app
exec ./qorvel "$@"
