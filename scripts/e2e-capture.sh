#!/usr/bin/env bash
# Packet capture on real frames (root only):
#   scripts/e2e-capture.sh [win64|win32]
# Two network namespaces joined by one veth pair, with no other link and no route out, so nothing
# can leave them. The engine tests run under a Wine of their own (own prefix, so own wineserver)
# inside the first namespace and capture on its end of the pair through wpcap.dll, which Wine
# forwards to libpcap; an echo server in the second namespace answers their datagrams.
set -euo pipefail
lane=${1:-win64}
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$root/build/$lane/tests/engine/engine_tests.exe
. "$root/scripts/netns-pair.sh"
lane_wine "$lane" || exit 2
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces, capture)" >&2; exit 2; }
[ -f "$exe" ] || { echo "build the $lane lane first: $exe" >&2; exit 2; }

tag=$$
nsa=tfxcap-a-$tag nsb=tfxcap-b-$tag
va=tfxca$tag vb=tfxcb$tag
addr_a=10.213.78.1 addr_b=10.213.78.2
work=$(mktemp -d /tmp/tfx-capture.XXXXXX)

cleanup() {
  set +e
  for ns in "$nsa" "$nsb"; do
    ip netns list | grep -qw "$ns" || continue
    [ "$ns" = "$nsa" ] && nsrun /usr/lib/wine/wineserver -k >/dev/null 2>&1
    # Whatever still runs in the namespace was started by this script.
    for pid in $(ip netns pids "$ns"); do kill "$pid" 2>/dev/null; done
    sleep 0.5
    for pid in $(ip netns pids "$ns"); do kill -9 "$pid" 2>/dev/null; done
    ip netns del "$ns"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Every Wine process of this run: inside the first namespace, with the run's own prefix.
nsrun() {
  ip netns exec "$nsa" env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/home" WINEPREFIX="$work/prefix" \
    WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    TRAFNIX_CAPTURE_LOCAL=$addr_a TRAFNIX_CAPTURE_PEER=$addr_b "$@"
}

make_isolated_pair "$nsa" "$nsb" "$va" "$vb" $addr_a $addr_b

# The peer: echoes every datagram on UDP port 7.
ip netns exec "$nsb" python3 - "$addr_b" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], 7))
while True:
    data, peer = s.recvfrom(65536)
    s.sendto(data, peer)
PY

mkdir -p "$work/home"
echo "making a Wine prefix inside $nsa..."
nsrun "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
nsrun /usr/lib/wine/wineserver -w || true
status=0
nsrun "$wine" "$exe" --gtest_filter='WpcapLibrary.*' </dev/null 2>&1 | tee "$work/out.txt" || true
grep -q '^\[  PASSED  \] 2 tests' "$work/out.txt" || status=1
# A skipped test passes silently elsewhere; here it must have run.
if grep -q '^\[  SKIPPED \]' "$work/out.txt"; then echo "the capture test was skipped" >&2; status=1; fi
nsrun /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
exit $status
