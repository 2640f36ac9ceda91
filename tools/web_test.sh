#!/usr/bin/env bash
# Builds the browser edition and runs its tests (web/test/run.mjs) in each engine of
# CHAOSLAB_BROWSERS (default chromium,firefox,webkit: Debian's headless chromium, Firefox ESR, and
# WebKit's MiniBrowser through WebKitWebDriver under an Xvfb of its own), the engines side by
# side, comparing the page's screens with the native headless runner of the test build
# (build/test, built first). Skips, and says so, where emscripten or an engine is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh tests  # the npm packages, when missing
if ! command -v emcc >/dev/null; then
  echo "browser tests skipped: emscripten is missing (tools/setup.sh installs it)"
  exit 0
fi
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web
IFS=, read -r -a engines <<<"${CHAOSLAB_BROWSERS:-chromium,firefox,webkit}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for engine in "${engines[@]}"; do
  (cd web/test && start=$SECONDS && set +e &&
   CHAOSLAB_BROWSER=$engine node run.mjs >"$logs/$engine" 2>&1
   code=$?
   echo "$engine: $((SECONDS - start)) s, exit $code" >>"$logs/$engine"
   exit "$code") &
  pids+=($!)
done
failed=0
for i in "${!engines[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  echo "---------------------------------------- ${engines[$i]}"
  cat "$logs/${engines[$i]}"
  case "$code" in
    0) ;;
    77) echo "${engines[$i]}: browser tests skipped" ;;
    *) failed=1 ;;
  esac
done
exit "$failed"
