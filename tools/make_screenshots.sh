#!/usr/bin/env bash
# Makes the screenshots of the AppStream metainfo, data/screenshots/*.png: 1280 x 960 pictures of
# the screen as the window shows it (the runner's `png FILE 1280`), each from a script of keys,
# the same every run. Needs the optimised build (cmake --preset default && cmake --build --preset
# default). Usage: tools/make_screenshots.sh [RUNNER]
set -euo pipefail
cd "$(dirname "$0")/.."
runner="$(realpath "${1:-build/default/bin/chaoslab}")"
[ -x "$runner" ] || { echo "make_screenshots: no runner at $runner: build the default preset first" >&2; exit 1; }
out="$(pwd)/data/screenshots"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shot NAME PROGRAM: plays the script on standard input, which writes shot.png.
shot() {
  cat >"$work/$1.script"
  (cd "$work" && "$runner" --headless --script "$1.script" "$2")
  mv "$work/shot.png" "$out/$1.png"
  echo "make_screenshots: $out/$1.png"
}

# The classic game: two minutes of jumps half way to a random corner.
shot chaos-game cornerhop <<'SCRIPT'
idle
type p
idle
type {enter}
wait 120000
png shot.png 1280
SCRIPT

shot menu menu <<'SCRIPT'
idle
png shot.png 1280
SCRIPT

# Past the credit screen and the explanation page: the first of the four views.
shot fern fernplot <<'SCRIPT'
idle
type {enter}
idle
type {enter}
idle
png shot.png 1280
SCRIPT

# Past the credit screen: levels 0 to 5, one Enter each.
shot koch-snowflake kochdraw <<'SCRIPT'
idle
type {enter}
idle
type {enter}{enter}{enter}{enter}{enter}
idle
png shot.png 1280
SCRIPT
