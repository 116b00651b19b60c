#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/*.cpp): builds the fuzz preset, then runs each target for a given time
# or number of runs, at most PARALLEL at once, under nice. Each target keeps its corpus in
# build/fuzz/corpus/NAME (seeded from fuzz/seeds/NAME and the tests' fixtures), its log in
# build/fuzz/logs/NAME.log and what it found in build/fuzz/findings/NAME/. Every target runs in a
# network namespace of its own that holds only the loopback interface. Not part of CI.
#
#   scripts/fuzz.sh [-t SECONDS] [-r RUNS] [-j PARALLEL] [TARGET...]
#
# -t: time per target (default 1800); -r: executions per target, stopping earlier (default none);
# -j: targets at once (default 3). No TARGET runs them all. Prints a line per target at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=1800 runs=-1 parallel=3
while getopts 't:r:j:' o; do
  case $o in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    j) parallel=$OPTARG ;;
    *) sed -n 8p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bash scripts/setup.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
nice -n 10 cmake --build --preset fuzz -- -j4

out=build/fuzz
if [ $# -gt 0 ]; then targets=("$@"); else
  targets=()
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# Seeds beyond fuzz/seeds: fixture files the tests read.
fixtures() {
  case $1 in
    translation_file) echo tests/common/languages/*.ini resources/languages.ini ;;
  esac
}

run_one() {
  local name=$1 corpus=$out/corpus/$1 findings=$out/findings/$1/
  mkdir -p "$corpus" "$findings" "$out/logs"
  [ -d "fuzz/seeds/$name" ] && cp -n "fuzz/seeds/$name"/* "$corpus"/
  for f in $(fixtures "$name"); do cp -n "$f" "$corpus/fixture-$(basename "$f")"; done
  nice -n 15 unshare -rn sh -c 'ip link set lo up && exec "$@"' sh \
    "$out/fuzz/fuzz_$name" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$findings" "$corpus" >"$out/logs/$name.log" 2>&1 || true
}

export -f run_one fixtures
export out seconds runs
printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}'

printf '%-18s %12s %8s %6s %6s %s\n' target executions seconds cov ft findings
for name in "${targets[@]}"; do
  log=$out/logs/$name.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  found=$(find "$out/findings/$name" -type f | wc -l)
  printf '%-18s %12s %8s %6s %6s %s\n' "$name" "${execs:-?}" "${time:-?}" "${cov:-?}" "${ft:-?}" "$found"
done
