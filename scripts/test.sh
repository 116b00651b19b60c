#!/usr/bin/env bash
# Set-up, then configure, build and test the three lanes: host (sanitizers), win64 and win32 (Wine).
# Prints each lane's ctest summary and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
lanes=(${TRAFNIX_LANES:-host win64 win32})

bash scripts/setup.sh || exit 1
mkdir -p build
start=$SECONDS
status=0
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
  summary[$lane]="$(echo "$out" | grep -E 'tests passed|tests failed' | tail -1) (build $((t1 - t0)) s, tests $((SECONDS - t1)) s)"
  case "$lane" in win*) WINEPREFIX="$PWD/build/$lane/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true ;; esac
done

echo
echo "== summary ($((SECONDS - start)) s)"
for lane in "${lanes[@]}"; do echo "$lane: ${summary[$lane]:-not run}"; done
exit $status
