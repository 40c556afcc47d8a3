#!/usr/bin/env bash
# The browser version. `./web.sh` builds it into build-web/ (a static site: index.html,
# larkenquest.js/.wasm/.data, the manifest and icon; the compiler's own files stay in
# build-web-obj/, so the site can be copied to a host as it is) and serves it on
# http://127.0.0.1:PORT/; `./web.sh build` only builds; `./web.sh bench` builds and measures the
# download size, the time to the first level and the frame rate in headless Chromium. The first run
# installs emscripten and compiles the libraries from Debian's source packages into a cache outside
# the tree (see scripts/web-deps.sh).
#   ./web.sh [build|serve|bench] [--port N]      (default port 8080)
set -euo pipefail
cd "$(dirname "$0")"
MODE=all
PORT=8080
while [ $# -gt 0 ]; do
  case "$1" in
  build | serve | bench) MODE="$1" ;;
  --port) PORT="${2:?--port needs a number}"; shift ;;
  --port=*) PORT="${1#--port=}" ;;
  -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "web.sh: unknown argument \"$1\" (build, serve, bench, --port N)" >&2; exit 2 ;;
  esac
  shift
done
[[ "$PORT" =~ ^[0-9]+$ ]] && [ "$PORT" -ge 1 ] && [ "$PORT" -le 65535 ] ||
  { echo "web.sh: --port expects a number from 1 to 65535, got \"$PORT\"" >&2; exit 2; }

if [ "$MODE" != serve ]; then
  eval "$(scripts/web-deps.sh --env)"
  rm -rf build-web/obj # where older builds kept their objects, inside the site
  emcmake cmake -S . -B build-web-obj -G Ninja -DLQ_WEB_PREFIX="$LQ_WEB_PREFIX" \
    -DLQ_SITE_DIR="$PWD/build-web" >/dev/null
  cmake --build build-web-obj -j"${LQ_JOBS:-$(nproc)}"
fi
[ "$MODE" = build ] && exit 0
if [ "$MODE" = bench ]; then
  eval "$(scripts/web-deps.sh --env)"
  NODE_PATH="$LQ_WEB_NODE" exec node web/bench.cjs
fi
exec python3 web/serve.py --port "$PORT" --dir build-web
