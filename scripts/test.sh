#!/usr/bin/env bash
# Set-up, then configure, build and test the three lanes: host (sanitizers), win64 and win32 (Wine).
# Prints each lane's ctest summary and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
lanes=(${TRAFNIX_LANES:-host win64 win32})

bash scripts/setup.sh || exit 1
mkdir -p build

# One loopback address whose echo requests are dropped on arrival, for the ping time-out tests: nothing is
# sent anywhere, the request just never gets its answer. Needs root and nftables.
if [ "$(id -u)" = 0 ] && command -v nft >/dev/null; then
  nft delete table inet trafnix_test 2>/dev/null
  if nft add table inet trafnix_test &&
     nft add chain inet trafnix_test in '{ type filter hook input priority 0; }' &&
     nft add rule inet trafnix_test in ip daddr 127.0.0.254 icmp type echo-request drop; then
    export TRAFNIX_SILENT_ECHO_ADDR=127.0.0.254
    trap 'nft delete table inet trafnix_test 2>/dev/null' EXIT
  fi
fi
start=$SECONDS
status=0
passed_total=0 failed_total=0
lanes_e2e=()
declare -A summary
for lane in "${lanes[@]}"; do
  t0=$SECONDS
  if ! cmake --preset "$lane" >"build/$lane.log" 2>&1 && ! { cat "build/$lane.log"; false; }; then
    summary[$lane]="configure failed"; status=1; continue
  fi
  if ! cmake --build --preset "$lane" -- -k 0 >>"build/$lane.log" 2>&1; then
    grep -E 'error|FAILED' "build/$lane.log" | head -40
    summary[$lane]="build failed"; status=1; continue
  fi
  t1=$SECONDS
  out=$(ctest --preset "$lane" 2>&1); rc=$?
  echo "$out"
  [ $rc -eq 0 ] || status=1
  line=$(echo "$out" | grep -E 'tests passed|tests failed' | tail -1)
  summary[$lane]="$line (build $((t1 - t0)) s, tests $((SECONDS - t1)) s)"
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed_total=$((failed_total + BASH_REMATCH[1])); passed_total=$((passed_total + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    failed_total=$((failed_total + 1))
  fi
  case "$lane" in win*) WINEPREFIX="$PWD/build/$lane/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true ;; esac
done

# The real program and the real capture inside network namespaces of their own (root; a few minutes
# a lane). On by default as root; TRAFNIX_E2E=0 leaves them out.
run_e2e() {  # run_e2e NAME SCRIPT LANE [ARGS...]
  local out name=$1 script=$2
  shift 2
  if out=$(bash "$script" "$@" 2>&1); then summary[$name]="passed"; passed_total=$((passed_total + 1))
  else summary[$name]="FAILED"; failed_total=$((failed_total + 1)); status=1; fi
  echo "$out"
  lanes_e2e+=("$name")
}
[ "$(id -u)" = 0 ] && e2e_default=1 || e2e_default=0
if [ "${TRAFNIX_E2E:-$e2e_default}" = 1 ]; then
  for lane in "${lanes[@]}"; do
    case "$lane" in
      win*) run_e2e "$lane-e2e" scripts/e2e-traffic.sh "$lane" ;;
    esac
    # 32-bit Wine hands over broken frame headers from libpcap, so capture runs in the x86-64 lane.
    [ "$lane" = win64 ] && run_e2e "$lane-capture" scripts/e2e-capture.sh "$lane"
    # Two copies exchanging usage over a real broadcast between two namespaces.
    [ "$lane" = win64 ] && run_e2e "$lane-lan-exchange" scripts/e2e-lanx.sh "$lane"
    # The same with a stranger on a foreign subnet and a peer whose reply claims another name.
    [ "$lane" = win64 ] && run_e2e "$lane-lan-strangers" scripts/e2e-lanx.sh "$lane" --strangers
  done
fi

echo
echo "== summary ($((SECONDS - start)) s)"
for lane in "${lanes[@]}" "${lanes_e2e[@]}"; do echo "$lane: ${summary[$lane]:-not run}"; done
[ $status -eq 0 ] || [ $failed_total -gt 0 ] || failed_total=1  # a lane that did not build
echo "total: $passed_total passed, $failed_total failed"
exit $status
