#!/usr/bin/env bash
# A lesson's captions read against the screens under them. Plays LESSON headless from the menu,
# writing the screen's text where each caption's class looks at it: at the caption's first pause,
# or where the caption ends when it has none. Then, for each "WORDS|TEXT", the first caption that
# holds WORDS must stand over a screen that holds TEXT.
# Usage: caption_test.sh CHAOSLAB LESSON WORKDIR "WORDS|TEXT"...
set -euo pipefail
chaoslab=$(readlink -f "$1")
lesson=$(readlink -f "$2")
workdir=$3
shift 3
rm -rf "$workdir"
mkdir -p "$workdir"
cd "$workdir"

# The lesson with a `text screen-N.txt` for caption N, and captions.txt: N, a tab, the caption.
awk '
  function look() { if (n > 0 && !seen) { printf "text screen-%d.txt\n", n; seen = 1 } }
  /^caption / { look(); n++; seen = 0; printf "%d\t%s\n", n, substr($0, 9) > "captions.txt" }
  /^pause/ { look() }
  { print }
  END { look() }
' "$lesson" >played.script
if ! "$chaoslab" --headless --script played.script menu 2>stderr; then
  echo "FAIL: the lesson did not play to its end: $(cat stderr)"
  exit 1
fi

failed=0
for check in "$@"; do
  words=${check%%|*}
  text=${check#*|}
  n=$(awk -F '\t' -v words="$words" 'index($2, words) { print $1; exit }' captions.txt)
  if [ -z "$n" ]; then
    echo "FAIL: no caption says \"$words\""
    failed=1
  elif ! grep -qF -- "$text" "screen-$n.txt"; then
    echo "FAIL: caption $n, \"$(awk -F '\t' -v n="$n" '$1 == n { print $2 }' captions.txt)\","
    echo "stands over a screen without \"$text\":"
    cat "screen-$n.txt"
    failed=1
  fi
done
exit "$failed"
