#!/usr/bin/env bash
# Checks what installing Quillet gives a user, quickly:
#   scripts/check-package.sh [BUILD_DIR]            (default build/release)
# - the desktop entry passes desktop-file-validate, the AppStream metadata
#   appstreamcli validate;
# - cmake --install into a scratch prefix puts the program, the simulator, the
#   command-line client and its man page, the desktop entry, the hicolor icon
#   and the metadata in place;
# - cpack makes quillet_*.deb holding the same files, and every package it
#   depends on is one this machine's apt sources offer (apt-cache).
# With --clean-root it also installs the .deb with apt-get in a fresh
# Debian 12 root made by debootstrap (minutes and a few hundred MB of
# downloads: not part of the test command).
set -euo pipefail
cd "$(dirname "$0")/.."

clean_root=""
build=build/release
for arg in "$@"; do
  case "$arg" in
    --clean-root) clean_root=1 ;;
    *) build=$arg ;;
  esac
done
[ -f "$build/CMakeCache.txt" ] || { echo "check-package: configure and build $build first" >&2; exit 2; }

fail() { echo "check-package: $*" >&2; exit 1; }

echo "== desktop entry and AppStream metadata"
desktop-file-validate src/res/quillet.desktop
appstreamcli validate --no-net --pedantic src/res/io.github.quillet.quillet.metainfo.xml

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== cmake --install"
cmake --install "$build" --prefix "$scratch/usr" >/dev/null
expected=(
  usr/bin/quillet
  usr/bin/quillet-sim
  usr/bin/quillet-cli
  usr/share/man/man1/quillet-cli.1
  usr/share/applications/quillet.desktop
  usr/share/icons/hicolor/64x64/apps/quillet.png
  usr/share/metainfo/io.github.quillet.quillet.metainfo.xml
)
for f in "${expected[@]}"; do
  [ -e "$scratch/$f" ] || fail "cmake --install did not put $f in place"
done

echo "== cpack"
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >/dev/null)
deb=$(ls "$scratch"/pkg/quillet_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "cpack made no quillet_*.deb"
contents=$(dpkg-deb -c "$deb")
for f in "${expected[@]}"; do
  grep -q " \./$f\$" <<<"$contents" || fail "$(basename "$deb") lacks /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q libqt6serialport6 <<<"$depends" || fail "no dependency on Qt Serial Port"
# Every alternative group needs one package apt can install here.
IFS=',' read -ra groups <<<"$depends"
for group in "${groups[@]}"; do
  ok=""
  IFS='|' read -ra alts <<<"$group"
  for alt in "${alts[@]}"; do
    name=$(sed -E 's/\(.*\)//; s/:any//; s/[[:space:]]//g' <<<"$alt")
    if apt-cache show "$name" >/dev/null 2>&1; then ok=1; break; fi
  done
  [ -n "$ok" ] || fail "no package offered for dependency: $group"
done
if [ -n "${QUILLET_DEB_OUT:-}" ]; then cp "$deb" "$QUILLET_DEB_OUT"; fi

if [ -n "$clean_root" ]; then
  scripts/install-deps.sh --clean-root
  echo "== apt-get install in a clean Debian 12 root"
  root="$scratch/root"
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
  cp "$deb" "$root/tmp/"
  chroot "$root" apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
  chroot "$root" sh -c 'command -v quillet && command -v quillet-sim && command -v quillet-cli'
  chroot "$root" sh -c 'QT_QPA_PLATFORM=offscreen quillet-sim --help >/dev/null'
  chroot "$root" sh -c 'quillet-cli --help >/dev/null'
  chroot "$root" ldd /usr/bin/quillet | grep -q "not found" && fail "unresolved libraries in the clean root"
fi
echo "check-package: ok ($(basename "$deb"))"
