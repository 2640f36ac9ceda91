#!/usr/bin/env bash
# A recording of the window (Ctrl+F6) cut short by the window's end (SIGTERM, which ends it as
# closing it does: Xvfb has no window manager to ask it to close): the display finishes it
# under its name with the last frame as long as it really showed, and says where it went.
# Usage: window_recording_test.sh CHAOSLAB WORKDIR. Exits 77 (skipped) when Xvfb or the tools are
# missing.
set -uo pipefail
export LC_ALL=C.UTF-8

chaoslab=$(readlink -f "$1")
# shellcheck source=tests/e2e/x_server.sh
. "$(dirname "$0")/x_server.sh"
x_test_setup "$2" xdotool identify
# shellcheck disable=SC2119  # the server takes no options here
start_x_server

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
