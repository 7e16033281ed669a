#!/usr/bin/env bash
# Fuzzes every reader with libFuzzer, two harnesses at a time, each for SECONDS (default 600):
#   bash scripts/fuzz.sh [SECONDS [HARNESS...]]
# Builds the clang harnesses in build-fuzz; each harness works on a copy of its corpus in
# fuzz-out/<name>/corpus and leaves any crashing input in fuzz-out/<name>/ with its log.
# A crash found is kept in tests/fuzz/corpus/<name>/ under a name saying what it broke, so the
# ordinary test run replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/setup.sh --fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIX_FUZZ=ON >/dev/null
harnesses=(modelo projeto indice blocos hex ini)
[ $# -gt 0 ] && harnesses=("$@")
cmake --build build-fuzz -j "$(nproc)" --target "${harnesses[@]/#/fuzz_}"
export QT_QPA_PLATFORM=offscreen

run() {
  local h=$1 out=fuzz-out/$1
  mkdir -p "$out/corpus"
  cp -n tests/fuzz/corpus/"$h"/* "$out/corpus/" 2>/dev/null || true
  local dict=()
  [ -f tests/fuzz/"$h".dict ] && dict=(-dict=tests/fuzz/"$h".dict)
  # An input slower than the limit is a finding too; a loaded machine needs some slack over the
  # one second an input may take, so the slowest input is also reported (slowest_unit_time_sec).
  build-fuzz/bin/fuzz_"$h" "$out/corpus" "${dict[@]}" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-3}" \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/" \
    >"$out/log.txt" 2>&1 || echo "fuzz_$h stopped with a finding: see $out/log.txt"
  echo "fuzz_$h: $(grep -E '^#[0-9]+' "$out/log.txt" | tail -1)" \
    "$(grep -E '^stat::(number_of_executed_units|slowest_unit_time_sec|peak_rss_mb)' "$out/log.txt" | tr '\n' ' ')"
}

for ((i = 0; i < ${#harnesses[@]}; i += 2)); do
  run "${harnesses[i]}" &
  [ $((i + 1)) -lt ${#harnesses[@]} ] && run "${harnesses[i + 1]}" &
  wait
done
