#!/usr/bin/env bash
# End-to-end run of the real program on real traffic (root only):
#   scripts/e2e-traffic.sh [win64|win32]
# Two network namespaces joined by one veth pair, with no other link and no route out, so nothing
# can leave them. A whole Wine instance (its own prefix, so its own wineserver, and its own Xvfb)
# runs inside the first one with trafnix.exe in portable mode; a known volume crosses the veth both
# ways, and the bytes the program wrote to its usage table are compared with what the kernel counted
# on that interface over the same time. Once for "All Connections", once for the interface chosen by
# its identifier; each time the bytes are compared after the first periodic write, and again after more
# bytes and a real end of the Windows session (which must write the minute not yet written). Fails when
# either direction differs by more than 1 %.
set -euo pipefail
lane=${1:-win64}
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$root/build/$lane/bin/trafnix.exe
. "$root/scripts/netns-pair.sh"
lane_wine "$lane" || exit 2
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)" >&2; exit 2; }
[ -f "$exe" ] || { echo "build the $lane lane first: $exe" >&2; exit 2; }

tag=$$
nsa=tfxe2e-a-$tag nsb=tfxe2e-b-$tag
va=tfxa$tag vb=tfxb$tag
addr_a=10.213.77.1 addr_b=10.213.77.2
work=$(mktemp -d /tmp/tfx-e2e.XXXXXX)
xvfb_pid=

cleanup() {
  set +e
  if ip netns list | grep -qw "$nsa"; then
    nsrun /usr/lib/wine/wineserver -k >/dev/null 2>&1
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    # Whatever is still running in the namespace was started by this script.
    for pid in $(ip netns pids "$nsa"); do kill "$pid" 2>/dev/null; done
    sleep 1
    for pid in $(ip netns pids "$nsa"); do kill -9 "$pid" 2>/dev/null; done
    ip netns del "$nsa"
  fi
  if ip netns list | grep -qw "$nsb"; then
    for pid in $(ip netns pids "$nsb"); do kill "$pid" 2>/dev/null; done
    ip netns del "$nsb"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Free X display numbers from 150 up.
disp=150
while [ -e /tmp/.X11-unix/X$disp ] || [ -e /tmp/.X$disp-lock ]; do disp=$((disp + 1)); done

# Every Wine process of this run: inside the first namespace, with the run's own prefix.
nsrun() {
  ip netns exec "$nsa" env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/home" WINEPREFIX="$work/prefix" \
    WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY=:$disp "$@"
}

make_isolated_pair "$nsa" "$nsb" "$va" "$vb" $addr_a $addr_b

mkdir -p "$work/home"
ip netns exec "$nsa" Xvfb :$disp -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$disp ] && break; sleep 0.1; done
echo "making a Wine prefix inside $nsa..."
nsrun "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
nsrun /usr/lib/wine/wineserver -w || true

kernel() {  # rx tx of the first namespace's end of the pair
  echo "$(ip netns exec "$nsa" cat /sys/class/net/$va/statistics/rx_bytes) $(ip netns exec "$nsa" cat /sys/class/net/$va/statistics/tx_bytes)"
}

# B sends Down bytes to A's client and receives Up bytes from it, over one TCP connection.
traffic() {
  local down=$1 up=$2
  ip netns exec "$nsb" python3 - "$addr_b" "$down" "$up" <<'PY' &
import socket, sys
addr, down, up = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((addr, 5077)); s.listen(1); s.settimeout(30)
c, _ = s.accept()
got = 0
while got < up:
    b = c.recv(65536)
    if not b: break
    got += len(b)
c.sendall(b"x" * down); c.shutdown(socket.SHUT_WR); c.recv(1); c.close()
PY
  local server=$!
  sleep 0.5
  ip netns exec "$nsa" python3 - "$addr_b" "$down" "$up" <<'PY'
import socket, sys, time
addr, down, up = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for _ in range(50):
    try:
        c = socket.create_connection((addr, 5077), timeout=5); break
    except OSError: time.sleep(0.1)
c.sendall(b"y" * up)
got = 0
while True:
    b = c.recv(65536)
    if not b: break
    got += len(b)
c.close()
assert got == down, (got, down)
PY
  wait $server
}

# One run: the program monitors Guid; prints "program_in program_out kernel_in kernel_out".
run() {
  local guid=$1 app=$work/app-$2
  mkdir -p "$app"
  cp "$exe" "$app/trafnix.exe"
  printf '[Main]\r\nUserLanguage=English\r\nInterfaceGuid=%s\r\nHideNotificationAreaIcon=0\r\n' "$guid" >"$app/trafnix.ini"
  # Counters that are zero record nothing, so the link carries a few bytes before the program reads it.
  ip netns exec "$nsa" python3 -c "import socket; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b'p', ('$addr_b', 9))"
  (cd "$app" && nsrun "$wine" "$app/trafnix.exe" </dev/null >"$app/out.txt" 2>&1 &)
  for _ in $(seq 120); do [ -f "$app/trafnix.db" ] && break; sleep 0.5; done
  [ -f "$app/trafnix.db" ] || { echo "the program did not open its database" >&2; cat "$app/out.txt" >&2; return 1; }
  local start=$SECONDS
  sleep 5
  local k0 k1
  k0=$(kernel)
  traffic $((4 * 1024 * 1024 + 12345)) $((3 * 1024 * 1024 + 6789))
  sleep 3
  k1=$(kernel)
  # The pending totals are written every 60th sample; wait past that moment.
  local rows=
  while [ $((SECONDS - start)) -lt 150 ]; do
    rows=$(usage_sums "$app/trafnix.db")
    [ "$rows" != "0 0" ] && break
    sleep 2
  done
  # Then bytes of a minute not yet written, and a real end of the session: they must be there too.
  traffic $((1024 * 1024 + 4321)) $((512 * 1024 + 1234))
  sleep 3
  local k2 ended= rows2
  k2=$(kernel)
  nsrun "$wine" wineboot --end-session </dev/null >/dev/null 2>&1 || true
  for _ in $(seq 40); do
    pgrep -f "$app/trafnix.exe" >/dev/null || { ended=1; break; }
    sleep 0.5
  done
  [ -n "$ended" ] || { echo "the program did not end with the session" >&2; return 1; }
  rows2=$(usage_sums "$app/trafnix.db")
  nsrun /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  sleep 1
  set -- $rows $k0 $k1 $rows2 $k2
  echo "$1 $2 $(($5 - $3)) $(($6 - $4)) $7 $8 $(($9 - $3)) $((${10} - $4))"
}

usage_sums() {  # SUM(DATA_IN) SUM(DATA_OUT) of a usage database
  python3 - "$1" <<'PY'
import sqlite3, sys
c = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
r = c.execute("SELECT COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0) FROM usage").fetchone()
print(r[0], r[1])
PY
}

check() {  # name program_in program_out kernel_in kernel_out
  python3 - "$@" <<'PY'
import sys
name, pin, pout, kin, kout = sys.argv[1], *map(int, sys.argv[2:])
ok = True
for what, p, k in (("received", pin, kin), ("sent", pout, kout)):
    d = (p - k) / k * 100 if k else float("inf")
    print(f"{name}: {what} program {p} kernel {k} difference {d:+.3f} %")
    ok &= k > 0 and abs(d) <= 1
sys.exit(0 if ok else 1)
PY
}

ifindex=$(ip netns exec "$nsa" cat /sys/class/net/$va/ifindex)
# Wine names a Linux interface by its index.
veth_guid=$(printf '{%08X-0000-0000-0000-4E6574446576}' "$ifindex")
status=0
all=($(run "{4FC25329-DAFD-49A9-9B80-8F203252ADE0}" all)) || exit 1
check "All Connections ($lane)" "${all[@]:0:4}" || status=1
check "All Connections ($lane), after the end of the session" "${all[@]:4:4}" || status=1
one=($(run "$veth_guid" one)) || exit 1
check "$veth_guid ($lane)" "${one[@]:0:4}" || status=1
check "$veth_guid ($lane), after the end of the session" "${one[@]:4:4}" || status=1
exit $status
