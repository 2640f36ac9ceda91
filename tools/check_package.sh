#!/usr/bin/env bash
# Checks a Debian package of chaoslab (cpack -G DEB): it holds every program of programs.list and
# the files a desktop needs, its dependencies were computed, every executable has the hardening a
# distribution expects (hardening-check), lintian finds no error, the desktop entry, the metainfo
# and the manual page pass their validators, and the suite runs from the unpacked files.
# Usage: tools/check_package.sh chaoslab_VERSION_ARCH.deb
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 chaoslab_VERSION_ARCH.deb" >&2; exit 2; }
[ -f "$1" ] || { echo "check_package: no such package: $1" >&2; exit 2; }
# The package's path as given, from wherever this was started; the rest runs in the checkout.
deb="$(realpath "$1")"
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
faults=0
fault() {
  echo "check_package: $*" >&2
  faults=$((faults + 1))
}

# The file list: every build, the display and its link, the desktop's files, the documents.
dpkg-deb --contents "$deb" | awk '{ sub(/^\.\//, "", $6); print $6 ($7 == "->" ? " -> " $8 : "") }' \
  >"$work/contents"
expected=(usr/libexec/chaoslab/chaoslab
          "usr/bin/chaoslab -> ../libexec/chaoslab/chaoslab"
          usr/share/applications/chaoslab.desktop
          usr/share/icons/hicolor/scalable/apps/chaoslab.svg
          usr/share/icons/hicolor/48x48/apps/chaoslab.png
          usr/share/icons/hicolor/128x128/apps/chaoslab.png
          usr/share/icons/hicolor/256x256/apps/chaoslab.png
          usr/share/man/man1/chaoslab.1.gz
          usr/share/doc/chaoslab/copyright
          usr/share/doc/chaoslab/changelog.gz)
for lesson in lessons/*.script; do
  expected+=("usr/share/chaoslab/$lesson")
done
while read -r build _; do
  expected+=("usr/libexec/chaoslab/$build")
done < <(grep -Ev '^[[:space:]]*(#|$)' programs.list)
for f in "${expected[@]}"; do
  grep -qxF -- "$f" "$work/contents" || fault "the package lacks $f"
done
metainfo=$(grep -E '^usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/contents" || true)
[ -n "$metainfo" ] || fault "the package has no AppStream metainfo"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2 libpng libgif libc6; do
  [[ "$depends" == *"$library"* ]] || fault "Depends does not name $library: $depends"
done

# lintian prints its findings; errors fail the check (it says so as root: not a finding).
if ! lintian --fail-on error "$deb" 2> >(grep -v "root privileges" >&2); then
  fault "lintian reports errors"
fi

dpkg-deb --extract "$deb" "$work/root"
root="$work/root"

# Every executable: position independent, stack protector, fortified functions, full RELRO and
# immediate binding (hardening-check fails on any of them; control-flow protection is not asked
# for, as Debian 12's dpkg-buildflags does not give it).
executables=0
while IFS= read -r f; do
  [ -f "$root/$f" ] && [ ! -L "$root/$f" ] && [ "$(head -c 4 "$root/$f")" = $'\x7fELF' ] || continue
  executables=$((executables + 1))
  report=$(hardening-check --nocfprotection "$root/$f" 2>&1) ||
    fault "$f lacks hardening: $(grep -E ': no' <<<"$report" | sed 's/^ *//' | paste -sd ';')"
done < <(grep -E '^usr/(libexec|bin)/' "$work/contents" | sed 's/ -> .*//')
[ "$executables" -gt 0 ] || fault "the package has no executables to check"

desktop_findings=$(desktop-file-validate "$root/usr/share/applications/chaoslab.desktop" 2>&1) ||
  fault "desktop-file-validate fails"
[ -z "$desktop_findings" ] || fault "desktop-file-validate: $desktop_findings"
if [ -n "$metainfo" ]; then
  appstreamcli validate --no-net --pedantic "$root/$metainfo" || fault "appstreamcli validate fails"
fi
man_findings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
               "$root/usr/share/man/man1/chaoslab.1.gz" 2>&1 >/dev/null) || fault "man cannot format the page"
[ -z "$man_findings" ] || fault "man --warnings: $man_findings"

# The unpacked suite: its version, and the menu through the link, headless.
version=$("$root/usr/bin/chaoslab" --version) || fault "chaoslab --version fails"
[ "$version" = "chaoslab $(dpkg-deb --field "$deb" Version)" ] || fault "chaoslab --version says \"$version\""
printf 'idle\ntext menu.txt\ntype q\nidle\n' >"$work/menu.script"
(cd "$work" && "$root/usr/bin/chaoslab" --headless --script menu.script menu) || fault "the menu does not run"
grep -q "The CHAOS Lab" "$work/menu.txt" 2>/dev/null || fault "the menu's screen is not there"

if [ $faults -gt 0 ]; then
  echo "check_package: $faults fault(s) in $deb" >&2
  exit 1
fi
echo "check_package: $(basename "$deb") ($(stat -c %s "$deb") bytes, ${#expected[@]} files checked, $executables executables hardened) is sound"
