#!/usr/bin/env bash
# Redraws the README's pictures of the first run (docs/img/*.png) from the real program: the
# end-to-end walk under Xvfb, capturing the window at its main steps. Not part of the tests.
#   bash scripts/capturas.sh [BUILD_DIR]     (default: build, as scripts/run.sh lays it out)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${1:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target tavix tavix-cli simulador
mkdir -p docs/img
bash tests/e2e/tst_programa.sh "$build" docs/img
ls -l docs/img
