#!/usr/bin/env bash
# Installs what is missing, builds the release program (and the local online service,
# build/bin/zonline) and runs it with the arguments given.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD_DIR=build
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target velmora_exe zonline
exec "$BUILD_DIR/bin/velmora" "$@"
