#!/usr/bin/env bash
# run_with_http_peer.sh PROGRAM [ARGS...]: runs the update check's tests of PROGRAM (a command line:
# the Windows lanes put their Wine launcher first) against a version-file server on 127.0.0.1 that
# answers, redirects, stalls and asks for proxy credentials. Exit 77 (skipped) without python3.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=$(command -v python3) || { echo "skipped: needs python3"; exit 77; }

work=$(mktemp -d)
peer=
cleanup() {
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$python" "$here/http_peer.py" "$work" >"$work/peer.log" 2>&1 &
peer=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "the HTTP peer did not start"; cat "$work/peer.log"; exit 1; }

# The system's proxy settings would otherwise come from the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
TRAFNIX_HTTP_PEER="$work" "$@" --gtest_filter='UpdateCheckPeer*' --gtest_brief=1
rc=$?
[ $rc = 0 ] || cat "$work/peer.log"
exit $rc
