#!/usr/bin/env bash
# Builds everything and runs every test: the thread-sanitised service tests, then unit tests,
# scenario scripts and the level checker, the browser version, then the whole suite again under the
# address, leak and undefined-behaviour sanitizers (build-asan/), and the fuzz targets (build-fuzz/,
# clang) over their regression corpus and for LQ_FUZZ_SECONDS (default 30) each.
# LQ_SANITIZE=0 leaves the sanitizer and fuzz stages out on a developer's machine (never in CI).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/check-format.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Rewards cross from the ad network's thread to the main thread: prove it under ThreadSanitizer.
if [ -d tests/services/tsan ]; then
  cmake -S . -B build-tsan -G Ninja -DLQ_TSAN=ON -DLQ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-tsan -j"${LQ_JOBS:-$(nproc)}" --target test_services_tsan
  TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/test_services_tsan
fi

scripts/build.sh
ctest --test-dir build --output-on-failure -j"${LQ_JOBS:-$(nproc)}" --timeout 900

# The browser version, in headless Chromium.
scripts/web-test.sh

# The sanitizer and fuzz stages (cold on two cores: about 25 minutes of the whole run's 45).
if [ "${LQ_SANITIZE:-1}" = 0 ] && [ -z "${CI:-}" ]; then
  echo "sanitizer and fuzz stages: skipped (LQ_SANITIZE=0)"
  exit 0
fi
JOBS="${LQ_JOBS:-$(nproc)}"

# The whole suite under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (-O1, asserts on).
cmake -S . -B build-asan -G Ninja -DLQ_ASAN=ON -DLQ_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0" \
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" --timeout 1800

# Fuzz targets: every crash ever found, then a short seeded run each.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLQ_FUZZ=ON -DLQ_TESTS=OFF -DLQ_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build-fuzz -j"$JOBS" --target fuzz_template fuzz_records fuzz_settings
LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" \
  scripts/fuzz.sh "${LQ_FUZZ_SECONDS:-30}"
