#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
runtime_dir=$(mktemp -d)   # mode 0700
trap 'rm -rf "$runtime_dir"' EXIT
export XDG_RUNTIME_DIR="$runtime_dir"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
# Benchmarks measure the normal build; the sanitized one only runs the tests.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVIX_WERROR=ON -DTAVIX_SANITIZE=ON -DTAVIX_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"

status=0
echo "== tests: normal build =="
ctest --test-dir build-test -j "$jobs" --output-on-failure || status=1
echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build =="
ctest --test-dir build-asan -j "$jobs" --output-on-failure || status=1
exit $status
