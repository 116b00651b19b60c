# Sourced by the scripts that run a test program against a peer they start: a temporary folder
# $work, and the peer whose pid the script puts in $peer, both gone when the script ends.
work=$(mktemp -d)
peer=
cleanup_peer() {
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup_peer EXIT

# wait_for_peer WHAT LOG COMMAND...: waits up to 10 s for COMMAND to succeed; else shows LOG and fails.
wait_for_peer() {
  local what=$1 log=$2
  shift 2
  for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
  echo "$what did not start"
  cat "$log"
  exit 1
}

# run_against_peer LOG COMMAND...: runs the tests, and shows LOG when they fail.
run_against_peer() {
  local log=$1
  shift
  "$@"
  local rc=$?
  [ $rc = 0 ] || cat "$log"
  exit $rc
}
