#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options]
#   scripts/fuzz.sh all SECONDS [extra libFuzzer options]
# "all" builds every target, each compiled from its own file (a missing include shows here,
# where the replay's unity batches hide it), then runs each for SECONDS in turn and ends with the
# targets that stopped (non-zero status when any did).
# The targets are in tests/fuzz (fuzz_<TARGET>). New inputs go to build-fuzz/corpus/TARGET (the
# checked-in seeds in tests/fuzz/corpus/TARGET are only read); a crash is written to
# build-fuzz/artifacts/TARGET/ and, once mended, belongs in the checked-in corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options]" >&2
  exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
shift 2

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
# FUZZ_SKIP_BUILD=1 runs what is built: for several targets at once, build them first.
if [ -z "${FUZZ_SKIP_BUILD:-}" ]; then
  ./scripts/install-deps.sh
  cmake -S . -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DZARNITH_FUZZ=ON >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS" --target "fuzz_$TARGET"
fi

if [ "$TARGET" = all ]; then
  stopped=()
  for program in "$BUILD_DIR"/bin/fuzz_*; do
    name=${program##*/fuzz_}
    echo "== $name: $SECONDS_TO_RUN s"
    if ! FUZZ_SKIP_BUILD=1 FUZZ_BUILD_DIR="$BUILD_DIR" "$0" "$name" "$SECONDS_TO_RUN" "$@" >"$BUILD_DIR/fuzz_$name.log" 2>&1; then
      stopped+=("$name")
      tail -n 30 "$BUILD_DIR/fuzz_$name.log"
    fi
  done
  if [ ${#stopped[@]} -gt 0 ]; then
    echo "stopped: ${stopped[*]} (logs in $BUILD_DIR/fuzz_<target>.log)"
    exit 1
  fi
  echo "every target ran $SECONDS_TO_RUN s without a finding"
  exit 0
fi

SEEDS=tests/fuzz/corpus/$TARGET
WORK="$BUILD_DIR/corpus/$TARGET"
ARTIFACTS="$BUILD_DIR/artifacts/$TARGET"
mkdir -p "$WORK" "$ARTIFACTS"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$BUILD_DIR/bin/fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" -print_final_stats=1 \
  -artifact_prefix="$ARTIFACTS/" "$@" "$WORK" "$SEEDS"
