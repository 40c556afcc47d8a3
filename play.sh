#!/usr/bin/env bash
# Builds the game and plays it in a window; without a display it runs the autoplay headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/larkenquest "$@"
else
  echo "No display found: playing every level headless with the autoplay bot."
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy exec build/larkenquest --autoplay "$@"
fi
