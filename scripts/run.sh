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
  n=${DISPLAY#:}
  [ -e "/tmp/.X11-unix/X$n" ] || { setsid Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 & sleep 1; }
  echo "run: no display set; using Xvfb on $DISPLAY (scripts/screenshot.sh saves what it shows)" >&2
fi
exec /usr/lib/wine/wine64 build/win64/bin/trafnix.exe "$@"
