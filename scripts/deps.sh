#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run, when any is missing.
# Sourced by ./play and ./test. Uses apt-get directly as root, through sudo otherwise; when
# neither is possible it prints the exact command to run and stops.
set -euo pipefail

VDD_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libfontconfig-dev librsvg2-dev libcairo2-dev
  libbox2d-dev libbullet-dev zlib1g-dev
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libsqlite3-dev
  libspdlog-dev libcli11-dev libicu-dev
  fonts-dejavu-core fonts-nanum fonts-ipafont-gothic
  openssl python3
  clang-tidy clang-format
  libcpp-httplib-dev libhiredis-dev redis-server redis-tools haproxy wrk curl
  libnotify-dev libnotify-bin dbus-daemon python3-dbus python3-gi
  desktop-file-utils appstream librsvg2-bin
  clang libclang-rt-dev
)

vdd_missing_packages() {
  local p missing=()
  for p in "${VDD_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

vdd_install_deps() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This game builds on Debian 12 (or a close relative); dpkg-query was not found." >&2
    return 1
  fi
  local missing
  missing=$(vdd_missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing missing packages: $missing"
  local runner=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || { command -v sudo >/dev/null 2>&1 && [ -t 0 ]; }; then
      runner=(sudo)
    else
      echo "Cannot install packages without root or sudo. Please run:" >&2
      echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! "${runner[@]}" apt-get update || ! "${runner[@]}" apt-get install -y --no-install-recommends $missing; then
    echo "Package installation failed. Please run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    return 1
  fi
}
