#!/usr/bin/env bash
# Prepares everything the browser build needs and prints nothing else but progress:
#  - Debian packages: emscripten, chromium (browser tests), dpkg-dev (to unpack source packages),
#    tcl (SQLite makes its single-file source with it), npm when node came without it;
#  - puppeteer-core from npm, for the browser tests;
#  - a writable copy of emscripten's library cache (Debian's own one is frozen);
#  - SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, freetype, Box2D and SQLite compiled to WebAssembly from
#    Debian's source packages.
# Everything lands in one cache folder outside the tree (LQ_WEB_CACHE, by default
# ~/.cache/larkenquest-web), the libraries in a folder named after their versions, so only the first
# run compiles them. The machine's own apt sources are never changed: the source packages come
# through a private apt configuration whose deb-src entries mirror the machine's deb entries.
#
# Prints the shell assignments the build needs (eval "$(scripts/web-deps.sh --env)").
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CACHE="${LQ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/larkenquest-web}"
JOBS="${LQ_JOBS:-$(nproc)}"
PRINT_ENV=0
[ "${1:-}" = "--env" ] && PRINT_ENV=1
say() { echo "web-deps: $*" >&2; }

# Upstream versions the web build is made and tested with. The recipe number changes whenever the
# way they are compiled below changes, so a changed recipe never reuses an old build.
RECIPE=1
declare -A VERSION=([libsdl2]=2.26.5 [libsdl2-image]=2.6.3 [libsdl2-mixer]=2.6.2 [libsdl2-ttf]=2.20.1
  [freetype]=2.12.1 [box2d]=2.4.1 [sqlite3]=3.40.1)
SOURCES=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype box2d sqlite3)

# ---- Debian packages ----
PKGS=(emscripten chromium dpkg-dev tcl cmake ninja-build python3 fonts-dejavu-core)
command -v npm >/dev/null || PKGS+=(npm)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  $SUDO apt-get update >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

EMVER="$(cat /usr/share/emscripten/emscripten-version.txt | tr -d '"\n ')"
KEY="em${EMVER}"
for s in "${SOURCES[@]}"; do KEY+="_${s#lib}-${VERSION[$s]}"; done
KEY+="-r${RECIPE}"
PREFIX="$CACHE/libs/$KEY"
EMCACHE="$CACHE/emscripten-$EMVER"
EMCONFIG="$CACHE/emscripten-$EMVER.config"
NODEDIR="$CACHE/node"
mkdir -p "$CACHE"
# Several worktrees of one machine share the cache: one of them prepares it at a time.
exec 9>"$CACHE/.lock"
flock 9

# ---- emscripten with a cache it may write to ----
if [ ! -f "$EMCONFIG" ] || [ ! -d "$EMCACHE/sysroot" ]; then
  say "copying emscripten's library cache to $EMCACHE"
  rm -rf "$EMCACHE.tmp"
  cp -a /usr/share/emscripten/cache "$EMCACHE.tmp"
  rm -f "$EMCACHE.tmp/cache.lock"
  rm -rf "$EMCACHE"
  mv "$EMCACHE.tmp" "$EMCACHE"
  sed -e '/^FROZEN_CACHE/d' -e '/^CACHE *=/d' /usr/share/emscripten/.emscripten >"$EMCONFIG.tmp"
  printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$EMCACHE" >>"$EMCONFIG.tmp"
  mv "$EMCONFIG.tmp" "$EMCONFIG"
fi
export EM_CONFIG="$EMCONFIG" NODE_PATH=/usr/share/nodejs

# ---- puppeteer-core for the browser tests ----
if [ ! -d "$NODEDIR/node_modules/puppeteer-core" ]; then
  say "installing puppeteer-core into $NODEDIR"
  mkdir -p "$NODEDIR"
  (cd "$NODEDIR" && [ -f package.json ] || echo '{"name":"lq-web-tools","private":true}' >package.json)
  (cd "$NODEDIR" && npm install --no-audit --no-fund --loglevel=error puppeteer-core@24 >&2)
fi

# ---- the libraries, from Debian's source packages ----
build_libs() {
  local work="$CACHE/work-$KEY"
  local apt="$CACHE/apt"
  rm -rf "$work" "$PREFIX.tmp"
  mkdir -p "$work/src" "$apt/etc/sources.list.d" "$apt/state/lists/partial" "$apt/cache/archives/partial"
  # deb-src twins of the machine's own deb entries, in both file styles.
  : >"$apt/etc/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/etc/sources.list"
  done
  rm -f "$apt/etc/sources.list.d/"*
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/etc/sources.list.d/$(basename "$f")"
  done
  local A=(-o "Dir::Etc::SourceList=$apt/etc/sources.list" -o "Dir::Etc::SourceParts=$apt/etc/sources.list.d"
    -o "Dir::State=$apt/state" -o "Dir::Cache=$apt/cache" -o "Dir::State::status=/var/lib/dpkg/status"
    -o "APT::Sandbox::User=root")
  say "fetching source packages: ${SOURCES[*]}"
  apt-get "${A[@]}" -q update >&2
  (cd "$work/src" && apt-get "${A[@]}" -q source "${SOURCES[@]}" >"$work/source.log" 2>&1) ||
    { cat "$work/source.log" >&2; say "apt-get source failed"; exit 1; }
  local s dir
  for s in "${SOURCES[@]}"; do
    dir="$(ls -d "$work/src/$s-${VERSION[$s]}"* 2>/dev/null | head -1 || true)"
    [ -n "$dir" ] && [ -d "$dir" ] ||
      { say "source package $s ${VERSION[$s]} not found (the archive serves: $(ls "$work/src" | grep "^$s-" | tr '\n' ' '))"; exit 1; }
  done
  src() { ls -d "$work/src/$1-${VERSION[$1]}"* | head -1; }

  # Threads are on (the game's services run worker threads), so every object is built for shared
  # memory.
  local FLAGS="-O2 -pthread"
  local CM=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX.tmp"
    -DCMAKE_PREFIX_PATH="$PREFIX.tmp" -DCMAKE_FIND_ROOT_PATH="$PREFIX.tmp"
    -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)
  cmk() { # name source-dir cmake-args...
    local name="$1" dir="$2" t0 t1
    shift 2
    say "building $name"
    t0=$(date +%s)
    emcmake cmake -S "$dir" -B "$work/build-$name" "${CM[@]}" "$@" >"$work/$name.log" 2>&1 &&
      t1=$(date +%s) &&
      cmake --build "$work/build-$name" -j"$JOBS" >>"$work/$name.log" 2>&1 &&
      cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
      { tail -40 "$work/$name.log" >&2; say "$name failed (log: $work/$name.log)"; exit 1; }
    say "built $name: configured in $((t1 - t0)) s, compiled in $(($(date +%s) - t1)) s"
  }

  # Configuring is the slow part (every check links a small program with emcc), so the libraries
  # that do not need each other are built side by side.
  sqlite() {
    # SQLite's single-file source is generated by its own build (with tclsh), then compiled.
    say "building SQLite"
    local sq="$work/build-sqlite"
    mkdir -p "$sq" "$PREFIX.tmp/lib" "$PREFIX.tmp/include"
    (cd "$sq" && "$(src sqlite3)/configure" --disable-tcl >"$sq.log" 2>&1 && make sqlite3.c >>"$sq.log" 2>&1) ||
      { tail -40 "$sq.log" >&2; say "SQLite source generation failed (log: $sq.log)"; exit 1; }
    (cd "$sq" && emcc $FLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_MEMSTATUS=0 \
      -c sqlite3.c -o sqlite3.o >>"$sq.log" 2>&1 && emar rcs "$PREFIX.tmp/lib/libsqlite3.a" sqlite3.o &&
      cp sqlite3.h sqlite3ext.h "$PREFIX.tmp/include/") ||
      { tail -40 "$sq.log" >&2; say "SQLite failed (log: $sq.log)"; exit 1; }
  }
  local SDLDIR=(-DSDL2_DIR="$PREFIX.tmp/lib/cmake/SDL2")
  local pids=() failed=0 p
  # SDL2's configure runs 166 checks that each link a program with emcc; their answers for this
  # emscripten and SDL2 are kept in the tree (web/checks/) and given to it, when they are there.
  local SDLCHECKS=() checks="$ROOT/web/checks/sdl2-${VERSION[libsdl2]}-em$EMVER.cmake"
  [ -f "$checks" ] && SDLCHECKS=(-C "$checks")
  cmk SDL2 "$(src libsdl2)" "${SDLCHECKS[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON \
    -DSDL_PTHREADS=ON &
  pids+=($!)
  cmk freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
  pids+=($!)
  cmk box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF &
  pids+=($!)
  sqlite &
  pids+=($!)
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ "$failed" = 0 ] || exit 1
  pids=()
  cmk SDL2_image "$(src libsdl2-image)" "${SDLDIR[@]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON \
    -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JPG_SAVE=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
    -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_BMP=ON &
  pids+=($!)
  cmk SDL2_mixer "$(src libsdl2-mixer)" "${SDLDIR[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF &
  pids+=($!)
  cmk SDL2_ttf "$(src libsdl2-ttf)" "${SDLDIR[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -Dfreetype_DIR="$PREFIX.tmp/lib/cmake/freetype" \
    -DFREETYPE_INCLUDE_DIRS="$PREFIX.tmp/include/freetype2" -DFREETYPE_LIBRARY="$PREFIX.tmp/lib/libfreetype.a" &
  pids+=($!)
  for p in "${pids[@]}"; do wait "$p" || failed=1; done
  [ "$failed" = 0 ] || exit 1

  rm -rf "$PREFIX"
  mv "$PREFIX.tmp" "$PREFIX"
  rm -rf "$work"
}

if [ ! -f "$PREFIX/.complete" ]; then
  start=$(date +%s)
  # CMake records absolute install paths in its package files: build into the final name's ".tmp"
  # twin and move it, then repoint those paths.
  build_libs
  grep -rl "$PREFIX.tmp" "$PREFIX" 2>/dev/null | xargs -r sed -i "s#$PREFIX.tmp#$PREFIX#g"
  echo "$KEY" >"$PREFIX/.complete"
  say "libraries built in $(($(date +%s) - start)) s into $PREFIX"
fi

if [ "$PRINT_ENV" = 1 ]; then
  printf 'export EM_CONFIG=%q NODE_PATH=/usr/share/nodejs\n' "$EMCONFIG"
  printf 'LQ_WEB_PREFIX=%q\nLQ_WEB_NODE=%q\n' "$PREFIX" "$NODEDIR/node_modules"
fi
