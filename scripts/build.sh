#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors when CI is set). LQ_JOBS caps the parallel
# jobs (default: every core); ccache is used when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
WERROR=OFF; [ -n "${CI:-}" ] && WERROR=ON
LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DLQ_WERROR=$WERROR "${LAUNCHER[@]}" >/dev/null
cmake --build build -j"${LQ_JOBS:-$(nproc)}"
