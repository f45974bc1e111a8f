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
  jq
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

# On a fresh machine this takes minutes: say what happens, step by step.
echo "install-deps: ${#missing[@]} package(s) to install: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: updating the package lists"
$SUDO apt-get update -qq
echo "install-deps: downloading and installing (this can take a few minutes)"
# apt's own "Setting up <package> (<version>)" lines name each package as it lands.
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" |
  { grep --line-buffered '^Setting up ' || true; } | sed -u 's/^/install-deps: /'
echo "install-deps: done"
