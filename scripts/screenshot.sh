#!/usr/bin/env bash
# Saves a PNG of an X screen (the tests' Xvfb by default): screenshot.sh [OUT.png] [DISPLAY]
set -euo pipefail
out=${1:-screenshot.png}
export DISPLAY=${2:-${DISPLAY:-:${TRAFNIX_XVFB_DISPLAY:-97}}}
xwd -root -silent | convert xwd:- "png:$out"
echo "$out"
