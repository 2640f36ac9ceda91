#!/usr/bin/env bash
# The window under Xvfb: real key events typed with xdotool reach keyprobe as the machine's key
# codes (its check screen turns green and blue only for exactly the right codes), the screen is
# shown at 4:3 with black borders, the display keeps Alt+Enter, Ctrl+F5 and Ctrl+F6 (a recording)
# for itself, a lesson plays with the teacher's keys and gives the keyboard back, and closing or
# killing the display leaves no process behind.
# Usage: window_test.sh CHAOSLAB WORKDIR. Exits 77 (skipped) when Xvfb or the tools are missing.
set -uo pipefail
# xdotool types text through the locale's character set: 'é' needs a UTF-8 one, which minimal
# systems do not set. C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8

chaoslab=$(readlink -f "$1")
workdir=$(realpath -m "$2")
for tool in Xvfb xdotool import; do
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

# A private X server on a free display number.
# No key repeats of its own: on a loaded machine a key held between xdotool's press and release
# past the repeat delay would type twice.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 60000 3>display.txt 2>xvfb.log &
pids+=($!)
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || fail "Xvfb did not start: $(cat xvfb.log)"
export DISPLAY=":$(head -n1 display.txt)"
export XDG_PICTURES_DIR="$workdir/pictures"

# The processes a display started: the program and the guard.
children_of() { cat /proc/"$1"/task/*/children 2>/dev/null; }
# A process that still runs (a zombie has ended: it only waits to be reaped).
running() { [ -r /proc/"$1"/stat ] && [ "$(awk '{print $3}' /proc/"$1"/stat 2>/dev/null)" != Z ]; }
gone_soon() {
  for _ in $(seq 50); do running "$1" || return 0; sleep 0.1; done
  return 1
}

start_display() {
  "$chaoslab" "$@" keyprobe 2>>chaoslab.err &
  display_pid=$!
  pids+=("$display_pid")
  window=$(timeout 20 xdotool search --sync --name '^keyprobe' | head -n1)
  [ -n "$window" ] || fail "no keyprobe window appeared"
  xdotool windowfocus --sync "$window"
  # Keys are typed once keyprobe shows its menu: on a loaded machine the program may start well
  # after its window opens.
  local gx gy gw gh
  read -r gx gy gw gh < <(geometry)
  shoot_until started $((gx + gw / 2)) $((gy + gh / 50)) 0000aa ||
    fail "waited 10 s for keyprobe's menu (its blue top row at ($((gx + gw / 2)), $((gy + gh / 50))))"
  sleep 0.3
}

# Where the window is on the root window: x, y, width, height.
geometry() {
  xdotool getwindowgeometry --shell "$window" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

# The colour of a pixel of the root window, as RRGGBB.
pixel() {
  local offset=$(( ($2 * 1024 + $1) * 3 ))
  od -An -tx1 -j "$offset" -N3 "$3" | tr -d ' \n'
}

shoot() {
  import -window root "$1.png"
  import -window root -depth 8 "rgb:$1.rgb"
}

# Takes screenshots NAME until pixel (X, Y) shows COLOUR, for up to ten seconds.
shoot_until() {
  for _ in $(seq 20); do
    shoot "$1"
    [ "$(pixel "$2" "$3" "$1.rgb")" = "$4" ] && return 0
    sleep 0.5
  done
  return 1
}

# ---- keys and the picture
start_display
xdotool key b  # the bell: silent without an audio device, never an error
xdotool key k
sleep 0.3
xdotool key ctrl+F5
# The pace keys are the display's: the title shows the rate, and no key reaches the program.
xdotool key --delay 50 ctrl+minus ctrl+minus ctrl+minus ctrl+equal
sleep 0.3
title=$(xdotool getwindowname "$window")
[[ $title == "keyprobe - 30000 operations a second"* ]] || fail "the title reads \"$title\" after the pace keys"
xdotool key ctrl+0
xdotool type --delay 50 'aZ7'
read -r x y w h < <(geometry)
# Full screen and back (with no window manager to honour it, only the way back is checked).
xdotool key alt+Return
sleep 0.5
xdotool key alt+Return
sleep 0.5
xdotool type --delay 50 'é'
xdotool key --delay 50 Return Escape BackSpace Tab space Up Down Left Right Home End Prior Next \
  Insert Delete F1 F10 KP_Up
echo "window at $x,$y size ${w}x$h"
# The screen fills the middle of the window at 4:3: green on the left, blue on the right.
shoot_until keys $((x + w / 4)) $((y + h / 2)) 55ff55 ||
  fail "waited 10 s for the left half of the screen to turn green (55ff55), which keyprobe shows" \
    "once every key typed has arrived as its code; pixel ($((x + w / 4)), $((y + h / 2))) is" \
    "$(pixel $((x + w / 4)) $((y + h / 2)) keys.rgb): see $workdir/keys.png"
[ "$(pixel $((x + 3 * w / 4)) $((y + h / 2)) keys.rgb)" = 5555ff ] ||
  fail "the right half is not blue: see $workdir/keys.png"
# The white outline shows on all four sides: nothing is cut off.
[ "$(pixel $((x + w / 4)) "$y" keys.rgb)" = ffffff ] || fail "the top line is missing"
[ "$(pixel $((x + w / 4)) $((y + h - 1)) keys.rgb)" = ffffff ] || fail "the bottom line is missing"
[ "$(pixel "$x" $((y + h / 4)) keys.rgb)" = ffffff ] || fail "the left line is missing"
right=$(pixel $((x + w - 1)) $((y + h / 4)) keys.rgb)$(pixel $((x + w - 2)) $((y + h / 4)) keys.rgb)
[[ $right == *ffffff* ]] || fail "the right line is missing"

shots=(pictures/keyprobe-*.png)
[ -f "${shots[0]}" ] || fail "Ctrl+F5 saved no screenshot"
size=$(identify -format '%wx%h' "${shots[0]}")
[ "$size" = 1280x960 ] || fail "the screenshot is $size, not 1280x960"

# A window that is not 4:3: the picture keeps its shape, with black bars beside it.
xdotool windowsize --sync "$window" 900 500
read -r x y w h < <(geometry)
[ "$w" = 900 ] && [ "$h" = 500 ] || fail "the window is ${w}x$h, not 900x500"
# The picture before the resize covers the bar's place in green: until the new frame shows, it
# still does.
shoot_until wide $((x + 60)) $((y + 250)) 000000 || fail "no black bar on the left"
# 640 x 480 in the middle (a whole multiple of the screen's width): x 130..769, y 10..489.
[ "$(pixel $((x + 132)) $((y + 250)) wide.rgb)" = 55ff55 ] || fail "the picture does not start at 130"
[ "$(pixel $((x + 840)) $((y + 250)) wide.rgb)" = 000000 ] || fail "no black bar on the right"
[ "$(pixel $((x + 767)) $((y + 250)) wide.rgb)" = 5555ff ] || fail "the picture does not end at 769"
[ "$(pixel $((x + 129)) $((y + 250)) wide.rgb)" = 000000 ] || fail "the picture is wider than 4:3"

# ---- Ctrl+F6 records the window's picture beside the screenshots until Ctrl+F6 again
xdotool key ctrl+F6
sleep 0.3
xdotool key --delay 100 x y
sleep 0.3
xdotool key ctrl+F6
sleep 0.3
recordings=(pictures/keyprobe-*.gif)
[ -f "${recordings[0]}" ] || fail "Ctrl+F6 saved no recording"
frames=$(identify -format '%W:%H ' "${recordings[0]}")
[[ $frames == "1280:960 1280:960 "* ]] || fail "the recording is not 1280x960 with frames: $frames"

# ---- closing the display ends the program and its guard
children=$(children_of "$display_pid")
[ -n "$children" ] || fail "the display has no program running"
kill -TERM "$display_pid"
wait "$display_pid"
code=$?
[ "$code" = 0 ] || fail "the closed display ended with $code, not 0: $(cat chaoslab.err)"
for c in $children; do gone_soon "$c" || fail "process $c outlived the display"; done

# ---- a killed display leaves nothing behind either
start_display
children=$(children_of "$display_pid")
kill -KILL "$display_pid"
wait "$display_pid" 2>/dev/null
for c in $children; do gone_soon "$c" || fail "process $c outlived the killed display"; done

# ---- a lesson: it waits at a pause for Space, keeps other keys from the program, and Esc gives
# the keyboard back
title_until() {
  for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window")" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}
printf 'caption Waiting for the teacher\nidle\npause\ncaption Gone on\ntype g\nidle\npause\n' \
  >lesson.script
start_display --play lesson.script
title_until "keyprobe - Waiting for the teacher (Space goes on)" ||
  fail "the lesson does not wait at its pause: $(xdotool getwindowname "$window")"
xdotool key q  # kept from the program: keyprobe would end
sleep 0.5
running "$display_pid" || fail "a key of the program's reached it while the lesson played"
xdotool key space
title_until "keyprobe - Gone on (Space goes on)" ||
  fail "Space did not go on: $(xdotool getwindowname "$window")"
read -r x y w h < <(geometry)
shoot_until lesson $((x + w * 53 / 100)) $((y + h / 2)) 555555 ||
  fail "the lesson did not type g: see $workdir/lesson.png"
xdotool key Escape
title_until "keyprobe - the lesson stopped: the keyboard is yours" ||
  fail "Esc did not stop the lesson: $(xdotool getwindowname "$window")"
xdotool key --delay 200 q q  # the graphics screen's key, then the menu's Quit
timeout 10 tail --pid="$display_pid" -f /dev/null || fail "the keyboard is not the user's after Esc"
wait "$display_pid"
[ $? = 0 ] || fail "keyprobe did not quit with 0 after the lesson"

# ---- a crash closes the window with a one-line reason
start_display
xdotool key c
wait "$display_pid"
code=$?
[ "$code" = 134 ] || fail "after a crash the display ended with $code, not 134"
grep -q "chaoslab: keyprobe ended by signal 6 (Aborted)" chaoslab.err ||
  fail "no reason for the crash on stderr: $(cat chaoslab.err)"

echo "window test passed"
