#!/usr/bin/env bash
# Builds everything and runs every test: the thread-sanitised service tests, then unit tests,
# scenario scripts and the level checker.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/check-format.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Rewards cross from the ad network's thread to the main thread: prove it under ThreadSanitizer.
if [ -d tests/services_tsan ]; then
  cmake -S . -B build-tsan -G Ninja -DLQ_TSAN=ON -DLQ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-tsan -j"${LQ_JOBS:-$(nproc)}" --target test_services_tsan
  TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/test_services_tsan
fi

scripts/build.sh
ctest --test-dir build --output-on-failure -j"${LQ_JOBS:-$(nproc)}" --timeout 900

# The browser version, in headless Chromium.
scripts/web-test.sh
