#!/usr/bin/env bash
# run_with_http_peer.sh PROGRAM [ARGS...]: runs the update check's tests of PROGRAM (a command line:
# the Windows lanes put their Wine launcher first) against a version-file server on 127.0.0.1 that
# answers, redirects, stalls and asks for proxy credentials. Exit 77 (skipped) without python3.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python=$(command -v python3) || { echo "skipped: needs python3"; exit 77; }

. "$here/../../common/peer_work.sh"

"$python" "$here/http_peer.py" "$work" >"$work/peer.log" 2>&1 &
peer=$!
wait_for_peer "the HTTP peer" "$work/peer.log" test -s "$work/port"

# The system's proxy settings would otherwise come from the environment.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
run_against_peer "$work/peer.log" env TRAFNIX_HTTP_PEER="$work" "$@" --gtest_filter='UpdateCheckPeer*' --gtest_brief=1
