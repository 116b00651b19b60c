#!/usr/bin/env bash
# Runs a Windows executable under Wine for ctest: wine-launch.sh WINE PROGRAM [ARGS...]
# The prefix lives in the build folder (made once, reused), one persistent wineserver serves the whole
# run, and a private Xvfb gives windows a display when none is set.
set -uo pipefail
wine_cmd=$1; shift
exe=$1; shift

root=${TRAFNIX_BUILD_ROOT:-}
if [ -z "$root" ]; then
  root=$(cd "$(dirname "$exe")" && pwd)
  while [ "$root" != / ] && [ ! -f "$root/CMakeCache.txt" ]; do root=$(dirname "$root"); done
fi
export WINEPREFIX="$root/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
[ "$(basename "$wine_cmd")" = wine ] && export WINEARCH=win32

private_display=
if [ -z "${DISPLAY:-}" ]; then
  private_display=${TRAFNIX_XVFB_DISPLAY:-97}
  export DISPLAY=:$private_display
  . "$(dirname "$0")/xvfb.sh"
fi

(
  flock 9
  [ -n "$private_display" ] && xvfb_ensure "$private_display"
  if [ ! -f "$WINEPREFIX/.trafnix-ready" ]; then
    "$wine_cmd" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    /usr/lib/wine/wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
    touch "$WINEPREFIX/.trafnix-ready"
  fi
  # A crashing test must end with its report, not wait behind Wine's crash dialog.
  if [ ! -f "$WINEPREFIX/.trafnix-no-crash-dialog" ]; then
    "$wine_cmd" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
      </dev/null >/dev/null 2>&1 9>&- && touch "$WINEPREFIX/.trafnix-no-crash-dialog"
    # The server that reg started must be gone before the persistent one below, or that one is refused
    # and the tests meet a server on its way out.
    /usr/lib/wine/wineserver -w </dev/null >/dev/null 2>&1 9>&- || true
  fi
  # The daemons started here must not inherit the lock (fd 9), or they hold it for ever.
  # -p keeps the server alive between tests; it refuses quietly when one already runs.
  setsid /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$root/.wine-launch.lock"

# Wine starts its service processes from the first program of a session, and they inherit that
# program's output; were that ctest's pipe, ctest would wait for them for ever. So the program writes
# to a file, which is shown when it ends.
out=$(mktemp "${TMPDIR:-/tmp}/wine-launch.XXXXXX")
"$wine_cmd" "$exe" "$@" </dev/null >"$out" 2>&1
rc=$?
cat "$out"
# Wine's debugger ends a crashed program with exit code 0; its report says what happened.
if [ $rc = 0 ] && grep -q "^wine: Unhandled " "$out"; then rc=1; fi
rm -f "$out"
exit $rc
