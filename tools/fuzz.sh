#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the code under test instrumented too) and runs each for
# a bounded time (seconds, default 20), from the seeds in fuzz/corpus and what earlier runs found.
# Fails on any finding: a crash, a sanitizer report or a broken promise; the input that shows it
# is kept in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
cmake --preset fuzz >/dev/null
targets=()
for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build --preset fuzz --target "${targets[@]}"
mkdir -p build/fuzz/findings
failed=()
for name in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  log="build/fuzz/$name.log"
  echo "fuzzing $name for ${seconds} s"
  if "build/fuzz/bin/$name" -max_total_time="$seconds" -max_len=512 -print_final_stats=1 \
       -artifact_prefix="build/fuzz/findings/$name-" "$corpus" "fuzz/corpus/$name" >"$log" 2>&1; then
    grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)" "$log" | sed "s/^/  /" || true
    grep -E "^stat::number_of_executed_units" "$log" | sed "s/^/  /" || true
  else
    echo "  $name found a fault; the end of its log ($log):"
    tail -n 25 "$log" | sed 's/^/    /'
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in build/fuzz/findings)"
  exit 1
fi
echo "fuzz targets ran without a finding"
