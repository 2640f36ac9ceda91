#!/usr/bin/env bash
# Installs what is missing for one use of the checkout, and nothing more:
#   tools/setup.sh window   the compiler, CMake, SDL2 and libpng: what ./run.sh needs to build
#                           and open the suite's window
#   tools/setup.sh web      CMake and emscripten, with what tools/web.sh needs to build the
#                           browser edition and serve it
#   tools/setup.sh tests    all of these, and what the tests, the benchmarks, the fuzzers, the
#                           package checks and the browser edition need, with the browser tests'
#                           npm packages as web/test/package-lock.json pins them
# Debian packages come from apt-get, through sudo when not run as root; before it installs, the
# script says which packages it is asked for and how many apt-get will install in all.
set -euo pipefail
cd "$(dirname "$0")/.."

use=${1:-tests}
window=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev)
# The browser edition: the compiler (whose JavaScript passes need node-acorn), and Python for the
# local server of tools/web.sh.
web=(cmake ninja-build emscripten node-acorn python3)
tests=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev clang-format clang-tidy
       # clang-tidy of ./test.sh checks what differs from main, which git tells
       git
       # the window tests: an X server of their own, keys typed into it (and bound to its
       # keyboard) and screenshots of it
       xvfb xdotool x11-xserver-utils imagemagick xauth
       # the Debian package (cpack's dependency list needs dpkg-shlibdeps and file) and the
       # validators of the package, its desktop entry, metainfo and manual page
       dpkg-dev file lintian desktop-file-utils appstream man-db
       # hardening-check, which tools/check_package.sh runs on the packaged executables
       devscripts
       # tools/make_icon.py renders the icon's PNG sizes with rsvg-convert
       librsvg2-bin
       # the browsers the page's tests drive: chromium, with the helper that starts its sandbox
       # for a user who is not root; Firefox ESR; WebKit through its WebDriver (under Xvfb)
       chromium chromium-sandbox firefox-esr webkit2gtk-driver)
case "$use" in
  window) packages=("${window[@]}") ;;
  web) packages=("${web[@]}") ;;
  tests) packages=("${window[@]}" "${web[@]}" "${tests[@]}")
         # Node.js and npm may come from elsewhere than Debian (with npm inside nodejs); only
         # where the commands are missing are Debian's packages installed.
         command -v node >/dev/null || packages+=(nodejs)
         command -v npm >/dev/null || packages+=(npm) ;;
  *) echo "usage: tools/setup.sh window|web|tests" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # sudo passes on no environment of its own accord: the frontend is set on its command line, so
  # debconf neither complains that it has no terminal nor asks anything.
  apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  echo "chaoslab ($use) needs ${#missing[@]} Debian packages that are not installed:"
  echo "  ${missing[*]}" | fold -s -w 96
  echo "Reading the package lists (apt-get update)..."
  "${apt[@]}" update
  count=$("${apt[@]}" install -s --no-install-recommends "${missing[@]}" | grep -c '^Inst ' || true)
  echo "apt-get installs $count packages in all: these and what they need."
  "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi

# puppeteer-core and pngjs for the browser tests, from the npm registry, at the pinned versions.
if [ "$use" = tests ]; then
  dir=web/test
  if [ ! -f "$dir/node_modules/.package-lock.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing the browser tests' npm packages into $dir/node_modules"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
