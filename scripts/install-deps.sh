#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run need, only
# when something is missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6
  qt6-l10n-tools qt6-tools-dev
  libqt6network6 libqt6test6 qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk libfreetype-dev
  xvfb xauth
  ser2net
  desktop-file-utils appstream dpkg-dev
)
# Extra packages for the fuzz targets and screenshots, asked for by name.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
if [ "${1:-}" = "--clean-root" ]; then
  PACKAGES+=(debootstrap)
fi
if [ "${1:-}" = "--screenshot" ]; then
  PACKAGES+=(imagemagick)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
