#!/usr/bin/env bash
# run_in_netns.sh ENGINE_TESTS: the SSDP multicast test inside a network namespace made here, with only
# a loopback interface and no route out. Exit 77 (skipped) without root or the tools.
set -uo pipefail
tests=$1
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" != 0 ] || ! command -v ip >/dev/null || ! command -v python3 >/dev/null; then
  echo "skipped: needs root, ip and python3"; exit 77
fi
ns=trafnix-ssdp-$$
ip netns add "$ns" || { echo "skipped: cannot make a network namespace"; exit 77; }
work=$(mktemp -d)
peer=
cleanup() {
  [ -n "$peer" ] && kill "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  ip netns del "$ns" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ip -n "$ns" link set lo up
ip -n "$ns" link set lo multicast on
ip -n "$ns" route add 239.0.0.0/8 dev lo
if [ -n "$(ip -n "$ns" route show default)" ] || [ "$(ip -n "$ns" -o link show | wc -l)" != 1 ]; then
  echo "the namespace has a way out; nothing sent"; exit 1
fi

ip netns exec "$ns" python3 "$here/gateway_peer.py" "$work/location" &
peer=$!
for _ in $(seq 100); do [ -s "$work/location" ] && break; sleep 0.05; done
[ -s "$work/location" ] || { echo "the gateway peer did not start"; exit 1; }

TRAFNIX_SSDP_NETNS=1 ip netns exec "$ns" "$tests" --gtest_filter='UPnPMulticast.*' --gtest_brief=1
