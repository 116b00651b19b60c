#!/usr/bin/env bash
# End-to-end run of the real program on real traffic (root only):
#   scripts/e2e-traffic.sh [win64|win32]
# Two network namespaces joined by one veth pair, with no other link and no route out, so nothing
# can leave them. A whole Wine instance (its own prefix, so its own wineserver, and its own Xvfb)
# runs inside the first one with trafnix.exe in portable mode; a known volume crosses the veth both
# ways, and the bytes the program wrote to its usage table are compared with what the kernel counted
# on that interface over the same time. Once for "All Connections", once for the interface chosen by
# its identifier; each time the bytes are compared after the first periodic write, and again after more
# bytes and a real end of the Windows session (which must write the minute not yet written). Before
# those, once for a link that has only received (its own end has never sent a byte). After them, the
# program monitors a router: a third namespace stands for the Internet behind the second, which routes
# between the two and answers for its WAN interface, once by SNMP (snmpd with a table whose WAN row
# counts that interface) and once by UPnP (Debian's miniupnpd); its rows must all belong to the user
# "Router" and match what the kernel counted on the WAN interface. Fails when any direction differs by
# more than 1 %.
set -euo pipefail
lane=${1:-win64}
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$root/build/$lane/bin/trafnix.exe
. "$root/scripts/netns-pair.sh"
lane_wine "$lane" || exit 2
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)" >&2; exit 2; }
[ -f "$exe" ] || { echo "build the $lane lane first: $exe" >&2; exit 2; }

tag=$$
nsa=tfxe2e-a-$tag nsb=tfxe2e-b-$tag nsc=tfxe2e-c-$tag
va=tfxa$tag vb=tfxb$tag vw=tfxw$tag vc=tfxc$tag
addr_a=10.213.77.1 addr_b=10.213.77.2 addr_w=10.213.78.1 addr_c=10.213.78.2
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
  for ns in "$nsb" "$nsc"; do
    ip netns list | grep -qw "$ns" || continue
    for pid in $(ip netns pids "$ns"); do kill "$pid" 2>/dev/null; done
    ip netns del "$ns"
  done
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
# The Internet behind the router: a third namespace on a second pair, reached only through the second
# namespace, which forwards between its two links. Still no default route anywhere.
ip netns add "$nsc"
ip netns exec "$nsc" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
ip -n "$nsc" link set lo up
ip link add "$vw" netns "$nsb" type veth peer name "$vc" netns "$nsc"
ip -n "$nsb" addr add "$addr_w/30" broadcast + dev "$vw"
ip -n "$nsc" addr add "$addr_c/30" broadcast + dev "$vc"
ip -n "$nsb" link set "$vw" up
ip -n "$nsc" link set "$vc" up
ip netns exec "$nsb" sysctl -qw net.ipv4.ip_forward=1
ip -n "$nsa" route add "${addr_w%.*}.0/30" via $addr_b
ip -n "$nsc" route add "${addr_a%.*}.0/30" via $addr_w
# Gateway discovery's multicast stays on the link to the router.
ip -n "$nsa" route add 239.255.255.250/32 dev "$va"
[ -z "$(ip -n "$nsc" route show default)" ] || { echo "unexpected default route in $nsc" >&2; exit 1; }
# The second namespace knows the first one's hardware address, so a link that only receives need not
# answer ARP.
ip -n "$nsb" neigh replace $addr_a lladdr "$(ip netns exec "$nsa" cat /sys/class/net/$va/address)" dev "$vb" nud permanent

mkdir -p "$work/home"
ip netns exec "$nsa" Xvfb :$disp -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$disp ] && break; sleep 0.1; done
echo "making a Wine prefix inside $nsa..."
nsrun "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
nsrun /usr/lib/wine/wineserver -w || true

kernel() {  # rx tx of an interface: by default the first namespace's end of the pair
  local ns=${1:-$nsa} dev=${2:-$va}
  echo "$(ip netns exec "$ns" cat /sys/class/net/$dev/statistics/rx_bytes) $(ip netns exec "$ns" cat /sys/class/net/$dev/statistics/tx_bytes)"
}

# A server (in the second namespace unless told) sends Down bytes to A's client and receives Up bytes
# from it, over one TCP connection.
traffic() {
  local down=$1 up=$2 server_ns=${3:-$nsb} server_addr=${4:-$addr_b}
  ip netns exec "$server_ns" python3 - "$server_addr" "$down" "$up" <<'PY' &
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
  ip netns exec "$nsa" python3 - "$server_addr" "$down" "$up" <<'PY'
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
  start_program "$app" "$guid"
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
  local k2 rows2
  k2=$(kernel)
  end_session "$app" || return 1
  rows2=$(usage_sums "$app/trafnix.db")
  set -- $rows $k0 $k1 $rows2 $k2
  echo "$1 $2 $(($5 - $3)) $(($6 - $4)) $7 $8 $(($9 - $3)) $((${10} - $4))"
}

# Starts a copy of the program in App monitoring Guid, with more [Main] lines when given (\r\n between
# them, as printf's %b reads them).
start_program() {
  local app=$1 guid=$2 more=${3:-}
  mkdir -p "$app"
  cp "$exe" "$app/trafnix.exe"
  printf '[Main]\r\nUserLanguage=English\r\nInterfaceGuid=%s\r\nHideNotificationAreaIcon=0\r\n%b' "$guid" "$more" \
    >"$app/trafnix.ini"
  (cd "$app" && nsrun "$wine" "$app/trafnix.exe" </dev/null >"$app/out.txt" 2>&1 &)
  for _ in $(seq 120); do [ -f "$app/trafnix.db" ] && break; sleep 0.5; done
  [ -f "$app/trafnix.db" ] || { echo "the program did not open its database" >&2; cat "$app/out.txt" >&2; return 1; }
}

# A real end of the Windows session, which the program must survive by writing what is pending.
end_session() {
  local app=$1 ended=
  nsrun "$wine" wineboot --end-session </dev/null >/dev/null 2>&1 || true
  for _ in $(seq 40); do
    pgrep -f "$app/trafnix.exe" >/dev/null || { ended=1; break; }
    sleep 0.5
  done
  [ -n "$ended" ] || { echo "the program did not end with the session" >&2; return 1; }
  nsrun /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  sleep 1
}

# The program monitors the interface Guid while its link only receives: datagrams from the second
# namespace to a socket that never answers. Prints "program_in program_out kernel_in kernel_out".
run_received_only() {
  local guid=$1 app=$work/app-received k0 k1
  k0=$(kernel)
  [ "${k0#* }" = 0 ] || { echo "the link has sent ${k0#* } bytes already" >&2; return 1; }
  ip netns exec "$nsa" python3 -c "
import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('$addr_a', 5078))
while True: s.recv(65536)" </dev/null >/dev/null 2>&1 &
  start_program "$app" "$guid"
  sleep 5
  k0=$(kernel)
  ip netns exec "$nsb" python3 - "$addr_a" <<'PY'
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(3000):
    s.sendto(b"r" * 1400, (sys.argv[1], 5078))
    if i % 100 == 99: time.sleep(0.1)
PY
  sleep 3
  k1=$(kernel)
  end_session "$app" || return 1
  set -- $(usage_sums "$app/trafnix.db") $k0 $k1
  echo "$1 $2 $(($5 - $3)) $(($6 - $4))"
}

# The program monitors the router with the [Main] lines More, while traffic crosses the router's WAN
# interface. Prints "program_in program_out kernel_in kernel_out" of that interface; fails when any
# row belongs to another user than "Router".
run_router() {
  local name=$1 more=$2 app=$work/app-$1 k0 k1 users
  start_program "$app" "{465C8F13-9C4F-4968-89DE-27C50B42F29C}" "$more"
  sleep 8
  k0=$(kernel "$nsb" "$vw")
  traffic $((3 * 1024 * 1024 + 333)) $((2 * 1024 * 1024 + 777)) "$nsc" $addr_c
  sleep 4
  k1=$(kernel "$nsb" "$vw")
  end_session "$app" || return 1
  users=$(python3 - "$app/trafnix.db" <<'PY'
import sqlite3, sys
c = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(" ".join(r[0] for r in c.execute("SELECT DISTINCT USER_NAME FROM usage")))
PY
)
  [ "$users" = Router ] || { echo "$name: rows of the users '$users', not only of 'Router'" >&2; return 1; }
  set -- $(usage_sums "$app/trafnix.db") $k0 $k1
  echo "$1 $2 $(($5 - $3)) $(($6 - $4))"
}

# In the second namespace: snmpd answers on its end of the first pair, its WAN row counting the
# WAN interface.
start_snmpd() {
  mkdir -p "$work/snmpd"
  cat >"$work/snmpd/snmpd.conf" <<CONF
agentAddress udp:$addr_b:161
rocommunity trafnixe2e $addr_a
pass_persist .1.3.6.1.2.1.2.2.1 /usr/bin/python3 $root/tests/engine/snmpd/ifmib_pass.py $vw
CONF
  ip netns exec "$nsb" env SNMP_PERSISTENT_DIR="$work/snmpd" MIBS= /usr/sbin/snmpd -f -C -c "$work/snmpd/snmpd.conf" \
    -I -ifTable,ifXTable -Lf "$work/snmpd/log" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 100); do grep -q "NET-SNMP version" "$work/snmpd/log" 2>/dev/null && break; sleep 0.05; done
  grep -q "NET-SNMP version" "$work/snmpd/log" || { echo "snmpd did not start" >&2; return 1; }
}

# In the second namespace: miniupnpd, the LAN on the first pair and the WAN on the second. Its root
# device nests the WAN device, which holds the byte counters; prints that device's UDN.
upnp_uuid=7d3e0c52-1f4b-4c2e-9a55-6b2e0f1a0001
start_miniupnpd() {
  cat >"$work/miniupnpd.conf" <<CONF
ext_ifname=$vw
listening_ip=$vb
http_port=5555
enable_natpmp=no
enable_upnp=yes
secure_mode=yes
system_uptime=yes
uuid=$upnp_uuid
allow 1024-65535 ${addr_a%.*}.0/30 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
  ip netns exec "$nsb" /usr/sbin/miniupnpd -d -f "$work/miniupnpd.conf" </dev/null >"$work/miniupnpd.log" 2>&1 &
  local desc=
  for _ in $(seq 50); do
    desc=$(ip netns exec "$nsa" python3 -c "import urllib.request
print(urllib.request.urlopen('http://$addr_b:5555/rootDesc.xml', timeout=2).read().decode())" 2>/dev/null) && break
    sleep 0.2
  done
  [ -n "$desc" ] || { echo "miniupnpd did not start" >&2; cat "$work/miniupnpd.log" >&2; return 1; }
  python3 -c "
import sys, xml.etree.ElementTree as T
n = '{urn:schemas-upnp-org:device-1-0}'
for d in T.fromstring(sys.stdin.read()).iter(n + 'device'):
    if any('WANCommonInterfaceConfig' in t.text for t in d.findall(n + 'serviceList/' + n + 'service/' + n + 'serviceType')):
        print(d.find(n + 'UDN').text)" <<<"$desc"
}

ipv4_setting() {  # an address as the settings store keeps it: its bytes in memory order as a number
  python3 -c "import socket, struct; print(struct.unpack('<I', socket.inet_aton('$1'))[0])"
}

usage_sums() {  # SUM(DATA_IN) SUM(DATA_OUT) of a usage database
  python3 - "$1" <<'PY'
import sqlite3, sys
c = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
r = c.execute("SELECT COALESCE(SUM(DATA_IN), 0), COALESCE(SUM(DATA_OUT), 0) FROM usage").fetchone()
print(r[0], r[1])
PY
}

check() {  # name program_in program_out kernel_in kernel_out [received-only]
  python3 - "$@" <<'PY'
import sys
name, pin, pout, kin, kout = sys.argv[1], *map(int, sys.argv[2:6])
received_only = len(sys.argv) > 6
ok = True
for what, p, k in (("received", pin, kin), ("sent", pout, kout)):
    d = (p - k) / k * 100 if k else None
    print(f"{name}: {what} program {p} kernel {k}" + (f" difference {d:+.3f} %" if k else ""))
    # A link that has only received has sent nothing, and the program must say so.
    ok &= (p == 0 and k == 0) if received_only and what == "sent" else k > 0 and abs(d) <= 1
sys.exit(0 if ok else 1)
PY
}

ifindex=$(ip netns exec "$nsa" cat /sys/class/net/$va/ifindex)
# Wine names a Linux interface by its index.
veth_guid=$(printf '{%08X-0000-0000-0000-4E6574446576}' "$ifindex")
status=0
# First, while the first namespace's end of the pair has never sent a byte.
received=($(run_received_only "$veth_guid")) || exit 1
check "$veth_guid ($lane), a link that has only received" "${received[@]}" received-only || status=1
all=($(run "{4FC25329-DAFD-49A9-9B80-8F203252ADE0}" all)) || exit 1
check "All Connections ($lane)" "${all[@]:0:4}" || status=1
check "All Connections ($lane), after the end of the session" "${all[@]:4:4}" || status=1
one=($(run "$veth_guid" one)) || exit 1
check "$veth_guid ($lane)" "${one[@]:0:4}" || status=1
check "$veth_guid ($lane), after the end of the session" "${one[@]:4:4}" || status=1

start_snmpd || exit 1
router_addr=$(ipv4_setting $addr_b)
snmp=($(run_router snmp "RouterSNMP=1\r\nRouterAddr=$router_addr\r\nRouterIntf=wan0\r\nSNMPVersion=2\r\nRouterCommunity=trafnixe2e\r\n")) || exit 1
check "Router by SNMP ($lane)" "${snmp[@]}" || status=1
wan_udn=$(start_miniupnpd) || exit 1
upnp=($(run_router upnp "RouterSNMP=0\r\nPNPUDN=$wan_udn\r\n")) || exit 1
check "Router by UPnP ($lane)" "${upnp[@]}" || status=1
exit $status
