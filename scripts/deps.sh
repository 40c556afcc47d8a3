#!/usr/bin/env bash
# Installs the Debian packages the game needs, only when some are missing.
# `scripts/deps.sh play` installs only what building and playing the game needs (no test tools).
set -euo pipefail
PKGS=(cmake g++ pkg-config ninja-build
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libsqlite3-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  nlohmann-json3-dev fonts-dejavu-core)
if [ "${1:-}" != "play" ]; then
  # Tests, benchmarks, formatting, packaging checks.
  PKGS+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format ccache
    strace desktop-file-utils appstream dpkg-dev debootstrap clang libclang-rt-14-dev)
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
