#!/usr/bin/env bash
# ThreadSanitizer over the host lane's threaded suites (not part of the CI run):
#   scripts/tsan.sh [SUITE...]     SUITE: common engine stats tools shell (all five by default)
# Builds the portable code once more in build/tsan with -fsanitize=thread instead of the address and
# undefined-behaviour sanitizers (the two cannot share a binary), runs each suite's tests, keeps every
# report under build/tsan/reports and prints how many races each suite showed (scripts/tsan.supp
# holds the library reports judged harmless). Tests that need a network namespace or a peer script
# skip themselves here. Exit 1 when any report was written.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/tsan
reports=$build/reports
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(common engine stats tools shell)

flags="-fsanitize=thread -fno-omit-frame-pointer -g"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAFNIX_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null || exit 2
targets=()
for s in "${suites[@]}"; do targets+=("${s}_tests"); done
nice -n 10 cmake --build "$build" --target "${targets[@]}" -- -j4 >"$build/build.log" 2>&1 ||
  { tail -30 "$build/build.log"; exit 2; }

rm -rf "$reports"
mkdir -p "$reports"
status=0
for s in "${suites[@]}"; do
  exe=$(find "$build/tests/$s" -maxdepth 1 -name "${s}_tests" -type f | head -1)
  # One report file per process; halt_on_error=0 lets a run show every race, not just the first.
  TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=4 log_path=$reports/$s suppressions=$root/scripts/tsan.supp" \
    "$exe" --gtest_brief=1 >"$reports/$s.out" 2>&1
  rc=$?
  n=$(cat "$reports/$s".[0-9]* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer:')
  tests=$(grep -Eo '^\[  PASSED  \] [0-9]+' "$reports/$s.out" | grep -Eo '[0-9]+$')
  echo "$s: ${tests:-?} tests passed, exit $rc, $n ThreadSanitizer reports"
  [ "$n" -eq 0 ] || status=1
done
exit $status
