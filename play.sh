#!/usr/bin/env bash
# Builds the game alone (no tests, no benchmarks: a player needs no GoogleTest) into build-release/
# and plays it in a window; without a display it plays every level headless with the autoplay bot.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh play
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLQ_TESTS=OFF -DLQ_BENCH=OFF \
  -DLQ_TOOLS=OFF "${LAUNCHER[@]}" >/dev/null
cmake --build build-release -j"${LQ_JOBS:-$(nproc)}" --target larkenquest
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build-release/larkenquest "$@"
else
  echo "No display found: playing every level headless with the autoplay bot."
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec build-release/larkenquest --autoplay "$@"
fi
