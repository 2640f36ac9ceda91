#!/usr/bin/env bash
# Makes a new program of the suite from tools/program_template/: its folder (the class, its entry
# point and title screen, main.cpp, a test, an end-to-end script, README.md and CMakeLists.txt), its
# line in programs.list, which puts it in the menu under KEY, and its line in doc/programs.txt.
# The result builds, passes its tests and shows in the menu with no other edit.
# Usage: tools/new_program.sh NAME "Title" [KEY]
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
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 NAME \"Title\" [KEY]" >&2; exit 2; }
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
fi
[[ "$key" =~ ^[A-Z0-9]$ ]] || fail "the key must be a capital letter or a digit"
[[ "$title" == *"$key"* ]] || fail "the title \"$title\" does not hold the key $key"
[[ "$taken" != *"$key"* ]] || fail "the key $key is the menu's already ($taken)"

# The folder, from the template: @NAME@, @TITLE@ and @KEY@ replaced, NAME in file names.
sed_title=$(printf '%s' "$title" | sed -e 's/[|&]/\\&/g')
while IFS= read -r -d '' source; do
  relative=${source#"$template"/}
  relative=${relative%.in}
  target="$root/$name/${relative//NAME/$name}"
  mkdir -p "$(dirname "$target")"
  sed -e "s|@NAME@|$name|g" -e "s|@TITLE@|$sed_title|g" -e "s|@KEY@|$key|g" "$source" >"$target"
done < <(find "$template" -type f -name '*.in' -print0)

# Its lines: the build with its menu key and title, and what it is for the manual page.
for list in "$root/programs.list" "$root/doc/programs.txt"; do
  [ -z "$(tail -c 1 "$list")" ] || echo >>"$list"
done
printf '%-14s%-12s%-25s%-5s%s\n' "$name" "$name" "$name::entry" "$key" "$title" >>"$root/programs.list"
printf '%-12s%s\n' "$name" "$title (made by tools/new_program.sh: say in a phrase what it shows)" \
  >>"$root/doc/programs.txt"

echo "new_program: made $name/ and its lines in programs.list (menu key $key) and doc/programs.txt."
echo "Next: what it shows in $name/$name.cpp and README.md, its line in doc/programs.txt, a row"
echo "in the README's table of programs, and bench/${name}_bench.cpp (see CONTRIBUTING.md)."
