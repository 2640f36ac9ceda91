#!/usr/bin/env bash
# tools/new_program.sh into a scratch copy of the source tree: the programs it makes build, pass
# their tests and end-to-end scripts, and the menu's, the manual's and the README's tests pass with
# them in the menu, unchanged. Usage: tests/new_program_test.sh SOURCE_DIR SCRATCH_DIR CXX_COMPILER
set -euo pipefail
source_dir=$1
scratch=$2
compiler=$3
rm -rf "$scratch"
mkdir -p "$scratch/src"
# The files of the tree as the developer has them, new ones too, without any build.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files --cached --others --exclude-standard -z |
     while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$scratch/src"
else
  (cd "$source_dir" && tar --exclude=./build -cf - .) | tar -xf - -C "$scratch/src"
fi

src=$scratch/src
# Two programs, named to sort before and after every folder of the tree (the includes of a main.cpp
# are sorted by name), each with a name and a menu key nobody has yet: a text program whose key
# the generator chooses itself, and a drawing program given its key.
free_name() {
  local name=$1 n=1
  while [ -e "$src/$name" ] || grep -Eq "^[[:space:]]*$name[[:space:]]" "$src/programs.list"; do
    n=$((n + 1))
    name=$1$n
  done
  echo "$name"
}
early=$(free_name aa_newcomer)
late=$(free_name zz_newcomer)
taken="Q$(grep -Ev '^[[:space:]]*(#|$)' "$src/programs.list" | awk 'NF >= 5 { printf "%s", $4 }')"
free_keys=$(printf '%s\n' {A..Z} {0..9} | grep -v "[$taken]" | head -n 2 | tr -d '\n')
[ ${#free_keys} -eq 2 ] || { echo "the menu has fewer than two free keys (taken: $taken)"; exit 1; }
early_key=${free_keys:0:1}
late_key=${free_keys:1:1}

generate() {
  local name=$1 title=$2 key=$3
  shift 3
  local options=()
  if [ "${1:-}" = --drawing ]; then
    options=(--drawing)
    shift
  fi
  "$src/tools/new_program.sh" "${options[@]}" "$name" "$title" "$@" >"$scratch/$name.log" ||
    { cat "$scratch/$name.log"; echo "tools/new_program.sh $name \"$title\" $* failed"; exit 1; }
  grep -q "the menu key is $key " "$scratch/$name.log" ||
    { cat "$scratch/$name.log"; echo "tools/new_program.sh did not say it chose the key $key"; exit 1; }
  grep -Eq "^$name .* $key +$title\$" "$src/programs.list" ||
    { echo "programs.list has no line for $name under the key $key"; exit 1; }
}
generate "$early" "$early_key Early Newcomer" "$early_key"
generate "$late" "Late Newcomer $late_key" "$late_key" --drawing "$late_key"

clang-format --dry-run --Werror "$src/$early"/*.cpp "$src/$early"/*.h "$src/$late"/*.cpp \
  "$src/$late"/*.h || { echo "the generated sources are not formatted as .clang-format says"; exit 1; }

cmake -S "$src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$compiler" -DCHAOSLAB_WERROR=ON >"$scratch/configure.log" ||
  { tail -n 40 "$scratch/configure.log"; echo "the tree with $early and $late does not configure"; exit 1; }
cmake --build "$scratch/build" --parallel 4 \
  --target "$early" "${early}_tests" "$late" "${late}_tests" menu menu_tests chaoslab \
  >"$scratch/build.log" ||
  { tail -n 40 "$scratch/build.log"; echo "the tree with $early and $late does not build"; exit 1; }
cd "$scratch/build"
# The menu's in-process tests hold every entry of the list; its round trip needs builds not made here.
ctest --output-on-failure --no-tests=error \
  -R "^((${early}|${late})([._]|\$)|menu_(screen|keys|layout)[.]|doc_|readme_opening\$)" | tail -n 24
