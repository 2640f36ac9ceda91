#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake --preset fuzz >/dev/null
targets=()
for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build --preset fuzz --target "${targets[@]}"
for name in "${targets[@]}"; do
  target="build/fuzz/bin/$name"
  corpus="build/fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  echo "fuzzing $(basename "$target") for ${seconds} s"
  "$target" -max_total_time="$seconds" -max_len=512 -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
done
echo "fuzz targets ran without a finding"
