#!/usr/bin/env bash
# Runs every command that README.md and docs/*.md mark as runnable: each fenced block opened with
# "```sh check". A block runs as one bash script (set -e), headless, in a temporary folder of its
# own that holds a copy of the built game tree as build/ (the tree a run of ./run.sh uses; its
# Config.ini with a game port of its own and a 320 x 240 window):
# ./run.sh there runs the built program with the words given, and build/bin/velmora and
# build/bin/zonline are the built programs. A line "# expect: <text>" in a block names a text its
# output (standard output and error together) must hold. A block fails on a non-zero exit status,
# a missing expected text, or running past its time-out (ZARNITH_DOCS_TIMEOUT, 300 s). Blocks run
# two at a time (ZARNITH_DOCS_JOBS), each tree's game port one of its own from 27101 on.
#
#   scripts/check-docs.sh [BUILD_DIR]     (default build-test: the build ./test.sh makes)
#
# The test build's programs are the ones run, so the check needs no release build.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build-test}" 2>/dev/null && pwd) || {
  echo "check-docs: no build folder '${1:-build-test}'" >&2
  exit 2
}
for program in velmora zonline; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "check-docs: $build/bin/$program is not built" >&2
    exit 2
  fi
done
timeout_seconds=${ZARNITH_DOCS_TIMEOUT:-300}

# Headless and on loopback, as every test run; the start-up pictures for one frame each.
unset DISPLAY WAYLAND_DISPLAY
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
export ZARNITH_NET_LOOPBACK_ONLY=1
export ZARNITH_STARTUP_SECONDS=${ZARNITH_STARTUP_SECONDS:-0}
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
# The build's shader cache of the software rasterizer (the tests' own), so that no block compiles
# the same shaders again.
if [ -d "$build/mesa-shader-cache" ]; then
  export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$build/mesa-shader-cache}
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/check-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A folder for one block: build/ laid out as the build's tree, with the programs and run.sh.
make_folder() {
  local folder=$1
  mkdir -p "$folder/build/bin/Temp" "$folder/build/Log"
  cp -r "$build/VelmoraGame" "$build/Zarnith" "$folder/build/"
  local entry
  for entry in StartupScreens explosion.wav; do
    [ -e "$build/bin/$entry" ] && ln -s "$build/bin/$entry" "$folder/build/bin/$entry"
  done
  local program
  for program in velmora zonline; do
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$build/bin/$program" >"$folder/build/bin/$program"
    chmod +x "$folder/build/bin/$program"
  done
  printf '#!/bin/sh\nexec "%s" "$@"\n' "$folder/build/bin/velmora" >"$folder/run.sh"
  chmod +x "$folder/run.sh"
}

# Splits the documents into blocks: block-<n>.sh, with block-<n>.where naming file and line.
awk -v out="$work" '
  FNR == 1 { inblock = 0 }
  /^[ \t]*```sh check[ \t]*$/ { inblock = 1; n++; file = out "/block-" n ".sh"; print FILENAME ":" FNR > (out "/block-" n ".where"); next }
  inblock && /^[ \t]*```/ { inblock = 0; close(file); next }
  inblock { print > file }
' README.md docs/*.md

# Runs block <name> in its folder and writes its verdict to <name>.result: "ok" or why it failed.
run_block() {
  local name=$1 index=$2
  local script="$work/$name.sh" folder="$work/$name"
  make_folder "$folder"
  # Blocks run side by side: each hosts on a game port of its own. They draw offscreen, in a small
  # window: what they print does not depend on its size, and a big one costs most of each frame.
  sed -i -e "s/^PCGamePort = [0-9]*/PCGamePort = $((27100 + index))/" \
    -e "s/^Width = [0-9]*/Width = 320/" -e "s/^Height = [0-9]*/Height = 240/" \
    "$folder/build/VelmoraGame/Config/PC/Config.ini"
  local start=$SECONDS status=0 why=""
  (cd "$folder" && ZARNITH_ROOT_FOLDER="$folder/build" timeout -k 10 "$timeout_seconds" bash -e "$script") \
    >"$folder/output.txt" 2>&1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    why="ran past ${timeout_seconds} s"
  elif [ "$status" -ne 0 ]; then
    why="exit status $status"
  fi
  local expected
  while IFS= read -r expected; do
    if ! grep -qF -- "$expected" "$folder/output.txt"; then
      why="${why:+$why; }no line holds \"$expected\""
    fi
  done < <(sed -n 's/^[[:space:]]*# expect: //p' "$script")
  {
    echo "$((SECONDS - start))"
    echo "${why:-ok}"
  } >"$work/$name.result"
  [ -n "$why" ] || rm -rf "$folder"
}

# At most ZARNITH_DOCS_JOBS blocks at a time (2: the program runs mostly wait on their frames).
jobs_at_once=${ZARNITH_DOCS_JOBS:-2}
count=0
for script in "$work"/block-*.sh; do
  [ -e "$script" ] || continue
  count=$((count + 1))
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do
    wait -n || true
  done
  run_block "$(basename "$script" .sh)" "$count" &
done
wait
if [ "$count" -eq 0 ]; then
  echo "check-docs: no runnable block found" >&2
  exit 1
fi

failures=0
for index in $(seq 1 "$count"); do
  name=block-$index
  where=$(cat "$work/$name.where")
  seconds=$(sed -n 1p "$work/$name.result")
  verdict=$(sed -n 2p "$work/$name.result")
  if [ "$verdict" = ok ]; then
    echo "check-docs: ok $where ($seconds s)"
  else
    failures=$((failures + 1))
    echo "check-docs: FAILED $where ($seconds s): $verdict"
    sed 's/^/  | /' "$work/$name.sh"
    echo "  output (last 40 lines):"
    tail -n 40 "$work/$name/output.txt" | sed 's/^/  > /'
  fi
done
echo "check-docs: $count block(s), $failures failed"
[ "$failures" -eq 0 ]
