#!/usr/bin/env bash
# Makes a new program of the suite from tools/program_template/: its folder (the class, its entry
# point and title screen, main.cpp, a test, an end-to-end script, README.md and CMakeLists.txt), its
# line in programs.list, which puts it in the menu under KEY, its line in doc/programs.txt and its
# title in the README's opening sentence, all formatted as the house formats them. The result
# builds, passes every test of the suite and shows in the menu with no other edit.
# Usage: tools/new_program.sh [--drawing] NAME "Title" [KEY]
#   --drawing  a drawing program (tools/program_template/drawing/): the title screen, a square on
#              the graphics screen drawn step by step, an explanation page, Enter / E / Q; without
#              it a text program (tools/program_template/text/): the title screen and a text page
#   NAME   the folder, the build, the namespace and the class: a-z, digits and _, a letter first
#   Title  the menu's entry and the title screen's heading, up to 31 characters
#   KEY    the menu's key, a capital letter or digit of the title; the first one free if not given
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
template="$root/tools/program_template"
fail() {
  echo "new_program: $*" >&2
  exit 2
}
kind=text
if [ "${1:-}" = --drawing ]; then
  kind=drawing
  shift
fi
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 [--drawing] NAME \"Title\" [KEY]" >&2; exit 2; }
name=$1
title=$2
key=${3:-}

[[ "$name" =~ ^[a-z][a-z0-9_]{0,23}$ ]] || fail "the name \"$name\" must be a-z, digits and _ (a letter first, 24 at most)"
[ ! -e "$root/$name" ] || fail "$name/ is there already"
[ "$name" != std ] && echo "namespace $name { class $name {}; }" |
  "${CXX:-c++}" -std=c++20 -fsyntax-only -x c++ - 2>/dev/null ||
  fail "\"$name\" cannot name a C++ namespace and class"
builds=$(grep -Ev '^[[:space:]]*(#|$)' "$root/programs.list" | awk '{ print $1 }')
grep -qxF -- "$name" <<<"$builds" && fail "programs.list has a build $name already"

[[ "$title" =~ ^[\ -~]{1,31}$ ]] || fail "the title must be 1 to 31 plain characters (ASCII)"
[[ "$title" != *[\"\\\`\$\;@]* ]] ||
  fail "the title cannot hold quotes, backslashes, backquotes, dollar signs, semicolons or @"
[[ "$title" == [!\ ]* && "$title" == *[!\ ] ]] || fail "the title cannot begin or end with a blank"

# The keys the menu has already, and Quit's.
taken="Q$(grep -Ev '^[[:space:]]*(#|$)' "$root/programs.list" | awk 'NF >= 5 { printf "%s", $4 }')"
if [ -z "$key" ]; then
  for ((i = 0; i < ${#title}; i++)); do
    c=${title:i:1}
    if [[ "$c" == [A-Z0-9] && "$taken" != *"$c"* ]]; then
      key=$c
      break
    fi
  done
  [ -n "$key" ] || fail "no capital letter or digit of \"$title\" is free as a menu key (taken: $taken)"
  key_origin="the first capital letter or digit of the title that no entry has; a third argument chooses another"
else
  key_origin="as asked"
fi
[[ "$key" =~ ^[A-Z0-9]$ ]] || fail "the key must be a capital letter or a digit"
[[ "$title" == *"$key"* ]] || fail "the title \"$title\" does not hold the key $key"
[[ "$taken" != *"$key"* ]] || fail "the key $key is the menu's already ($taken)"

# The folder, from the template: the files every program has (main.cpp, CMakeLists.txt), then
# those of its kind, with @NAME@, @TITLE@ and @KEY@ replaced and NAME in file names.
sed_title=$(printf '%s' "$title" | sed -e 's/[|&]/\\&/g')
while IFS= read -r -d '' source; do
  relative=${source#"$template"/}
  relative=${relative#"$kind"/}
  relative=${relative%.in}
  target="$root/$name/${relative//NAME/$name}"
  mkdir -p "$(dirname "$target")"
  sed -e "s|@NAME@|$name|g" -e "s|@TITLE@|$sed_title|g" -e "s|@KEY@|$key|g" "$source" >"$target"
done < <(find "$template" -maxdepth 1 -type f -name '*.in' -print0
         find "$template/$kind" -type f -name '*.in' -print0)

# Its lines: the build with its menu key and title, and what it is for the manual page, whose
# phrase opens with the program's name up to its first colon (doc/programs.txt says why).
for list in "$root/programs.list" "$root/doc/programs.txt"; do
  [ -z "$(tail -c 1 "$list")" ] || echo >>"$list"
done
printf '%-14s%-12s%-25s%-5s%s\n' "$name" "$name" "$name::entry" "$key" "$title" >>"$root/programs.list"
printf '%-12s%s\n' "$name" "$title: say here in a phrase what it shows (made by tools/new_program.sh)" \
  >>"$root/doc/programs.txt"

# The README's opening sentence names every program of the menu: the title goes last in it. The
# new README is written beside the old one and replaces it only when whole.
readme_note="its title is the last program named in the README's opening sentence"
readme_new=$(mktemp "$root/.README.md.XXXXXX")
if TITLE=$title perl -0777 -ne '
     s{\A(# chaoslab\n\n)(.*?)(\.\s)}{
       my ($head, $sentence, $end) = ($1, $2, $3);
       $sentence =~ s/^(.*)\s+and\s+(.*)$/$1, $2 and $ENV{TITLE}/s or exit 1;
       "$head$sentence$end"
     }se or exit 1;
     print' "$root/README.md" >"$readme_new"; then
  chmod --reference="$root/README.md" "$readme_new"
  mv -f "$readme_new" "$root/README.md"
else
  rm -f "$readme_new"
  readme_note="the README's opening sentence was not found: name the program there by hand"
fi

# As the house formats its sources (tools/format.sh): the includes in their sorted order, say.
if command -v clang-format >/dev/null; then
  find "$root/$name" \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i --style=file
  formatted="formatted by clang-format"
else
  formatted="not formatted (no clang-format here: run tools/format.sh once it is installed)"
fi

echo "new_program: made $name/, a $kind program ($formatted), its lines in programs.list and doc/programs.txt;"
echo "  the menu key is $key ($key_origin); $readme_note."
echo "Next, the places that still say what the program is:"
printf '  %s: %s\n' \
  "$name/$name.h, $name/$name.cpp" "the class, its model functions and its screens" \
  "$name/${name}_test.cpp" "its behaviour, in sessions on the virtual clock" \
  "$name/e2e/tour.script, CMakeLists.txt" "the end-to-end run and the screens it compares" \
  "$name/README.md" "what it shows, its keys, its choices" \
  "doc/programs.txt" "its phrase: the manual page, the package, the metainfo" \
  "README.md" "its name in the opening sentence, its row in the table of programs" \
  "bench/${name}_bench.cpp" "the program beside its bare arithmetic" \
  "web/test/run.mjs" "a screen of it in SCREENS, checked in the page"
echo "See CONTRIBUTING.md, \"Adding a program\"."
