#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, when they are missing.
# Runs apt-get through sudo when not run as root.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev
          libbenchmark-dev clang libclang-rt-dev clang-format xvfb xdotool imagemagick xauth
          # the Debian package (cpack's dependency list needs dpkg-shlibdeps and file) and the
          # validators of the package, its desktop entry, metainfo and manual page
          dpkg-dev file lintian desktop-file-utils appstream man-db
          # tools/make_icon.py renders the icon's PNG sizes with rsvg-convert
          librsvg2-bin)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
