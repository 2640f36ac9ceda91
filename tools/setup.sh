#!/usr/bin/env bash
# Installs what the build, the tests, the window and the browser edition need, when it is missing:
# Debian packages with apt-get (through sudo when not run as root), and the browser tests' npm
# packages as web/test/package-lock.json pins them.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgif-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang libclang-rt-dev clang-format xvfb xdotool imagemagick xauth
          # the Debian package (cpack's dependency list needs dpkg-shlibdeps and file) and the
          # validators of the package, its desktop entry, metainfo and manual page
          dpkg-dev file lintian desktop-file-utils appstream man-db
          # tools/make_icon.py renders the icon's PNG sizes with rsvg-convert
          librsvg2-bin
          # The browser edition: the compiler (whose JavaScript passes need node-acorn), the
          # browser its tests drive, and Python for the local server of tools/web.sh.
          emscripten node-acorn chromium python3)
# Node.js and npm may come from elsewhere than Debian (with npm inside nodejs); only where the
# commands are missing are Debian's packages installed.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# puppeteer-core and pngjs for the browser tests, from the npm registry, at the pinned versions.
tests=web/test
if [ ! -f "$tests/node_modules/.package-lock.json" ] ||
   [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
  echo "Installing the browser tests' npm packages into $tests/node_modules"
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
