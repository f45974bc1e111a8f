#!/usr/bin/env bash
# Installs what is missing, checks the layout rules, builds the tests with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# Module boundaries first: a wrong include fails in a second, before any build.
./scripts/check-layout.sh

BUILD_DIR=${BUILD_DIR:-build-test}
JOBS=${JOBS:-$(nproc)}

# Each closing note quotes the two times, so they are printed whether or not the step passes.
start=$SECONDS
status=0
cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DZARNITH_SANITIZE=ON \
  -DZARNITH_WERROR=ON >/dev/null &&
  cmake --build "$BUILD_DIR" -j "$JOBS" || status=$?
echo "build: $((SECONDS - start)) s"
[ "$status" -eq 0 ] || exit "$status"

# Freed blocks stay poisoned for the last 64 MiB freed (not 256): a program run's memory is halved
# and it faults in fewer new pages.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:quarantine_size_mb=64}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# Network tests never leave the loopback: the socket layer refuses any other destination.
export ZARNITH_NET_LOOPBACK_ONLY=1
# Start-up pictures for one frame each: a run with a device would otherwise spend 17 s on them.
export ZARNITH_STARTUP_SECONDS=0
# Program runs draw on the software rasterizer: without its worker threads, as the gl tests.
export LP_NUM_THREADS=0
# Every GoogleTest program runs its cases in a shuffled order, so that a test leaning on what an
# earlier one left behind (a "logged once" flag, a cache) fails here and not only in another
# build or order. The seed is fixed so that a failure repeats: ZARNITH_TEST_SEED=<n> ./test.sh
# (or GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=<n> on one program) runs that order again.
export GTEST_SHUFFLE=1
export GTEST_RANDOM_SEED=${ZARNITH_TEST_SEED:-4517}
echo "test order: shuffled, seed $GTEST_RANDOM_SEED (ZARNITH_TEST_SEED=$GTEST_RANDOM_SEED repeats it)"
# ctest starts the longest entries first when it knows their times (its cost file, rewritten after
# each run). A fresh build folder gets the times of a cold two-core run, so that the two-process
# entries and the long shards do not start last and leave the other cores idle at the end.
costs="$BUILD_DIR/Testing/Temporary/CTestCostData.txt"
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp tests/tools/CTestCostSeed.txt "$costs"
fi
cd "$BUILD_DIR"
start=$SECONDS
# Program runs (offscreen device or none) pace their frames at 60 a second and mostly sleep, and
# the three chains of program entries (tests/CMakeLists.txt) each hold a slot all the way
# through: the test run takes four entries more than there are cores.
ctest --output-on-failure -j "${CTEST_JOBS:-$((JOBS + 4))}" --timeout 300 || status=$?
echo "tests: $((SECONDS - start)) s"
exit "$status"
