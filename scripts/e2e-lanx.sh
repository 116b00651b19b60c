#!/usr/bin/env bash
# Two computers exchanging their usage rows over a real link (root only):
#   scripts/e2e-lanx.sh [host|win64|win32] [--program|--strangers]
# Two network namespaces joined by one veth pair, with no other link and no route out, so the
# broadcasts and connections stay between them. Each side has its own host name (a UTS namespace of
# its own) and, on the Windows lanes, its own Wine prefix and so its own wineserver, started inside
# its namespace. By default each side runs the engine suite's LanExchangeNetns test: the exchange on
# port 8703 with the program's settings, announcing by broadcast, until each database holds the
# other's row. With --program each side runs trafnix.exe itself with SyncInstances on, and the script
# waits until each usage database holds a row of the other computer in peer_usage (announcements
# and fetches come once a minute and the first ones may find the other side not yet up: allow
# several minutes). With --strangers the second side is no copy of the program but a stranger with a
# second address on a subnet the first side does not have (routed over the link): the first side
# must ignore it there, and file the rows the stranger serves from inside under the name it
# announced, not under the first side's own name that the reply claims.
set -euo pipefail
lane=${1:-win64}
mode=${2:-test}
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/netns-pair.sh"
wine=
[ "$lane" = host ] || lane_wine "$lane" || exit 2
if [ "$mode" = --program ]; then
  [ -n "$wine" ] || { echo "--program needs a Windows lane" >&2; exit 2; }
  exe=$root/build/$lane/bin/trafnix.exe
else
  exe=$root/build/$lane/tests/engine/engine_tests${wine:+.exe}
fi
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)" >&2; exit 2; }
[ -f "$exe" ] || { echo "build the $lane lane first: $exe" >&2; exit 2; }

tag=$$
names=(TFXLANA TFXLANB)
nss=(tfxlan-a-$tag tfxlan-b-$tag)
links=(tfxla$tag tfxlb$tag)
addrs=(10.213.78.1 10.213.78.2)
broadcast=10.213.78.3
outside=10.213.79.2
roles=()
[ "$mode" = --strangers ] && roles=(guard stranger)
work=$(mktemp -d /tmp/tfx-lanx.XXXXXX)
xvfb_pids=()

cleanup() {
  set +e
  for i in 0 1; do
    ns=${nss[$i]}
    ip netns list | grep -qw "$ns" || continue
    [ -n "$wine" ] && side "$i" /usr/lib/wine/wineserver -k >/dev/null 2>&1
    # Whatever still runs in the namespace was started by this script.
    for pid in $(ip netns pids "$ns"); do kill "$pid" 2>/dev/null; done
    sleep 1
    for pid in $(ip netns pids "$ns"); do kill -9 "$pid" 2>/dev/null; done
    ip netns del "$ns"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Free X display numbers from 160 up, one per side.
displays=()
d=160
while [ ${#displays[@]} -lt 2 ]; do
  [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] || displays+=($d)
  d=$((d + 1))
done

# side I COMMAND...: runs inside side I's namespace, under its host name, with its own Wine prefix.
side() {
  local i=$1; shift
  ip netns exec "${nss[$i]}" unshare --uts sh -c 'hostname "$0"; exec "$@"' "${names[$i]}" \
    env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/home-$i" WINEPREFIX="$work/prefix-$i" \
    ${arch:+WINEARCH=$arch} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    DISPLAY=:${displays[$i]} TRAFNIX_LANX_PEER="${names[$((1 - i))]}" TRAFNIX_LANX_DONE="$work/done" \
    ${host_broadcast:+TRAFNIX_LANX_BROADCAST=$host_broadcast TRAFNIX_LANX_MASK=255.255.255.252} \
    ${roles:+TRAFNIX_LANX_ROLE=${roles[$i]} TRAFNIX_LANX_GUARD=${addrs[0]} TRAFNIX_LANX_INSIDE=${addrs[1]}} \
    ${roles:+TRAFNIX_LANX_OUTSIDE=$outside} "$@"
}

make_isolated_pair "${nss[0]}" "${nss[1]}" "${links[0]}" "${links[1]}" "${addrs[0]}" "${addrs[1]}"
if [ -n "${roles[*]:-}" ]; then
  ip -n "${nss[1]}" addr add "$outside/24" dev "${links[1]}"
  ip -n "${nss[0]}" route add "${outside%.*}.0/24" dev "${links[0]}"
fi
mkdir -p "$work/home-0" "$work/home-1" "$work/done"

if [ -n "$wine" ]; then
  for i in 0 1; do
    ip netns exec "${nss[$i]}" Xvfb :${displays[$i]} -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    xvfb_pids+=($!)
  done
  for i in 0 1; do
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${displays[$i]} ] && break; sleep 0.1; done
    echo "making the Wine prefix of ${names[$i]} inside ${nss[$i]}..."
    side "$i" "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
    side "$i" /usr/lib/wine/wineserver -w || true
  done
else
  # The host build reads no adapter table: it is told the link's broadcast address and mask.
  host_broadcast=$broadcast
fi

status=0
if [ "$mode" = test ] || [ "$mode" = --strangers ]; then
  filter='LanExchangeNetns.TwoComputers*'
  [ "$mode" = --strangers ] && filter='LanExchangeNetns.Strangers*'
  runner=(${wine:+"$wine"} "$exe")
  # Wine sends a UDP socket's datagrams from the address of its choice, not the one it is bound to:
  # the stranger, who must speak from two addresses, is the host build's test program.
  stranger=$root/build/host/tests/engine/engine_tests
  if [ "$mode" = --strangers ] && [ -n "$wine" ]; then
    [ -f "$stranger" ] || { echo "--strangers on a Windows lane needs the host lane built too" >&2; exit 2; }
  fi
  pids=()
  for i in 0 1; do
    run=("${runner[@]}")
    [ "$mode" = --strangers ] && [ "$i" = 1 ] && run=("$stranger")
    side "$i" "${run[@]}" --gtest_filter="$filter" --gtest_brief=1 \
      </dev/null >"$work/out-$i.txt" 2>&1 &
    pids+=($!)
  done
  for i in 0 1; do
    if wait "${pids[$i]}" && grep -q "PASSED.*1 test" "$work/out-$i.txt"; then
      echo "${names[$i]}: passed"
    else
      echo "${names[$i]}: FAILED"; cat "$work/out-$i.txt"; status=1
    fi
  done
  exit $status
fi

# --program: the real program on both sides.
peer_rows() {  # DB COMP_NAME: the count of that computer's rows in peer_usage
  python3 - "$1" "$2" <<'PY'
import sqlite3, sys
try:
    c = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True, timeout=5)
    print(c.execute("SELECT COUNT(*) FROM peer_usage WHERE COMP_NAME = ?", (sys.argv[2],)).fetchone()[0])
except sqlite3.Error:
    print(0)
PY
}
for i in 0 1; do
  app=$work/app-$i
  mkdir -p "$app"
  cp "$exe" "$app/trafnix.exe"
  printf '[Main]\r\nUserLanguage=English\r\nSyncInstances=1\r\nHideNotificationAreaIcon=0\r\n' >"$app/trafnix.ini"
  (cd "$app" && side "$i" "$wine" "$app/trafnix.exe" </dev/null >"$app/out.txt" 2>&1 &)
done
for i in 0 1; do
  db=$work/app-$i/trafnix.db
  for _ in $(seq 120); do [ -f "$db" ] && break; sleep 0.5; done
  [ -f "$db" ] || { echo "${names[$i]}: the program did not open its database" >&2; exit 1; }
  # A row of its own to share, whatever the link carried so far.
  python3 - "$db" "${names[$i]}" <<'PY'
import sqlite3, sys, time
for _ in range(60):
    try:
        c = sqlite3.connect(sys.argv[1], timeout=5)
        c.execute("INSERT OR REPLACE INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
                  "VALUES (?, 45000, 13, 1500, 5000000000, 0)", ("user-" + sys.argv[2],))
        c.commit(); break
    except sqlite3.Error:
        time.sleep(0.5)
PY
done
start=$SECONDS
for i in 0 1; do
  other=${names[$((1 - i))]}
  n=0
  while [ $((SECONDS - start)) -lt 400 ]; do
    n=$(peer_rows "$work/app-$i/trafnix.db" "$other")
    [ "$n" -gt 0 ] && break
    sleep 2
  done
  if [ "$n" -gt 0 ]; then echo "${names[$i]}: holds $n rows of $other"; else echo "${names[$i]}: no rows of $other"; status=1; fi
done
for i in 0 1; do side "$i" "$wine" wineboot --end-session </dev/null >/dev/null 2>&1 || true; done
exit $status
