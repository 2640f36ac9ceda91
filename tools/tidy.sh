#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy on every C++ source but the benchmarks and fuzz
# targets (or on the files given), with the test build's compile commands. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/test/compile_commands.json ] || { cmake --preset test >/dev/null; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  # The sources the test build compiles (the browser edition's own files need its compiler).
  mapfile -t files < <(git ls-files '*.cpp' | grep -v -E '^(fuzz|bench)/' |
                       while read -r f; do grep -q "\"file\": \"$PWD/$f\"" build/test/compile_commands.json && echo "$f"; done)
fi
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/test --quiet
echo "clang-tidy: ${#files[@]} files clean"
