#!/usr/bin/env bash
# Builds the browser edition and runs its tests (web/test/run.mjs) in each engine named (default
# CHAOSLAB_BROWSERS, else chromium,firefox,webkit: Debian's headless chromium, Firefox ESR, and
# WebKit's MiniBrowser through WebKitWebDriver under an Xvfb of its own), each in both of the
# page's builds (CHAOSLAB_PAGE_BUILDS, default threads,main: served cross-origin isolated, the
# worker build, "ENGINE-threads"; served without, the main build), all side by side, comparing the
# page's screens with the native headless runner of the test build (build/test, built first). Each case is told as it ends ("chromium: ok 3 - ..."), and an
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

IFS=, read -r -a builds <<<"${CHAOSLAB_PAGE_BUILDS:-threads,main}"
# One run for each engine and build, named as the engine is for the main build.
runs=()
for engine in "${engines[@]}"; do
  for b in "${builds[@]}"; do
    if [ "$b" = threads ]; then runs+=("$engine-threads"); else runs+=("$engine"); fi
  done
done

logs=$(mktemp -d)
ticker=
trap '[ -z "$ticker" ] || kill "$ticker" 2>/dev/null; rm -rf "$logs"' EXIT
pids=()
for run in "${runs[@]}"; do
  engine=${run%-threads}
  b=main
  [ "$run" = "$engine" ] || b=threads
  (cd web/test && start=$SECONDS && set +e +o pipefail &&
   CHAOSLAB_BROWSER=$engine CHAOSLAB_PAGE_BUILD=$b node run.mjs 2>&1 | tee "$logs/$run" | tell_cases "$run"
   code=${PIPESTATUS[0]}
   echo "$run: $((SECONDS - start)) s, exit $code" >>"$logs/$run"
   exit "$code") &
  pids+=($!)
done
# Every 15 s, an engine that has ended no case since the last look says that it still runs. Its
# sleep ends with it, so that nothing holds the output open once the engines are done.
(declare -A told
 for run in "${runs[@]}"; do told[$run]=0; done
 nap=
 trap '[ -z "$nap" ] || kill "$nap" 2>/dev/null; exit 0' TERM
 while sleep 15 & nap=$! && wait "$nap"; do
   for run in "${runs[@]}"; do
     [ -f "$logs/$run" ] && ! grep -q "^$run: [0-9]* s, exit" "$logs/$run" || continue
     done_now=$(grep -cE '^ *(not )?ok [0-9]+ - ' "$logs/$run")
     [ "${told[$run]}" = "$done_now" ] && echo "$run: still running, $done_now cases done"
     told[$run]=$done_now
   done
 done) &
ticker=$!
failed=0
for i in "${!runs[@]}"; do
  code=0
  wait "${pids[$i]}" || code=$?
  case "$code" in
    0) ;;
    77) echo "${runs[$i]}: browser tests skipped" ;;
    *) failed=1 ;;
  esac
done
for run in "${runs[@]}"; do
  echo "---------------------------------------- $run"
  cat "$logs/$run"
done
exit "$failed"
