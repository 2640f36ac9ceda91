#!/usr/bin/env bash
# The package on a fresh machine: debootstraps a minimal Debian 12 into build/fresh, installs the
# package there with `apt install ./chaoslab_*.deb` (its dependencies from Debian's mirror), runs
# the menu and the chaos game headless through /usr/bin/chaoslab, removes the package with
# `apt remove --purge`, and checks that nothing of chaoslab is left. Needs root (for the chroot)
# and Debian's mirror; installs debootstrap when it is missing. Takes a few minutes, so ./test.sh
# does not run it.
#
# Usage: tools/fresh_install_check.sh [chaoslab_VERSION_ARCH.deb]  (default: the one ./test.sh made)
# KEEP=1 keeps build/fresh afterwards; MIRROR names another Debian mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
deb="${1:-$(ls build/plain/chaoslab_*.deb build/default/chaoslab_*.deb 2>/dev/null | head -n 1)}"
[ -n "$deb" ] && [ -f "$deb" ] || { echo "fresh_install_check: no package: run ./test.sh, or cpack -G DEB in a build folder, first" >&2; exit 2; }
deb="$(realpath "$deb")"
[ "$(id -u)" -eq 0 ] || { echo "fresh_install_check: needs root, for debootstrap and chroot" >&2; exit 2; }
mirror="${MIRROR:-http://deb.debian.org/debian}"
root="$(pwd)/build/fresh"

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# Nothing mounted below the folder may be there when it is removed.
release() {
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
}
remove_root() {
  release
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "fresh_install_check: something is still mounted below $root; not removing it" >&2
    exit 1
  fi
  rm -rf "$root"
}
trap release EXIT
remove_root

echo "fresh_install_check: debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log" >&2; exit 1; }
mount -t proc proc "$root/proc"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }

in_root dpkg-query -W -f '${Package}\n' | sort >"$root.before"
cp "$deb" "$root/tmp/"
name="$(basename "$deb")"
echo "fresh_install_check: apt install ./$name"
in_root apt-get update -qq
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ./$name" \
  >"$root.install.log" 2>&1 || { tail -n 30 "$root.install.log" >&2; exit 1; }
rm "$root/tmp/$name"

faults=0
fault() {
  echo "fresh_install_check: $*" >&2
  faults=$((faults + 1))
}
mkdir -p "$root/tmp/run"
cat >"$root/tmp/run/tour.script" <<'EOF'
idle
text menu.txt
type c
idle
type p
idle
type {enter}
wait 120000
png chaos.png 1280
EOF
echo "fresh_install_check: chaoslab --headless --script tour.script menu"
in_root sh -c 'cd /tmp/run && chaoslab --headless --script tour.script menu' || fault "the headless run failed"
grep -q "The CHAOS Lab" "$root/tmp/run/menu.txt" 2>/dev/null || fault "the menu's screen is not in menu.txt"
picture=$(file -b "$root/tmp/run/chaos.png" 2>/dev/null || true)
[[ "$picture" == "PNG image data, 1280 x 960"* ]] || fault "chaos.png is not a 1280 x 960 PNG: $picture"
[ -f "$root/usr/share/man/man1/chaoslab.1.gz" ] ||
  fault "the manual page is not installed"
version=$(in_root chaoslab --version) || fault "chaoslab --version fails"
echo "fresh_install_check: installed: $version; depends on: $(in_root dpkg-query -W -f '${Depends}' chaoslab)"
cp "$root/tmp/run/chaos.png" "$root-chaos.png" 2>/dev/null || true  # to look at
rm -rf "$root/tmp/run"

echo "fresh_install_check: apt remove --purge chaoslab"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq chaoslab >>"$root.install.log" 2>&1 ||
  fault "apt remove --purge failed"
left=$(in_root find / -xdev -name '*chaoslab*' -not -path '/proc/*' 2>/dev/null || true)
[ -z "$left" ] || fault "left behind after the removal: $left"
in_root dpkg-query -W chaoslab >/dev/null 2>&1 && fault "dpkg still knows chaoslab"
# What came in with it are the libraries it needs, which apt autoremove takes away again.
in_root env DEBIAN_FRONTEND=noninteractive apt-get autoremove --purge -y -qq >>"$root.install.log" 2>&1 ||
  fault "apt autoremove failed"
in_root dpkg-query -W -f '${Package}\n' | sort >"$root.after"
extra=$(comm -13 "$root.before" "$root.after" | tr '\n' ' ')
[ -z "$extra" ] || fault "packages left after removal and autoremove: $extra"

release
[ "${KEEP:-0}" = 1 ] || remove_root
rm -f "$root.before" "$root.after"
elapsed=$(($(date +%s) - started))
if [ $faults -gt 0 ]; then
  echo "fresh_install_check: $faults fault(s), after ${elapsed} s (logs: $root.log, $root.install.log)" >&2
  exit 1
fi
echo "fresh_install_check: $name installs, runs and leaves nothing behind on a fresh Debian 12 (${elapsed} s)"
echo "fresh_install_check: the chaos game as it drew there: $root-chaos.png"
