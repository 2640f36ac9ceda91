#!/usr/bin/env bash
# The window under Xvfb: real key events typed with xdotool reach keyprobe as the machine's key
# codes (its check screen turns green and blue only for exactly the right codes), the screen is
# shown at 4:3 with black borders, the display keeps Alt+Enter, Ctrl+F5, Ctrl+F6 (a recording)
# and Ctrl+F7 (numbers) for itself, a lesson plays with the teacher's keys and gives the keyboard
# back, closing or killing the display leaves no process behind, a program killed while it draws
# ends the display with its signal, and a button held on mm's map zooms until it is let go.
# It waits for each state it needs (a picture, a title) rather than for a fixed time, so a busy
# machine makes it slower, never wrong.
# Usage: window_test.sh CHAOSLAB WORKDIR. Exits 77 (skipped) when Xvfb or the tools are missing.
set -uo pipefail
# The display reads typed text through the locale's character set: 'é' needs a UTF-8 one, which
# minimal systems do not set. C.UTF-8 is on every Debian.
export LC_ALL=C.UTF-8

chaoslab=$(readlink -f "$1")
# shellcheck source=tests/e2e/x_server.sh
. "$(dirname "$0")/x_server.sh"
x_test_setup "$2" xdotool xmodmap import

# No key repeats of its own: on a loaded machine a key held between xdotool's press and release
# past the repeat delay would type twice. No reset when its last client goes: the key bound below
# stays bound while no window is open.
start_x_server -ardelay 60000 -noreset

# 'é' has no key of its own on the server's keyboard. xdotool would bind it to a spare key only
# while it types it, and a window that reads the key later than that reads it unbound: it is
# bound here once, for the whole test, before any window opens.
spare=$(xmodmap -pke | awk 'NF == 3 { spare = $2 } END { print spare }')
[ -n "$spare" ] || fail "the X server's keyboard has no spare key for é"
xmodmap -e "keycode $spare = eacute" || fail "could not bind é to key $spare"
xmodmap -pke | grep -q "^keycode *$spare = eacute" || fail "key $spare did not keep é"

# How long a wait for a state lasts before the test fails: long enough for a busy machine.
wait_seconds=30

# The processes a display started: the program and the guard.
children_of() { cat /proc/"$1"/task/*/children 2>/dev/null; }
# A process that still runs (a zombie has ended: it only waits to be reaped).
running() { [ -r /proc/"$1"/stat ] && [ "$(awk '{print $3}' /proc/"$1"/stat 2>/dev/null)" != Z ]; }
gone_soon() {
  local end=$((SECONDS + wait_seconds))
  while running "$1"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

start_display() {
  "$chaoslab" "$@" keyprobe 2>>chaoslab.err &
  display_pid=$!
  pids+=("$display_pid")
  window=$(timeout "$wait_seconds" xdotool search --sync --name '^keyprobe' | head -n1)
  [ -n "$window" ] || fail "no keyprobe window appeared"
  xdotool windowfocus --sync "$window"
  # Keys are typed once keyprobe shows its menu: on a loaded machine the program may start well
  # after its window opens.
  local gx gy gw gh
  read -r gx gy gw gh < <(geometry)
  shoot_until started "$((gx + gw / 2)) $((gy + gh / 50)) 0000aa" ||
    fail "waited $wait_seconds s for keyprobe's menu (its blue top row at ($((gx + gw / 2)), $((gy + gh / 50))))"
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

# Takes screenshots NAME until each pixel named ("X Y COLOUR", COLOUR as RRGGBB) shows its
# colour; false when they have not after wait_seconds. The last shot stays for a look.
shoot_until() {
  local name=$1 end=$((SECONDS + wait_seconds)) spot x y colour all
  shift
  for (( ; ; )); do
    shoot "$name"
    all=1
    for spot in "$@"; do
      read -r x y colour <<<"$spot"
      [ "$(pixel "$x" "$y" "$name.rgb")" = "$colour" ] || { all=0; break; }
    done
    [ "$all" = 1 ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# Waits until the window's title matches PATTERN (a shell pattern), or with title_until_not no
# longer does; false after wait_seconds.
title_until() { title_wait "$1" 0; }
title_until_not() { title_wait "$1" 1; }
title_wait() {
  local end=$((SECONDS + wait_seconds)) matches
  for (( ; ; )); do
    matches=0
    [[ $(xdotool getwindowname "$window") == $1 ]] && matches=1
    [ "$matches" != "$2" ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# ---- keys and the picture
start_display
xdotool key b  # the bell: silent without an audio device, never an error
# k opens keyprobe's check of the test keys; the screenshot and the pace keys between are the
# display's and never reach it.
xdotool key k ctrl+F5
# The pace keys are the display's: the title shows the rate, and no key reaches the program.
xdotool key --delay 50 ctrl+minus ctrl+minus ctrl+minus ctrl+equal
title_until "keyprobe - 30000 operations a second*" ||
  fail "the title reads \"$(xdotool getwindowname "$window")\" after the pace keys"
xdotool key ctrl+0
xdotool type --delay 50 'aZ7'
read -r x y w h < <(geometry)
# Full screen and back (with no window manager to honour it, only the way back is checked: the
# picture fills the window's own size again, below).
xdotool key alt+Return
xdotool key alt+Return
xdotool key eacute
xdotool key --delay 50 Return Escape BackSpace Tab space Up Down Left Right Home End Prior Next \
  Insert Delete F1 F10 KP_Up
echo "window at $x,$y size ${w}x$h"
# keyprobe shows green on the left and blue on the right once every key typed has arrived as its
# code; the picture fills the window at 4:3 with its white outline on all four sides, nothing cut
# off (while the display still lays it out for the full screen, the bottom and the right are).
if ! shoot_until keys "$((x + w / 4)) $((y + h / 2)) 55ff55" "$((x + 3 * w / 4)) $((y + h / 2)) 5555ff" \
  "$((x + w / 4)) $y ffffff" "$((x + w / 4)) $((y + h - 1)) ffffff" "$x $((y + h / 4)) ffffff"; then
  fail "waited $wait_seconds s for keyprobe's green and blue halves in the window's white outline," \
    "which it shows once every key typed has arrived as its code: pixels left" \
    "$(pixel $((x + w / 4)) $((y + h / 2)) keys.rgb), right $(pixel $((x + 3 * w / 4)) $((y + h / 2)) keys.rgb)," \
    "top $(pixel $((x + w / 4)) "$y" keys.rgb), bottom $(pixel $((x + w / 4)) $((y + h - 1)) keys.rgb)," \
    "left edge $(pixel "$x" $((y + h / 4)) keys.rgb): see $workdir/keys.png"
fi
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
# still does. 640 x 480 in the middle (a whole multiple of the screen's width): x 130..769,
# y 10..489.
shoot_until wide "$((x + 60)) $((y + 250)) 000000" "$((x + 132)) $((y + 250)) 55ff55" \
  "$((x + 840)) $((y + 250)) 000000" "$((x + 767)) $((y + 250)) 5555ff" \
  "$((x + 129)) $((y + 250)) 000000" ||
  fail "waited $wait_seconds s for the picture at 4:3 from x 130 to 769 between black bars:" \
    "pixels at 60 $(pixel $((x + 60)) $((y + 250)) wide.rgb), 129 $(pixel $((x + 129)) $((y + 250)) wide.rgb)," \
    "132 $(pixel $((x + 132)) $((y + 250)) wide.rgb), 767 $(pixel $((x + 767)) $((y + 250)) wide.rgb)," \
    "840 $(pixel $((x + 840)) $((y + 250)) wide.rgb): see $workdir/wide.png"

# ---- Ctrl+F6 records the window's picture beside the screenshots until Ctrl+F6 again
xdotool key ctrl+F6
title_until "keyprobe - recording to *" ||
  fail "Ctrl+F6 started no recording: the title reads \"$(xdotool getwindowname "$window")\""
# x leaves keyprobe's verdict for its menu, y shows its code there: the screen changes twice.
xdotool key --delay 100 x y
shoot_until recording "$((x + w / 2)) $((y + 20)) 0000aa" ||
  fail "x did not bring keyprobe's menu back: see $workdir/recording.png"
xdotool key ctrl+F6
title_until_not "*recording to *" ||
  fail "Ctrl+F6 did not end the recording: the title reads \"$(xdotool getwindowname "$window")\""
recordings=(pictures/keyprobe-*.gif)
[ -f "${recordings[0]}" ] || fail "Ctrl+F6 saved no recording"
frames=$(identify -format '%W:%H ' "${recordings[0]}")
[[ $frames == "1280:960 1280:960 "* ]] || fail "the recording is not 1280x960 with frames: $frames"

# ---- Ctrl+F7 asks the program for its numbers; keyprobe keeps none, and the title says so
xdotool key ctrl+F7
title_until "keyprobe - numbers not saved: keyprobe keeps no numbers*" ||
  fail "Ctrl+F7 gave no word of keyprobe's numbers: the title reads \"$(xdotool getwindowname "$window")\""
numbers=(pictures/keyprobe-*.csv)
[ ! -e "${numbers[0]}" ] || fail "Ctrl+F7 wrote ${numbers[0]} for a program that keeps no numbers"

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

# ---- a lesson: it asks for the numbers as the runner does, waits at a pause for Space, keeps
# other keys from the program, and Esc gives the keyboard back
printf 'caption Waiting for the teacher\nidle\nnumbers probe.csv\npause\ncaption Gone on\ntype g\nidle\npause\n' \
  >lesson.script
start_display --play lesson.script
title_until "keyprobe - Waiting for the teacher (Space goes on)" ||
  fail "the lesson does not wait at its pause: $(xdotool getwindowname "$window")"
grep -q "chaoslab: line 3: keyprobe keeps no numbers" chaoslab.err ||
  fail "the lesson's numbers gave no word of keyprobe's answer: $(cat chaoslab.err)"
[ ! -e probe.csv ] || fail "the lesson wrote probe.csv for a program that keeps no numbers"
# Kept from the program: keyprobe would end at q, before the g the lesson types after Space.
xdotool key q space
title_until "keyprobe - Gone on (Space goes on)" ||
  fail "Space did not go on: $(xdotool getwindowname "$window")"
read -r x y w h < <(geometry)
shoot_until lesson "$((x + w * 53 / 100)) $((y + h / 2)) 555555" ||
  fail "the lesson did not type g: see $workdir/lesson.png"
running "$display_pid" || fail "a key of the program's reached it while the lesson played"
xdotool key Escape
title_until "keyprobe - the lesson stopped: the keyboard is yours" ||
  fail "Esc did not stop the lesson: $(xdotool getwindowname "$window")"
xdotool key --delay 200 q q  # the graphics screen's key, then the menu's Quit
timeout "$wait_seconds" tail --pid="$display_pid" -f /dev/null || fail "the keyboard is not the user's after Esc"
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

# ---- a program killed while it draws ends the display with its signal, and nothing from X
mm=$(dirname "$chaoslab")/mm
if [ -x "$mm" ]; then
  : >chaoslab.err
  "$chaoslab" mm -0.75 0.1 0.0005 5000 2>>chaoslab.err &
  display_pid=$!
  pids+=("$display_pid")
  window=$(timeout "$wait_seconds" xdotool search --sync --name '^mm' | head -n1)
  [ -n "$window" ] || fail "no mm window appeared"
  program=
  end=$((SECONDS + wait_seconds))
  while [ -z "$program" ] && [ "$SECONDS" -lt "$end" ]; do
    for c in $(children_of "$display_pid"); do
      [ "$(cat /proc/"$c"/comm 2>/dev/null)" = mm ] && program=$c
    done
    [ -n "$program" ] || sleep 0.1
  done
  [ -n "$program" ] || fail "the display runs no mm"
  kill -TERM "$program"
  wait "$display_pid"
  code=$?
  [ "$code" = 143 ] || fail "with mm killed the display ended with $code, not 143: $(cat chaoslab.err)"
  ! grep -q "X Error" chaoslab.err || fail "the display's end brought an X error: $(cat chaoslab.err)"
fi

# ---- a button held on the map zooms toward the pointer until it is let go
if [ -x "$mm" ]; then
  "$chaoslab" mm -0.75 0 3.5 256 2>>chaoslab.err &
  display_pid=$!
  pids+=("$display_pid")
  window=$(timeout "$wait_seconds" xdotool search --sync --name '^mm' | head -n1)
  [ -n "$window" ] || fail "no mm window appeared"
  read -r x y w h < <(geometry)
  # Screen pixel (8, 8) lies far outside the set, blue at the whole set's width; (200, 175) is
  # inside it, on the real axis, where the zoom goes.
  cx=$((x + w * 8 / 640)) cy=$((y + h * 8 / 350))
  shoot_until mm-whole "$cx $cy 0000aa" || fail "mm showed no whole set: see $workdir/mm-whole.png"
  xdotool mousemove "$((x + w * 200 / 640))" "$((y + h * 175 / 350))" mousedown 1
  # Toward the set, the corner leaves the outermost band.
  end=$((SECONDS + wait_seconds))
  while shoot mm-held && [ "$(pixel "$cx" "$cy" mm-held.rgb)" = 0000aa ]; do
    [ "$SECONDS" -lt "$end" ] || fail "holding the button did not zoom: see $workdir/mm-held.png"
    sleep 0.2
  done
  xdotool mouseup 1
  # Let go, the picture stands still: two looks a while apart see the same screen.
  end=$((SECONDS + wait_seconds))
  shoot mm-released
  for (( ; ; )); do
    sleep 0.5
    shoot mm-after
    cmp -s mm-released.rgb mm-after.rgb && break
    [ "$SECONDS" -lt "$end" ] || fail "the zoom went on after the release: see $workdir/mm-after.png"
    mv mm-after.rgb mm-released.rgb
  done
  kill -TERM "$display_pid"
  wait "$display_pid"
fi

echo "window test passed"
