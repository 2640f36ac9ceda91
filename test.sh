#!/usr/bin/env bash
# Sets everything up, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test, then gives each fuzz target a short bounded run.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
tools/fuzz.sh "${FUZZ_SECONDS:-20}"
