#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent and quiet
# when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake
  g++
  ninja-build
  pkg-config
  ccache
  mold
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  zlib1g-dev
  glslang-dev
  glslang-tools
  spirv-tools
  libspirv-cross-c-shared-dev
  libstb-dev
  libbullet-dev
  libtet1.5-dev
  libopenal-dev
  clang-14
  libclang-rt-14-dev
  libegl-dev
  libgl-dev
  libopengl-dev
  libegl-mesa0
  libgl1-mesa-dri
  libsdl2-dev
  libsdl2-ttf-dev fonts-dejavu-core
  libdw-dev
  xvfb
  xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
