#!/usr/bin/env bash
# Sets everything up, checks the formatting, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, builds the plain Release configuration a packager
# builds, then gives each fuzz target a short bounded run.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
tools/format.sh --check
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
# What a packager runs: no preset, so warnings are only warnings, and it must build.
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/plain --parallel
tools/fuzz.sh "${FUZZ_SECONDS:-20}"
