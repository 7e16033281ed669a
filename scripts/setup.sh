#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: prints nothing and installs nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev-tools qt6-qpa-plugins
  libqt6opengl6-dev libgl-dev libvulkan-dev
  qt6-translations-l10n libssl3 openssl ca-certificates
  fonts-crosextra-carlito fonts-liberation fonts-dejavu fontconfig
  xvfb xauth
  libmodbus-dev python3-pymodbus python3-serial-asyncio mbpoll socat
  dpkg-dev lintian xdotool imagemagick
  poppler-utils
)
# The libFuzzer build (cmake -DTAVIX_FUZZ=ON, with CC=clang CXX=clang++) needs clang and its
# runtime: bash scripts/setup.sh --fuzz
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
