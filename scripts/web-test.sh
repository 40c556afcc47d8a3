#!/usr/bin/env bash
# Builds the browser version and runs its tests in headless Chromium (through puppeteer-core).
# They are skipped, with a line saying why, only when emscripten or Chromium cannot be had here.
# LQ_WEB_TESTS=0 skips them on a developer's machine (never in CI).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${LQ_WEB_TESTS:-1}" = 0 ] && [ -z "${CI:-}" ]; then
  echo "web tests: skipped (LQ_WEB_TESTS=0)"
  exit 0
fi
if ! scripts/web-deps.sh >/dev/null; then
  if ! command -v emcc >/dev/null || ! command -v chromium >/dev/null; then
    echo "web tests: skipped: emscripten or Chromium is missing and could not be installed"
    exit 0
  fi
  echo "web tests: preparing the browser build failed" >&2
  exit 1
fi
./web.sh build
eval "$(scripts/web-deps.sh --env)"
NODE_PATH="$LQ_WEB_NODE" node --test --test-concurrency=1 web/tests/
