#!/usr/bin/env bash
# What Trafnix costs while nothing happens, beside a minimal meter (bench/minimal-meter.cpp) under the
# same Wine, at the same time, so both share the machine's load:
#   bench/idle-cost.sh [SECONDS [LANE [MODE]]]      (default 120 s, win64, idle; by hand, never from CI)
# MODE traffic: the graph shown and a steady 10 MB/s (TRAFFIC_MBPS) sent over a veth pair whose far
# end is in a namespace of the script's own, the near end being the interface Trafnix monitors; the
# figure to read is Trafnix's CPU against its goal of under 1 % of a core. Needs root. No start-up runs.
# TRAFNIX_EXE=file measures that build of trafnix.exe instead of the lane's (an earlier one, say).
# Each program gets its own fresh prefix, so its own wineserver, in one temporary folder; both run on
# one private Xvfb with the graph hidden. As root the whole run is in a network namespace of its own
# with nothing but lo, so there is no traffic and nothing can leave the machine.
# Prints, per program, the CPU of the process and of its wineserver (utime+stime from /proc over the
# run, as % of one core), of Wine's other processes in its prefix, VmRSS and VmHWM of the process,
# start-up to the tray icon, and the ratios Trafnix/minimal against their goals.
# Start-up is the wall time from starting wine to the program's first Shell_NotifyIconW(NIM_ADD), seen
# in Wine's own systray trace (that run only: the idle run traces nothing). It includes starting the
# prefix's session (wineserver, explorer, services), the same for both, so the difference is the figure.
set -euo pipefail
secs=${1:-120}
lane=${2:-win64}
mode=${3:-idle}
mbps=${TRAFFIC_MBPS:-10}
case $mode in idle | traffic) ;; *) echo "mode: idle or traffic" >&2; exit 2 ;; esac
startups=${STARTUP_RUNS:-3}
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" = 0 ] && [ -z "${IDLE_COST_NETNS:-}" ]; then
  exec unshare -n env IDLE_COST_NETNS=1 "$0" "$@"
fi
[ -n "${IDLE_COST_NETNS:-}" ] && ip link set lo up
[ "$mode" = traffic ] && [ -z "${IDLE_COST_NETNS:-}" ] && { echo "traffic mode needs root" >&2; exit 2; }

case $lane in
  win64) wine=/usr/lib/wine/wine64 arch=win64 cxx=x86_64-w64-mingw32-g++-posix ;;
  win32) wine=/usr/lib/wine/wine arch=win32 cxx=i686-w64-mingw32-g++-posix ;;
  *) echo "lane: win64 or win32" >&2; exit 2 ;;
esac
exe=${TRAFNIX_EXE:-$root/build/$lane/bin/trafnix.exe}
[ -f "$exe" ] || { echo "build the $lane lane first: $exe" >&2; exit 2; }

work=$(mktemp -d /tmp/idle-cost.XXXXXX)
xvfb_pid= peer_pid= traffic_pid=
cleanup() {
  set +e
  [ -n "$traffic_pid" ] && kill "$traffic_pid" 2>/dev/null
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null
  for name in min tfx; do
    [ -d "$work/$name/prefix" ] && wenv "$name" /usr/lib/wine/wineserver -k >/dev/null 2>&1
  done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

disp=${TRAFNIX_XVFB_DISPLAY:-150}
while [ -e /tmp/.X11-unix/X$disp ] || [ -e /tmp/.X$disp-lock ]; do disp=$((disp + 1)); done
Xvfb :$disp -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$disp ] && break; sleep 0.1; done

# Every Wine process of one program: its own prefix and home, nothing else from this shell.
wenv() {
  local name=$1; shift
  env -i PATH=/usr/bin:/bin:/usr/sbin:/sbin HOME="$work/$name/home" WINEPREFIX="$work/$name/prefix" \
    WINEARCH=$arch WINEDEBUG=${WDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    DISPLAY=:$disp "$@"
}

echo "building the minimal meter..."
mkdir -p "$work/min/app" "$work/tfx/app" "$work/min/home" "$work/tfx/home"
$cxx -O2 -municode -mwindows -static -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0601 -DWINVER=0x0601 \
  -o "$work/min/app/minimal-meter.exe" "$root/bench/minimal-meter.cpp" -liphlpapi
cp "$exe" "$work/tfx/app/trafnix.exe"
# A portable copy with a stored language: no first-run wizard; the graph is hidden by default.
ini='[Main]\r\nUserLanguage=English\r\nHideNotificationAreaIcon=0\r\n'
if [ "$mode" = traffic ]; then
  # The far end in a namespace of its own (the process that holds it is the peer's receiver), so
  # the bytes really cross the near end, which Trafnix monitors with its graph shown.
  ip link add tfxnear type veth peer name tfxfar
  unshare -n sleep infinity &
  peer_pid=$!
  sleep 0.2
  ip link set tfxfar netns "$peer_pid"
  ip addr add 10.77.0.1/30 dev tfxnear && ip link set tfxnear up
  nsenter --net=/proc/$peer_pid/ns/net sh -c 'ip link set lo up; ip addr add 10.77.0.2/30 dev tfxfar; ip link set tfxfar up'
  nsenter --net=/proc/$peer_pid/ns/net python3 -c '
import socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("10.77.0.2", 5001)); s.listen(1)
c, _ = s.accept()
while c.recv(1 << 16): pass' &
  ifindex=$(ip -o link show tfxnear | cut -d: -f1)
  ini+="InterfaceGuid=$(printf '{%08X-0000-0000-0000-4E6574446576}' "$ifindex")\r\nDisplayOnStartup=1\r\n"
fi
printf "$ini" >"$work/tfx/app/trafnix.ini"
prog_min=$work/min/app/minimal-meter.exe
prog_tfx=$work/tfx/app/trafnix.exe

echo "making two Wine prefixes..."
boots=()
for name in min tfx; do
  (wenv $name "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
   wenv $name "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
     </dev/null >/dev/null 2>&1 || true
   wenv $name /usr/lib/wine/wineserver -w || true) &
  boots+=($!)
done
wait "${boots[@]}"

# pid of the running Windows program of Name: Wine names the process after its file (15 characters).
prog_pid() {
  local name=$1 exe=$2 p comm
  comm=$(basename "$exe" | cut -c1-15)
  for p in $(prefix_pids "$work/$name/prefix"); do
    [ "$(cat /proc/$p/comm 2>/dev/null)" = "$comm" ] && { echo "$p"; return 0; }
  done
  return 1
}
# pids of processes whose environment names Prefix, other than Pid.
prefix_pids() {
  local prefix=$1 p
  for p in /proc/[0-9]*; do
    p=${p#/proc/}
    tr '\0' '\n' 2>/dev/null </proc/$p/environ | grep -qx "WINEPREFIX=$prefix" && echo "$p"
  done
  return 0
}
server_pid() {
  local p
  for p in $(prefix_pids "$1"); do case $(cat /proc/$p/comm 2>/dev/null) in wineserver*) ;; *) false ;; esac && { echo "$p"; return 0; }; done
  return 1
}
ticks() { [ -r "/proc/$1/stat" ] && awk '{print $14 + $15}' "/proc/$1/stat" || echo 0; }
ticks_sum() { local t=0 p; for p in "$@"; do t=$((t + $(ticks "$p"))); done; echo $t; }
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status" 2>/dev/null; }
now() { date +%s.%N; }

# Start-up: wine started to the first NIM_ADD in the systray trace; a cold session each time.
startup_once() {
  local name=$1 prog=$2 log=$work/$1/startup.log t0 t1=
  wenv "$name" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  wenv "$name" /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  : >"$log"
  t0=$(now)
  (cd "$(dirname "$prog")" && WDEBUG=-all,+systray wenv "$name" "$wine" "$prog" </dev/null >/dev/null 2>"$log" &)
  for _ in $(seq 3000); do
    if grep -q 'dwMessage = 0,' "$log"; then t1=$(now); break; fi
    sleep 0.01
  done
  wenv "$name" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  wenv "$name" /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
  [ -n "$t1" ] && awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f\n", b - a}' || echo "none"
}
[ "$mode" = traffic ] && startups=0
echo "start-up to the tray icon, $startups runs each, in turn..."
su_min=() su_tfx=()
for _ in $(seq "$startups"); do
  su_min+=("$(startup_once min "$prog_min")")
  su_tfx+=("$(startup_once tfx "$prog_tfx")")
done
median() { printf '%s\n' "$@" | grep -v none | sort -g | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]; else print "none"}'; }

if [ "$mode" = traffic ]; then
  # Paced to the rate in chunks of 64 KiB, steady from before the programs start to the end.
  python3 -c '
import socket, sys, time
rate = float(sys.argv[1]) * 1e6
s = socket.create_connection(("10.77.0.2", 5001))
chunk = b"\0" * 65536
start, sent = time.monotonic(), 0
while True:
    s.sendall(chunk); sent += len(chunk)
    ahead = sent / rate - (time.monotonic() - start)
    if ahead > 0: time.sleep(ahead)' "$mbps" &
  traffic_pid=$!
fi
echo "$mode run: both programs, $secs s after 10 s to settle..."
for name in min tfx; do
  prog=prog_$name
  (cd "$(dirname "${!prog}")" && wenv "$name" "$wine" "${!prog}" </dev/null >"$work/$name/out.txt" 2>&1 &)
done
declare -A pid srv
for name in min tfx; do
  prog=prog_$name
  for _ in $(seq 300); do pid[$name]=$(prog_pid "$name" "${!prog}") && break; sleep 0.1; done
  [ -n "${pid[$name]:-}" ] || { echo "$name did not start" >&2; cat "$work/$name/out.txt" >&2; exit 1; }
done
sleep 10
declare -A p0 s0 o0 others
for name in min tfx; do
  srv[$name]=$(server_pid "$work/$name/prefix") || { echo "no wineserver for $name" >&2; exit 1; }
  others[$name]=$(prefix_pids "$work/$name/prefix" | grep -vx -e "${pid[$name]}" -e "${srv[$name]}" | tr '\n' ' ' || true)
  p0[$name]=$(ticks "${pid[$name]}") s0[$name]=$(ticks "${srv[$name]}") o0[$name]=$(ticks_sum ${others[$name]})
done
t0=$(now)
load0=$(cut -d' ' -f1-3 /proc/loadavg)
# Bytes sent on the monitored link (/proc/net/dev is this namespace's; /sys is the host's).
tx_bytes() { awk '$1 == "tfxnear:" {print $10; f = 1} END {if (!f) print 0}' /proc/net/dev; }
tx0=$(tx_bytes)
sleep "$secs"
tx1=$(tx_bytes)
declare -A cpu scpu ocpu rss hwm
t1=$(now)
hz=$(getconf CLK_TCK)
pct() { awk -v d="$1" -v hz="$hz" -v s="$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')" \
  'BEGIN {printf "%.3f", 100 * d / hz / s}'; }
for name in min tfx; do
  [ -d /proc/${pid[$name]} ] || { echo "$name ended during the run" >&2; cat "$work/$name/out.txt" >&2; exit 1; }
  cpu[$name]=$(pct $(($(ticks "${pid[$name]}") - ${p0[$name]})))
  scpu[$name]=$(pct $(($(ticks "${srv[$name]}") - ${s0[$name]})))
  ocpu[$name]=$(pct $(($(ticks_sum ${others[$name]}) - ${o0[$name]})))
  rss[$name]=$(status_kb "${pid[$name]}" VmRSS) hwm[$name]=$(status_kb "${pid[$name]}" VmHWM)
done
load1=$(cut -d' ' -f1-3 /proc/loadavg)

mb() { awk -v k="$1" 'BEGIN {printf "%.1f MB", k / 1024}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2fx", a / b; else print "n/a"}'; }
verdict() { awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN {if (b > 0 && a / b <= g) print "met"; else print "NOT met"}'; }
sm=$(median "${su_min[@]}") st=$(median "${su_tfx[@]}")
echo
echo "Wine: $("$wine" --version 2>/dev/null); $mode run ${secs} s; load average $load0 at the start, $load1 at the end"
printf '%-34s %16s %16s %10s %s\n' figure minimal Trafnix ratio goal
printf '%-34s %16s %16s %10s %s\n' "CPU of the process (% of a core)" "${cpu[min]} %" "${cpu[tfx]} %" \
  "$(ratio "${cpu[tfx]}" "${cpu[min]}")" "<= 2x: $(verdict "${cpu[tfx]}" "${cpu[min]}" 2)"
printf '%-34s %16s %16s %10s %s\n' "CPU of its wineserver" "${scpu[min]} %" "${scpu[tfx]} %" \
  "$(ratio "${scpu[tfx]}" "${scpu[min]}")" "<= 1.5x: $(verdict "${scpu[tfx]}" "${scpu[min]}" 1.5)"
printf '%-34s %16s %16s %10s %s\n' "CPU of Wine's other processes" "${ocpu[min]} %" "${ocpu[tfx]} %" \
  "$(ratio "${ocpu[tfx]}" "${ocpu[min]}")" "(none)"
printf '%-34s %16s %16s %10s %s\n' "resident memory (VmRSS)" "$(mb "${rss[min]}")" "$(mb "${rss[tfx]}")" \
  "$(ratio "${rss[tfx]}" "${rss[min]}")" "<= 2x: $(verdict "${rss[tfx]}" "${rss[min]}" 2)"
printf '%-34s %16s %16s %10s %s\n' "peak resident memory (VmHWM)" "$(mb "${hwm[min]}")" "$(mb "${hwm[tfx]}")" \
  "$(ratio "${hwm[tfx]}" "${hwm[min]}")" "(none)"
printf '%-34s %16s %16s %10s %s\n' "start-up to the tray icon (median)" "$sm s" "$st s" \
  "$(awk -v a="$st" -v b="$sm" 'BEGIN {if (a != "none" && b != "none") printf "%+.2f s", a - b; else print "n/a"}')" \
  "<= +0.3 s: $(awk -v a="$st" -v b="$sm" 'BEGIN {print (a != "none" && b != "none" && a - b <= 0.3) ? "met" : "NOT met"}')"
echo "start-up runs: minimal ${su_min[*]}; Trafnix ${su_tfx[*]}"
if [ "$mode" = traffic ]; then
  rate=$(awk -v d="$((tx1 - tx0))" -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f", d / (b - a) / 1e6}')
  echo "graph shown, $rate MB/s on the monitored link: Trafnix's process ${cpu[tfx]} % of a core," \
    "< 1 %: $(awk -v a="${cpu[tfx]}" 'BEGIN {print (a < 1) ? "met" : "NOT met"}')"
fi
