#!/usr/bin/env bash
# Builds the Debian package from a build folder and installs it with apt on a clean Debian root
# (debootstrap, minimal variant), its Depends pulled from Debian's mirror and nothing recommended.
# The installed game then plays two levels headless from the menu entry's command, its desktop
# entry, icon and metainfo must be where the desktop looks, and removing the package must leave
# none of its files behind.
#
#   debian_package.sh BUILD_DIR APP_ID
#
# The clean root is made once and kept in $LQ_DEBROOT (default ~/.cache/larkenquest-debroot), with
# the downloaded packages beside it; each run works on a copy in memory (the package and logs go to
# BUILD_DIR/debian-package).
# Exits 77 (skipped) with a line saying why when this machine cannot do it: not root, no
# debootstrap/unshare, or Debian's mirror out of reach.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
APPID=$2
SUITE=bookworm
MIRROR=${LQ_DEBIAN_MIRROR:-http://deb.debian.org/debian}
CACHE=${LQ_DEBROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/larkenquest-debroot}
WORK=$BUILD/debian-package

skip() {
  echo "skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing into a Debian root needs root"
for tool in debootstrap unshare chroot cpack; do
  command -v $tool >/dev/null || skip "$tool is not installed (scripts/deps.sh installs debootstrap)"
done

# The check runs in a private mount namespace with a tmpfs root: a container that allows neither
# cannot run it.
probe=$(mktemp -d)
unshare --mount --fork sh -c "mount --make-rprivate / && mount -t tmpfs lqprobe '$probe'" 2>/dev/null ||
  { rmdir "$probe"; skip "this machine allows no private mount namespace with a tmpfs (unshare --mount)"; }
rmdir "$probe"

mkdir -p "$CACHE/archives/partial"
exec 9>"$CACHE/lock"
flock 9 # one run at a time shares the cached root

# The clean root, made once (a half-made one is never kept).
if [ ! -x "$CACHE/$SUITE/usr/bin/apt-get" ]; then
  rm -rf "$CACHE/$SUITE.new"
  echo "making a clean $SUITE root in $CACHE/$SUITE (once)"
  if ! debootstrap --variant=minbase --cache-dir="$CACHE/archives" $SUITE "$CACHE/$SUITE.new" "$MIRROR" \
    >"$CACHE/debootstrap.log" 2>&1; then
    tail -5 "$CACHE/debootstrap.log"
    rm -rf "$CACHE/$SUITE.new"
    skip "debootstrap could not make a $SUITE root from $MIRROR (see $CACHE/debootstrap.log)"
  fi
  # As an installed machine has them: the point releases and security updates.
  cat >"$CACHE/$SUITE.new/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $MIRROR $SUITE-updates main
deb ${MIRROR%/debian}/debian-security $SUITE-security main
EOF
  mv "$CACHE/$SUITE.new" "$CACHE/$SUITE"
fi

rm -rf "$WORK"
mkdir -p "$WORK"
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; exit 1; }
DEB=$(ls "$WORK"/pkg/larkenquest_*.deb)
echo "package: $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB"

# A virtual X display of the host, shared into the root, for the windowed runs.
DISPLAY_NO=
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
  for _ in $(seq 50); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  DISPLAY_NO=$(cat "$WORK/display")
  [ -n "$DISPLAY_NO" ] || echo "Xvfb did not start (see $WORK/xvfb.log): no windowed runs"
else
  echo "no Xvfb: no windowed runs"
fi

cat >"$WORK/check.sh" <<EOF
#!/bin/sh
set -eu
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get -qq update || { echo "mirror out of reach"; exit 77; }
apt-get -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io install /tmp/$(basename "$DEB") >/tmp/apt.log 2>&1 ||
  { tail -20 /tmp/apt.log; exit 1; }
echo "apt set up \$(grep -c '^Setting up' /tmp/apt.log) packages"
for f in /usr/share/applications/$APPID.desktop /usr/share/icons/hicolor/scalable/apps/$APPID.svg \\
    /usr/share/metainfo/$APPID.metainfo.xml /usr/share/larkenquest/resources/scene/main.json \\
    /usr/share/larkenquest/fonts/DejaVuSans.ttf /usr/lib/larkenquest/liblq_video.so \\
    /usr/share/doc/larkenquest/copyright; do
  [ -f "\$f" ] || { echo "not installed: \$f"; exit 1; }
done
# Every program and module of the package finds its libraries.
for f in \$(dpkg -L larkenquest); do
  if [ -f "\$f" ] && head -c4 "\$f" | grep -q ELF && ldd "\$f" | grep 'not found'; then
    echo "\$f misses libraries"; exit 1
  fi
done
# The menu entry's command (without its field codes), run as a player's shell would find it.
cmd=\$(sed -n 's/^Exec=//p' /usr/share/applications/$APPID.desktop | sed 's/ *%[fFuUick]//g')
[ -n "\$cmd" ] || { echo "the desktop entry has no Exec line"; exit 1; }
mkdir -p /home/player
cd /home/player
env -i HOME=/home/player PATH=/usr/local/bin:/usr/bin:/bin SDL_AUDIODRIVER=dummy \\
  \$cmd --headless --autoplay --levels 1-2 >/tmp/play.out 2>/tmp/play.err ||
  { echo "the installed game failed:"; cat /tmp/play.err; exit 1; }
if grep -q '\[error\]' /tmp/play.err; then
  echo "the installed game logged errors:"; cat /tmp/play.err; exit 1
fi
grep -q '^total: 2 won, 0 lost' /tmp/play.out || { echo "the installed game did not win levels 1-2:"; cat /tmp/play.out; exit 1; }
env -i HOME=/home/player PATH=/usr/bin:/bin \$cmd --version
if [ -n "$DISPLAY_NO" ]; then
  # In a window: with the Depends alone SDL draws in software; with the Recommends it can draw
  # through OpenGL (asked for: without a graphics device, as here, the game itself picks software).
  window() {
    env -i HOME=/home/player PATH=/usr/bin:/bin DISPLAY=:$DISPLAY_NO SDL_AUDIODRIVER=dummy \
      \$cmd --verbose --quit-after-frames 30 --set render.driver=\$2 >/tmp/window.out 2>/tmp/window.err ||
      { echo "the installed game failed in a window:"; cat /tmp/window.err; exit 1; }
    if grep -q '\[error\]' /tmp/window.err; then
      echo "the installed game logged errors in a window:"; cat /tmp/window.err; exit 1
    fi
    grep -q "renderer: \$1" /tmp/window.err ||
      { echo "the window should draw with \$1:"; grep renderer /tmp/window.err; exit 1; }
  }
  window software auto
  grep -q '"window.width"' /home/player/.config/larkenquest/settings.json ||
    { echo "the window's size was not kept"; exit 1; }
  recommends=\$(dpkg-query -W -f='\${Recommends}' larkenquest | tr -d ,)
  apt-get -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io install \$recommends >/tmp/apt.log 2>&1 ||
    { tail -20 /tmp/apt.log; exit 1; }
  window opengl accelerated
  echo "played in a window (software, then OpenGL with: \$recommends)"
fi
# Removing it takes every file of the package away (the player's own files stay).
files=\$(dpkg -L larkenquest | while read -r f; do [ -f "\$f" ] && echo "\$f"; done)
apt-get -y -qq remove larkenquest >/dev/null
for f in \$files; do
  [ ! -e "\$f" ] || { echo "left behind by the removal: \$f"; exit 1; }
done
echo "installed, played levels 1-2 and removed cleanly"
EOF
chmod +x "$WORK/check.sh"
# The copy of the clean root lives in memory, in a mount namespace of its own: it and every mount
# vanish with the namespace, however the check ends.
mkdir -p "$WORK/root"
set +e
unshare --mount --fork sh -c '
  set -e
  cache=$1 root=$2 work=$3 deb=$4
  mount --make-rprivate /
  mount -t tmpfs -o size=4g lqroot "$root"
  cp -a "$cache/." "$root/"
  cp "$deb" "$work/check.sh" "$root/tmp/"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  mount --bind "$cache/../archives" "$root/var/cache/apt/archives"
  exec chroot "$root" /tmp/check.sh' sh "$CACHE/$SUITE" "$WORK/root" "$WORK" "$DEB"
rc=$?
set -e
[ $rc -eq 77 ] && skip "Debian's mirror is out of reach from the root"
exit $rc
