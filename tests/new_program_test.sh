#!/usr/bin/env bash
# tools/new_program.sh into a scratch copy of the source tree: the program it makes builds, passes
# its tests and its end-to-end script, and the menu's and the manual's tests pass with it in the
# menu, unchanged. Usage: tests/new_program_test.sh SOURCE_DIR SCRATCH_DIR CXX_COMPILER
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

"$scratch/src/tools/new_program.sh" newcomer "Sierpinski Carpet"
grep -q '^newcomer .* S  *Sierpinski Carpet$' "$scratch/src/programs.list"

cmake -S "$scratch/src" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$compiler" -DCHAOSLAB_WERROR=ON >"$scratch/configure.log"
cmake --build "$scratch/build" --parallel 4 \
  --target newcomer newcomer_tests menu menu_tests chaoslab >"$scratch/build.log" ||
  { tail -n 40 "$scratch/build.log"; exit 1; }
clang-format --dry-run --Werror "$scratch"/src/newcomer/*.cpp "$scratch"/src/newcomer/*.h
cd "$scratch/build"
# The menu's in-process tests hold every entry of the list; its round trip needs builds not made here.
ctest --output-on-failure --no-tests=error -R '^(newcomer|menu_(screen|keys|layout)[.]|doc_programs$)' | tail -n 16
