#!/usr/bin/env bash
# Builds the browser edition and runs its tests in Debian's headless chromium (web/test/run.mjs),
# comparing its screens with the native headless runner of the test build (build/test, built
# first). Skips, and says so, where emscripten or chromium is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh tests  # the npm packages, when missing
if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
  echo "browser tests skipped: emscripten or chromium is missing (tools/setup.sh installs them)"
  exit 0
fi
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
set +e
(cd web/test && node run.mjs)
code=$?
set -e
if [ "$code" -eq 77 ]; then
  echo "browser tests skipped"
  exit 0
fi
exit "$code"
