#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/*.cpp): builds the fuzz preset, then runs each target for a given time
# or number of runs, at most PARALLEL at once, under nice. Each target keeps its corpus in
# build/fuzz/corpus/NAME (seeded from fuzz/seeds/NAME and the tests' fixtures), its log in
# build/fuzz/logs/NAME.log and what it found in build/fuzz/findings/NAME/. Every target runs in a
# network namespace of its own that holds only the loopback interface. Not part of CI.
#
#   scripts/fuzz.sh [-t SECONDS] [-r RUNS] [-j PARALLEL] [-c] [TARGET...]
#
# -t: time per target (default 1800); -r: executions per target, stopping earlier (default none);
# -j: targets at once (default 3). No TARGET runs them all. Prints a line per target at the end.
# -c: no fuzzing; replays each target's corpus in the fuzz-coverage build and prints the share of
#     lines and branches it reached in each source file the target exercises.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=1800 runs=-1 parallel=3 coverage=
while getopts 't:r:j:c' o; do
  case $o in
    t) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    j) parallel=$OPTARG ;;
    c) coverage=1 ;;
    *) sed -n 8p "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

bash scripts/setup.sh clang libclang-rt-14-dev llvm
out=build/fuzz
if [ $# -gt 0 ]; then targets=("$@"); else
  targets=()
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

if [ -n "$coverage" ]; then
  cmake --preset fuzz-coverage >/dev/null
  nice -n 10 cmake --build --preset fuzz-coverage -- -j4
  cov=build/fuzz-coverage
  mkdir -p "$cov/profiles"
  for name in "${targets[@]}"; do
    LLVM_PROFILE_FILE="$cov/profiles/$name.profraw" nice -n 15 unshare -rn sh -c 'ip link set lo up && exec "$@"' sh \
      "$cov/fuzz/fuzz_$name" -runs=0 "$out/corpus/$name" >"$cov/profiles/$name.log" 2>&1 || true
    llvm-profdata merge -o "$cov/profiles/$name.profdata" "$cov/profiles/$name.profraw"
    echo "== $name"
    # The files of src/ the target reached at all, with their line and branch shares.
    llvm-cov report "$cov/fuzz/fuzz_$name" -instr-profile="$cov/profiles/$name.profdata" \
      -show-region-summary=false -show-functions=false |
      awk '$1 ~ /^src\/.*\.cpp$/ && $7 != "0.00%" { printf "  %-36s lines %4d/%-4d %7s  branches %4d/%-4d %7s\n", $1, $5 - $6, $5, $7, $8 - $9, $8, $10 }'
  done
  exit 0
fi

cmake --preset fuzz >/dev/null
nice -n 10 cmake --build --preset fuzz -- -j4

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
