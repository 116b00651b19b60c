#!/usr/bin/env bash
# Set-up, build the x86-64 program and start it under Wine: on the user's display, or on Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target trafnix
export WINEPREFIX="$PWD/build/win64/wineprefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:${TRAFNIX_XVFB_DISPLAY:-97}
  . cmake/xvfb.sh
  xvfb_ensure "${DISPLAY#:}"
  echo "run: no display set; using Xvfb on $DISPLAY (scripts/screenshot.sh saves what it shows)" >&2
fi
exec /usr/lib/wine/wine64 build/win64/bin/trafnix.exe "$@"
