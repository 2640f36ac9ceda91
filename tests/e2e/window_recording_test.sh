#!/usr/bin/env bash
# A recording of the window (Ctrl+F6) cut short by the window's end (SIGTERM, which ends it as
# closing it does: Xvfb has no window manager to ask it to close): the display finishes it
# under its name with the last frame as long as it really showed, and says where it went.
# Usage: window_recording_test.sh CHAOSLAB WORKDIR. Exits 77 (skipped) when Xvfb or the tools are
# missing.
set -uo pipefail
export LC_ALL=C.UTF-8

chaoslab=$(readlink -f "$1")
workdir=$(realpath -m "$2")
for tool in Xvfb xdotool identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

rm -rf "$workdir"
mkdir -p "$workdir/pictures"
cd "$workdir" || exit 1

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt 2>xvfb.log &
pids+=($!)
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
DISPLAY=":$(head -n1 display.txt)"
export DISPLAY
export XDG_PICTURES_DIR="$workdir/pictures"

"$chaoslab" keyprobe >chaoslab.out 2>chaoslab.err &
display_pid=$!
pids+=("$display_pid")
window=$(timeout 20 xdotool search --sync --name '^keyprobe' | head -n1)
[ -n "$window" ] || fail "no keyprobe window appeared"
xdotool windowfocus --sync "$window"
xdotool key --window "$window" ctrl+F6
for _ in $(seq 200); do
  [[ $(xdotool getwindowname "$window") == *"recording to"* ]] && break
  sleep 0.1
done
[[ $(xdotool getwindowname "$window") == *"recording to"* ]] || fail "Ctrl+F6 began no recording"
# The screen stands still: one frame, which shows from now until the window ends.
sleep 2
kill -TERM "$display_pid"
wait "$display_pid"
code=$?
[ "$code" = 0 ] || fail "the closed display ended with $code, not 0: $(cat chaoslab.err)"

recordings=(pictures/keyprobe-*.gif)
[ -f "${recordings[0]}" ] || fail "no recording under its name: $(ls pictures)"
left=(pictures/*.new-*)
[ ! -e "${left[0]}" ] || fail "a part-made file is left: ${left[*]}"
grep -qx "chaoslab: recording saved to $workdir/${recordings[0]}" chaoslab.out ||
  fail "the display did not say where the recording went: $(cat chaoslab.out)"
last=$(identify -format '%T\n' "${recordings[0]}" | tail -n1)
[ "$last" -ge 200 ] || fail "the last frame shows for ${last} cs, not the 2 s and more it did"
echo "ok: the last frame shows for $last cs"
