#!/usr/bin/env bash
# Builds everything and runs every test (unit, scenario, level checker).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
