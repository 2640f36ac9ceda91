#!/usr/bin/env bash
# Sets everything up, builds the suite and opens its menu in a window.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh window
cmake --preset default >/dev/null
cmake --build --preset default
exec build/default/bin/chaoslab "$@"
