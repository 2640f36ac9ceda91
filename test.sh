#!/usr/bin/env bash
# Sets everything up, checks the formatting, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, runs clang-tidy on what changed, builds the
# browser edition and runs its tests in headless chromium, builds the plain Release configuration
# a packager builds (with Debian's hardening flags) and makes the Debian package from it and
# checks it where dpkg-deb is there, then gives each fuzz target a short bounded run.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh tests
tools/format.sh --check
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test
# clang-tidy on the C++ files that differ from main (none on main itself, or in a clone of it).
tools/tidy.sh --changed
# The browser edition, in headless chromium, against the test build's headless runner.
tools/web_test.sh
# What a packager runs: no preset, so warnings are only warnings, and it must build; with the
# flags dpkg-buildflags gives a Debian package build, every hardening on. The package is made from
# this build, the one optimised build of the suite here.
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release -DCHAOSLAB_DEBIAN_FLAGS=ON >/dev/null
cmake --build build/plain --parallel
# The Debian package: its files, lintian and the validators.
if command -v dpkg-deb >/dev/null; then
  rm -f build/plain/chaoslab_*.deb
  (cd build/plain && cpack -G DEB)
  tools/check_package.sh build/plain/chaoslab_*.deb
fi
tools/fuzz.sh "${FUZZ_SECONDS:-20}"
