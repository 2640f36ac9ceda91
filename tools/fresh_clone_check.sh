#!/usr/bin/env bash
# The README's two commands as a new user meets them: debootstraps a minimal Debian 12 (minbase),
# adds a user who is not root, may use sudo and has no locale set, clones this repository's HEAD
# into that user's home, runs ./run.sh until the suite's menu shows in a window, then ./test.sh,
# and reports each step's time and result, with how many packages ./run.sh installed.
# Needs root (debootstrap, chroot, mounts) and the Debian mirror, so it is run by hand, not in CI.
# Usage: tools/fresh_clone_check.sh   KEEP=1 keeps build/fresh-clone; MIRROR (and SECURITY_MIRROR)
# name other mirrors;
# SKIP_TESTS=1 stops after ./run.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
[ "$(id -u)" -eq 0 ] || { echo "fresh_clone_check: needs root, for debootstrap and chroot" >&2; exit 2; }
mirror="${MIRROR:-http://deb.debian.org/debian}"
root="$repo/build/fresh-clone"
log="$repo/build/fresh-clone-logs"
user=student
for tool in debootstrap Xvfb xdotool import; do
  command -v "$tool" >/dev/null ||
    { echo "fresh_clone_check: $tool is missing (apt-get install debootstrap xvfb xdotool imagemagick)" >&2; exit 2; }
done

mounts=(proc sys dev dev/pts dev/shm tmp/.X11-unix)
release() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    if mountpoint -q "$root/${mounts[i]}" 2>/dev/null; then umount -l "$root/${mounts[i]}"; fi
  done
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
}
remove_root() {
  release
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "fresh_clone_check: something is still mounted below $root; not removing it" >&2
    exit 1
  fi
  rm -rf "$root"
}
trap release EXIT
remove_root
rm -rf "$log"
mkdir -p "$log"

results=()
step() {  # NAME SECONDS RESULT
  results+=("$(printf '%-44s %6s s  %s' "$1" "$2" "$3")")
  echo "fresh_clone_check: $1: $3 (${2} s)"
}

start=$(date +%s)
echo "fresh_clone_check: debootstrap bookworm (minbase) into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log/debootstrap.log" 2>&1 ||
  { tail -n 20 "$log/debootstrap.log" >&2; exit 1; }
mkdir -p "$root/tmp/.X11-unix"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# What an installed system has and debootstrap leaves out: its own name, which sudo looks up.
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"
as_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
# An installed Debian 12 follows its updates and security updates; debootstrap names neither.
security="${SECURITY_MIRROR:-${mirror%/debian}/debian-security}"
printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s bookworm-security main\n' \
  "$mirror" "$mirror" "$security" >"$root/etc/apt/sources.list"
as_root apt-get update -q >>"$log/debootstrap.log" 2>&1
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends sudo \
  >>"$log/debootstrap.log" 2>&1 || { tail -n 20 "$log/debootstrap.log" >&2; exit 1; }
as_root useradd -m -s /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD:ALL" >"$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
# The network settings of this machine, as its users have them: its npm settings (a registry of
# its own, say) and the certificate authorities it adds for Node.js (a proxy's, say).
[ ! -f "$HOME/.npmrc" ] || install -m 0600 "$HOME/.npmrc" "$root/home/$user/.npmrc"
extra_ca=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  install -D -m 0644 "$NODE_EXTRA_CA_CERTS" "$root/etc/ssl/node-extra-ca.crt"
  extra_ca=(NODE_EXTRA_CA_CERTS=/etc/ssl/node-extra-ca.crt)
fi
step "debootstrap, sudo and the user" $(($(date +%s) - start)) ok

git clone -q --no-local "$repo" "$root/home/$user/chaoslab"
# The commit checked is the one cloned here: the repository may move on while the check runs.
cloned=$(git -C "$root/home/$user/chaoslab" rev-parse --short HEAD)
chroot "$root" chown -R "$user:$user" "/home/$user"
# The user's login: no LANG, no LC_*, as minimal systems, containers and su - logins have it.
as_user() {  # [NAME=VALUE...] COMMAND...
  chroot --userspec="$user:$user" "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin \
    HOME="/home/$user" USER="$user" LOGNAME="$user" SHELL=/bin/bash TERM=dumb "${extra_ca[@]}" \
    /bin/sh -c 'cd "$HOME/chaoslab" && exec env "$@"' sh "$@"
}
packages() { as_root dpkg-query -W -f '${Package}\n' | wc -l; }

# ---- ./run.sh: the menu in a window of an X server out here, its socket shared with the root.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$log/display" 2>"$log/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$log/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$log/display")"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
before=$(packages)
start=$(date +%s)
as_user DISPLAY="$display" ./run.sh >"$log/run.log" 2>&1 &
run=$!
shown=no
while kill -0 "$run" 2>/dev/null; do
  if DISPLAY="$display" xdotool search --name '^menu' >/dev/null 2>&1; then shown=yes; break; fi
  [ $(($(date +%s) - start)) -lt 3600 ] || break
  sleep 1
done
elapsed=$(($(date +%s) - start))
installed=$(($(packages) - before))
if [ "$shown" = yes ]; then
  sleep 2
  DISPLAY="$display" import -window root "$log/menu.png"
  step "./run.sh until the menu shows" "$elapsed" "menu shown; $installed packages installed"
else
  step "./run.sh until the menu shows" "$elapsed" "FAILED: no menu window ($log/run.log)"
fi
npm=$(as_root sh -c 'command -v npm || true')
[ -z "$npm" ] || step "./run.sh without npm" 0 "FAILED: npm is installed ($npm)"
pkill -TERM -f "$root/home/$user/chaoslab/build/default/bin/chaoslab" 2>/dev/null || true
kill "$run" 2>/dev/null || true
wait "$run" 2>/dev/null || true
pkill -KILL -f "$root/home/$user/chaoslab/build" 2>/dev/null || true

# ---- ./test.sh: everything else, and every test.
if [ "${SKIP_TESTS:-0}" != 1 ]; then
  before=$(packages)
  start=$(date +%s)
  if as_user ./test.sh >"$log/test.log" 2>&1; then result="passed"; else result="FAILED with $? ($log/test.log)"; fi
  step "./test.sh" $(($(date +%s) - start)) "$result; $(($(packages) - before)) more packages"
fi

release
[ "${KEEP:-0}" = 1 ] || remove_root
echo
echo "fresh_clone_check: a fresh Debian 12, user $user (sudo, no locale), a clone of $cloned:"
printf '  %s\n' "${results[@]}"
echo "  logs and the menu's screenshot: $log"
! printf '%s\n' "${results[@]}" | grep -q FAILED
