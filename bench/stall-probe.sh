#!/usr/bin/env bash
# How long Trafnix's GUI thread stalls while a network peer misbehaves, measured from outside by
# bench/StallProbe.cpp (WM_NULL every 20 ms; the longest answer; the one-second ticks missed):
#   bench/stall-probe.sh SCENARIO [LANE]       (as root, by hand, never from CI; LANE win64 or win32)
# Scenarios:
#   update-now     About's Check Updates against a server that takes the request and never answers
#   update-auto    the automatic update check against the same server
#   speed-meter    the speed meter opened against that server, then closed while it waits
#   router-dialog  the router dialog opened on an address that drops SNMP, cancelled after a while
#   router-poller  the router poller on that address (the router is the monitored interface)
#   dns-outage     the connection monitor's Ping Now while the name server does not answer
#   silent-host    the connection monitor (window open, monitoring on) with a host that never answers
#   statistics     the statistics window on ten years of five users: opened, every page shown, the
#                  user filter changed on the last page (Hourly Rates), its list exported, closed
#                  (STATS_DB names the database; by default the statistics benchmark's)
#   statistics-commands  the same database: a year of hours imported, a backup made, every user's usage
#                  reset, the backup restored
#   settings       the settings window: opened, every page shown by the tab control, closed by Cancel
#   upnp           a UPnP device that answers SSDP and never answers HTTP; then the router dialog
#   upnp-soap      a UPnP device that serves its description and never answers a counter call, chosen
#                  as the monitored router (polled every second); then the router dialog
# Goals: the longest answer at most 100 ms, no tick missed.
# The program runs in network namespace A with one veth link to namespace B (10.9.0.1 and 10.9.0.2,
# B the default gateway; neither has any other way out); 10.9.0.3 is an address nobody holds, so what
# is sent there is dropped. Namespace A's name server is 10.9.0.3 (ip netns exec mounts its
# resolv.conf). Needs the lane built: trafnix.exe and the stall_probe target.
set -euo pipefail
scenario=${1:?scenario}
lane=${2:-win64}
root=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)" >&2; exit 2; }
# The namespace names are fixed: one run on the machine at a time.
if [ -z "${STALL_PROBE_LOCKED:-}" ]; then
  # -o: the peers and Wine's servers started below never inherit the lock.
  exec env STALL_PROBE_LOCKED=1 flock -o /tmp/trafnix-netns.lock "$0" "$@"
fi

case $lane in
  win64) wine=/usr/lib/wine/wine64 arch=win64 ;;
  win32) wine=/usr/lib/wine/wine arch=win32 ;;
  *) echo "lane: win64 or win32" >&2; exit 2 ;;
esac
exe=$root/build/$lane/bin/trafnix.exe probe=$root/build/$lane/bench/stall_probe.exe
[ -f "$exe" ] || { echo "build the $lane lane first: $exe" >&2; exit 2; }
[ -f "$probe" ] || { echo "build the probe first: cmake --build --preset $lane --target stall_probe" >&2; exit 2; }

A=trafnix-stall-a B=trafnix-stall-b
work=$(mktemp -d /tmp/stall-probe.XXXXXX)
xvfb_pid= peer_pids=()
cleanup() {
  set +e
  [ -d "$work/prefix" ] && wenv /usr/lib/wine/wineserver -k >/dev/null 2>&1
  for p in "${peer_pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  ip netns del $A 2>/dev/null
  ip netns del $B 2>/dev/null
  rm -rf "/etc/netns/$A"
  if [ -n "${KEEP:-}" ]; then echo "kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

ip netns add $A
ip netns add $B
ip -n $A link add veth-a type veth peer name veth-b netns $B
ip -n $A addr add 10.9.0.1/24 dev veth-a
ip -n $B addr add 10.9.0.2/24 dev veth-b
for ns in $A $B; do ip -n $ns link set lo up; done
ip -n $A link set veth-a up
ip -n $B link set veth-b up
ip -n $A route add default via 10.9.0.2
ip -n $B route add 224.0.0.0/4 dev veth-b
[ -z "$(ip -n $B route show default)" ] || { echo "namespace B has a way out; nothing sent" >&2; exit 1; }
mkdir -p "/etc/netns/$A"
echo "nameserver 10.9.0.3" >"/etc/netns/$A/resolv.conf"

disp=${TRAFNIX_XVFB_DISPLAY:-150}
while [ -e /tmp/.X11-unix/X$disp ] || [ -e /tmp/.X$disp-lock ]; do disp=$((disp + 1)); done
Xvfb :$disp -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$disp ] && break; sleep 0.1; done

mkdir -p "$work/app" "$work/home"
# A Wine process in namespace A with the prefix of this run and nothing else from this shell.
wenv() {
  ip netns exec $A env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/home" WINEPREFIX="$work/prefix" WINEARCH=$arch \
    WINEDEBUG=${WDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY=:$disp "$@"
}
echo "making a Wine prefix..." >&2
wenv "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
wenv "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || true
# Xvfb has no window manager: Wine would wait 2 s for one at every hide of a managed window (its
# withdrawn-state wait), a stall of the test set-up, not of the program.
wenv "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 || true

# A python3 peer in namespace NS; its own pid is kept (ip netns exec may run it as a child).
peer() {
  local ns=$1; shift
  ip netns exec "$ns" sh -c 'echo $$ >"$0.pid"; exec python3 "$@"' "$work/peer${#peer_pids[@]}" "$@" >/dev/null 2>&1 &
  for _ in $(seq 100); do [ -s "$work/peer${#peer_pids[@]}.pid" ] && break; sleep 0.05; done
  peer_pids+=("$(cat "$work/peer${#peer_pids[@]}.pid")")
}
# A server on 127.0.0.1 of namespace A that reads every request and never answers.
start_http_peer() {
  mkdir -p "$work/http"
  peer "$A" "$root/tests/shell/http/http_peer.py" "$work/http" stall
  for _ in $(seq 100); do [ -s "$work/http/port" ] && break; sleep 0.05; done
  stall_host=127.0.0.1:$(cat "$work/http/port")
}

# A file of this run as the program sees it.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
# The tray menu (graph hidden, not in the tray): Show Graph, Speed Meter, Usage Report, Quota,
# Settings, Tools (Trace Route, Ping, NetStat, Connection Monitor), ...
open_menu=(post=1428 wait=0.5)
open_settings=(phase=open-settings "${open_menu[@]}" key=down key=down key=down key=down key=down key=enter until=Settings,10 wait=1)
open_router=("${open_settings[@]}" phase=router-dialog "click=Settings/Monitor my router rather than this computer" until=Router,10)
router_guid='{465C8F13-9C4F-4968-89DE-27C50B42F29C}'
# The silent router: 10.9.0.3, stored as the number its four bytes make in network order, asked by
# the program's own SNMP client (v2c; version 0, the system SNMP manager, is a stub under Wine).
silent_addr=$((3 << 24 | 0 << 16 | 9 << 8 | 10))
main="UserLanguage=English\r\nHideNotificationAreaIcon=0\r\n" sections=
case $scenario in
  update-now | update-auto)
    start_http_peer
    sections="[AutoUpdate]\r\nServerURL=http://$stall_host\r\n" msg=1425
    # The automatic check runs only when it is on and the last one is more than a week old.
    [ "$scenario" = update-now ] || sections+="AutoCheckEnabled=1\r\nQueryForAutoCheck=0\r\nLastAutoCheckDate=1\r\n" msg=1426
    steps=(wait=3 phase=check post=$msg wait=8 phase=cancel key=esc wait=3) ;;
  speed-meter)
    start_http_peer
    sections="[SpeedMeter]\r\nServiceHost=$stall_host\r\n"
    steps=(wait=3 phase=open "${open_menu[@]}" key=s until=Speed,10 wait=5 phase=close close=Speed wait=4) ;;
  router-dialog)
    main+="RouterSNMP=1\r\nRouterAddr=$silent_addr\r\nRouterIntf=wan0\r\nSNMPVersion=2\r\n"
    steps=(wait=3 "${open_router[@]}" wait=10 phase=cancel click=Router/Cancel wait=3) ;;
  router-poller)
    main+="RouterSNMP=1\r\nRouterAddr=$silent_addr\r\nRouterIntf=wan0\r\nSNMPVersion=2\r\nInterfaceGuid=$router_guid\r\n"
    steps=(wait=20) ;;
  dns-outage)
    sections="[ConnMon]\r\nEnabled=1\r\nCount=2\r\nHostName-0=www.example.com\r\nHostName-1=host.example.org\r\n"
    steps=(wait=3 phase=open "${open_menu[@]}" key=t key=down key=down key=down key=enter "until=Connection Monitor,10"
           wait=2 phase=ping-now "click=Connection Monitor/Ping Now" wait=12 phase=close "close=Connection Monitor" wait=3) ;;
  silent-host)
    sections="[ConnMon]\r\nEnabled=1\r\nCount=1\r\nHostName-0=10.9.0.3\r\nTimeOut=2\r\nRetries=2\r\n"
    steps=(wait=3 phase=open "${open_menu[@]}" key=t key=down key=down key=down key=enter "until=Connection Monitor,10"
           wait=10 phase=ping-now "click=Connection Monitor/Ping Now" wait=4 phase=close "close=Connection Monitor" wait=3) ;;
  statistics | statistics-commands)
    # Ten years of hourly rows of five users, made by the statistics benchmark (host lane).
    db=${STATS_DB:-/tmp/trafnix-stats-bench.db}
    if [ ! -f "$db" ]; then
      [ -x "$root/build/host/bench/stats_bench" ] ||
        { echo "make $db first: cmake --build --preset host --target stats_bench && build/host/bench/stats_bench --benchmark_filter=none" >&2; exit 2; }
      "$root/build/host/bench/stats_bench" --benchmark_filter=none >/dev/null
    fi
    cp "$db" "$work/app/trafnix.db"
    stats="Usage Report"
    steps=(wait=3 phase=open post=786,2 "until=$stats,60" wait=3)
    if [ "$scenario" = statistics ]; then
      for page in per-day per-week per-month at-a-glance custom dial-up hourly-rates; do
        steps+=(phase=$page "key=right@$stats/SysTabControl32" wait=3)
      done
      # The users menu: all users, then the names; the second item is the first user.
      steps+=("rows=$stats" phase=user-filter "button=$stats/Users" key=down key=down key=enter wait=5 "rows=$stats"
              phase=export-dialog "button=$stats/Export" "until=Export Hourly Rates,10" wait=1
              phase=export-unit "file=Export Hourly Rates/$(winpath "$work/app/hourly.htm"),1" "gone=Export Hourly Rates,10" until=Export,10 wait=1
              phase=export-write click=Export/OK "busy=$stats,60" wait=2)
    else
      # A year of hours in the other meter's hourly backup form (YYYYMMDDHH, sent, received, dial-up
      # seconds), the last year of the database, so that every day of it is replaced.
      python3 - "$work/app/year.sqbackup" <<'PY'
import datetime, sys
with open(sys.argv[1], "w", newline="\r\n") as f:
    day = datetime.date(2023, 6, 19)
    while day <= datetime.date(2024, 6, 19):
        for h in range(24):
            f.write("%s%02d,%d,%d,0\n" % (day.strftime("%Y%m%d"), h, 1000 + h, 50000 + day.toordinal() % 1000))
        day += datetime.timedelta(days=1)
PY
      steps+=(phase=import "button=$stats/Restore" until=Open,10 "file=Open/$(winpath "$work/app/year.sqbackup"),2" "busy=$stats,60" wait=2
              phase=backup "button=$stats/Backup" "until=Save As,10" "file=Save As/$(winpath "$work/app/backup.DB")" "busy=$stats,60" wait=2
              phase=reset "button=$stats/Reset" until=Trafnix,10 click=Trafnix/OK "busy=$stats,60" wait=2
              phase=restore "button=$stats/Restore" until=Open,10 "file=Open/$(winpath "$work/app/backup.DB"),1" "busy=$stats,60" wait=2)
    fi
    steps+=(phase=close "close=$stats" wait=3) ;;
  settings)
    steps=(wait=3 "${open_settings[@]}")
    for page in graph colours notifications advanced dial-up reports; do
      steps+=(phase=$page "key=right@Settings/SysTabControl32" wait=2)
    done
    steps+=(phase=cancel click=Settings/Cancel "gone=Settings,10" wait=2) ;;
  upnp)
    peer "$B" "$root/tests/engine/ssdp/gateway_peer.py" "$work/location" 10.9.0.2 silent
    for _ in $(seq 100); do [ -s "$work/location" ] && break; sleep 0.05; done
    main+="RouterSNMP=0\r\nInterfaceGuid=$router_guid\r\n"
    steps=(wait=20 "${open_router[@]}" wait=8 phase=cancel click=Router/Cancel wait=3) ;;
  upnp-soap)
    peer "$B" "$root/tests/engine/ssdp/gateway_peer.py" "$work/location" 10.9.0.2 silent-soap
    for _ in $(seq 100); do [ -s "$work/location" ] && break; sleep 0.05; done
    # The gateway's WAN device is the monitored router from the start.
    main+="RouterSNMP=0\r\nPNPUDN=uuid:ns-wan\r\nInterfaceGuid=$router_guid\r\n"
    steps=(wait=20 "${open_router[@]}" wait=8 phase=cancel click=Router/Cancel wait=3) ;;
  *) echo "unknown scenario $scenario" >&2; exit 2 ;;
esac
printf "[Main]\r\n$main$sections" >"$work/app/trafnix.ini"
cp "$exe" "$work/app/trafnix.exe"
cp "$probe" "$work/stall_probe.exe"

(cd "$work/app" && WDEBUG=+timestamp,+msg wenv "$wine" trafnix.exe </dev/null >/dev/null 2>"$work/trace.txt" &)
echo "scenario $scenario ($lane): ${steps[*]}" >&2
rc=0
wenv "$wine" "$work/stall_probe.exe" "--ticks=Z:$work/trace.txt" "${steps[@]}" || rc=$?
# What the peers saw: the figures mean something only when the program really waited on them.
[ ! -e "$work/http/stalled" ] || echo "the stalling server held a request: $(head -c 200 "$work/http/requests" | tr '\n' ' ')"
# Something sent to the silent address leaves a neighbour entry that never completed.
neigh=$(ip -n $A neigh show 10.9.0.3)
[ -z "$neigh" ] || echo "sent to the silent address 10.9.0.3: $neigh"
for f in hourly.htm backup.DB; do
  [ ! -e "$work/app/$f" ] || echo "written: $f, $(stat -c %s "$work/app/$f") bytes$([ $f = hourly.htm ] && echo ", $(grep -c '<tr' "$work/app/$f") table rows")"
done
[ ! -e "$work/location.held" ] || echo "the silent device took $(tail -1 "$work/location.held") connections"
[ ! -e "$work/location.soap" ] || echo "the device held $(wc -l <"$work/location.soap") counter calls unanswered"
exit $rc
