#!/usr/bin/env bash
# Builds the browser edition and runs its tests (web/test/run.mjs) in each engine named (default
# CHAOSLAB_BROWSERS, else chromium,firefox,webkit: Debian's headless chromium, Firefox ESR, and
# WebKit's MiniBrowser through WebKitWebDriver under an Xvfb of its own), the engines side by
# side, comparing the page's screens with the native headless runner of the test build
# (build/test, built first). Each case is told as it ends ("chromium: ok 3 - ..."), and an
# engine that ends none for 15 s says that it still runs; each engine's whole report follows at
# the end. Skips,
# and says so, where emscripten or an engine is missing.
#   tools/web_test.sh [--no-build] [ENGINE...]
# --no-build runs the tests on the site and runner already built, installing nothing: the
# browser tests of ctest (ctest --preset browser) run it so.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
if [ "${1:-}" = --no-build ]; then
  build=0
  shift
fi
if [ $# -gt 0 ]; then
  engines=("$@")
else
  IFS=, read -r -a engines <<<"${CHAOSLAB_BROWSERS:-chromium,firefox,webkit}"
fi
export NODE_PATH=/usr/share/nodejs
if [ "$build" = 1 ]; then
  tools/setup.sh tests  # the npm packages, when missing
  if ! command -v emcc >/dev/null; then
    echo "browser tests skipped: emscripten is missing (tools/setup.sh installs it)"
    exit 0
  fi
  cmake --preset web >/dev/null
  cmake --build --preset web
fi

# The cases of an engine's report as they end, the engine's name in front (a case's parts
# indented under it).
tell_cases() {
  local line
  while IFS= read -r line; do
    [[ $line =~ ^\ *(not\ ok|ok)\ [0-9]+\ -\  ]] && echo "$1: $line"
  done
  return 0
}

logs=$(mktemp -d)
ticker=
trap '[ -z "$ticker" ] || kill "$ticker" 2>/dev/null; rm -rf "$logs"' EXIT
pids=()
for engine in "${engines[@]}"; do
  (cd web/test && start=$SECONDS && set +e +o pipefail &&
   CHAOSLAB_BROWSER=$engine node run.mjs 2>&1 | tee "$logs/$engine" | tell_cases "$engine"
   code=${PIPESTATUS[0]}
   echo "$engine: $((SECONDS - start)) s, exit $code" >>"$logs/$engine"
   exit "$code") &
  pids+=($!)
done
# Every 15 s, an engine that has ended no case since the last look says that it still runs. Its
# sleep ends with it, so that nothing holds the output open once the engines are done.
(declare -A told
 for engine in "${engines[@]}"; do told[$engine]=0; done
 nap=
 trap '[ -z "$nap" ] || kill "$nap" 2>/dev/null; exit 0' TERM
 while sleep 15 & nap=$! && wait "$nap"; do
   for engine in "${engines[@]}"; do
     [ -f "$logs/$engine" ] && ! grep -q "^$engine: [0-9]* s, exit" "$logs/$engine" || continue
     done_now=$(grep -cE '^ *(not )?ok [0-9]+ - ' "$logs/$engine")
     [ "${told[$engine]}" = "$done_now" ] && echo "$engine: still running, $done_now cases done"
     told[$engine]=$done_now
   done
 done) &
ticker=$!
failed=0
for i in "${!engines[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  case "$code" in
    0) ;;
    77) echo "${engines[$i]}: browser tests skipped" ;;
    *) failed=1 ;;
  esac
done
for engine in "${engines[@]}"; do
  echo "---------------------------------------- $engine"
  cat "$logs/$engine"
done
exit "$failed"
