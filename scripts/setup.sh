#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing. Quick when nothing is.
# Packages named as arguments are installed too (scripts/fuzz.sh asks for its compiler this way).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache tcl dpkg-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  googletest libbenchmark-dev libgcrypt20-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  wine64 wine32:i386 xvfb xauth x11-apps imagemagick sqlite3 util-linux python3 nftables iproute2
  # Wine's own Tahoma (the program's dialog and panel font, as on Windows) and Marlett (the glyphs Wine
  # draws its caption buttons with); the tests pass without them, the windows just look less like Windows.
  fonts-wine
  libpcap0.8 libpcap0.8:i386
  openssl libssl3 python3-aiosmtpd
  snmpd
  # The Internet gateway of the end-to-end run, started only by that run inside its namespaces (the
  # package's own service stays off unless configured).
  miniupnpd miniupnpd-nftables
  "$@"
)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_ dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo_ apt-get update -qq
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
elif [ -n "${need_update:-}" ]; then
  sudo_ apt-get update -qq
fi
