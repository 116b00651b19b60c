# Sourced by the scripts that need a private X display: xvfb_ensure N starts Xvfb on :N unless a live
# X server already owns it. A server killed without its clean-up leaves its lock and socket behind, so
# the socket alone says nothing; the lock must name a process that is still an X server.

xvfb_alive() {
  local pid
  pid=$(tr -dc 0-9 <"/tmp/.X$1-lock" 2>/dev/null) || return 1
  [ -n "$pid" ] && [ -S "/tmp/.X11-unix/X$1" ] || return 1
  # A zombie keeps its name until it is reaped, so its state counts too.
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  case $stat in
    *" (Xvfb) "[RSD]*|*" (Xorg) "[RSD]*|*" (X) "[RSD]*) return 0 ;;
    *) return 1 ;;
  esac
}

xvfb_ensure() {
  local n=$1
  xvfb_alive "$n" && return 0
  command -v Xvfb >/dev/null || { echo "xvfb: Xvfb is not installed" >&2; return 1; }
  rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
  setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 9>&- &
  for _ in $(seq 100); do xvfb_alive "$n" && return 0; sleep 0.1; done
  echo "xvfb: Xvfb did not start on :$n" >&2
  return 1
}
