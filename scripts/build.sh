#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors when CI is set).
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF; [ -n "${CI:-}" ] && WERROR=ON
cmake -S . -B build -G Ninja -DLQ_WERROR=$WERROR >/dev/null
cmake --build build -j"$(nproc)"
