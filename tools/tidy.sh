#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy, with the test build's compile commands, and
# fails on any finding. Without arguments: every C++ source the test build compiles (the browser
# edition's own files need its compiler; the benchmarks and fuzz targets are left out), new files
# not yet added to git too. With --changed: only the sources that differ from main (committed,
# staged, unstaged or new), and those beside a changed header; TIDY_BASE names another base. Given
# files: those.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/test/compile_commands.json ] || { cmake --preset test >/dev/null; }

# The sources of the test build, as paths from the top of the tree.
compiled() {
  grep -o "\"file\": \"$PWD/[^\"]*\"" build/test/compile_commands.json |
    sed -e "s|^\"file\": \"$PWD/||" -e 's|"$||' | grep -v -E '^(fuzz|bench|build)/' | sort -u
}

if [ "${1:-}" = "--changed" ]; then
  base=${TIDY_BASE:-main}
  if ! command -v git >/dev/null || ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    base=""  # a copy that is no git checkout: nothing to compare with
  elif ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
    # A clone with no branch of that name (CI checks out one commit): its remote's, if any.
    if git rev-parse --verify --quiet "origin/$base^{commit}" >/dev/null; then
      base=origin/$base
    else
      base=""
    fi
  fi
  if [ -z "$base" ]; then
    echo "clang-tidy: no ${TIDY_BASE:-main} to compare with; checking every file"
    mapfile -t files < <(compiled)
  else
    from=$(git merge-base "$base" HEAD 2>/dev/null || git rev-parse "$base")
    mapfile -t changed < <({ git diff --name-only --diff-filter=d "$from" -- '*.cpp' '*.h'
                             git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u)
    # A changed header is checked through the sources of its folder.
    patterns=()
    for f in "${changed[@]}"; do
      case "$f" in
        *.cpp) patterns+=("^${f//./\\.}\$") ;;
        *.h) patterns+=("^$(dirname "$f")/[^/]*\\.cpp\$") ;;
      esac
    done
    files=()
    if [ ${#patterns[@]} -gt 0 ]; then
      mapfile -t files < <(compiled | grep -E -f <(printf '%s\n' "${patterns[@]}") || true)
    fi
    if [ ${#files[@]} -eq 0 ]; then
      echo "clang-tidy: no compiled C++ file differs from $base"
      exit 0
    fi
  fi
elif [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(compiled | while read -r f; do [ -f "$f" ] && echo "$f"; done)
fi
printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p build/test --quiet
echo "clang-tidy: ${#files[@]} files clean"
