#!/usr/bin/env bash
# run_with_snmpd.sh [EMULATOR...] ENGINE_TESTS: the SNMP client tests against a private snmpd on
# 127.0.0.1 and a free high port, with its own configuration, users and pretend interface table.
# Exit 77 (skipped) when snmpd is not installed.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
snmpd=$(command -v snmpd || echo /usr/sbin/snmpd)
[ -x "$snmpd" ] && command -v python3 >/dev/null || { echo "skipped: needs snmpd and python3"; exit 77; }

. "$here/../../common/peer_work.sh"

port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/snmpd.conf" <<CONF
agentAddress udp:127.0.0.1:$port
rocommunity trafnixv1 127.0.0.1
createUser plainuser
createUser authsha SHA "authshapass"
createUser shaaes SHA "shaaesauth" AES "shaaespriv"
createUser md5des MD5 "md5desauth" DES "md5despriv"
rouser plainuser noauth
rouser authsha auth
rouser shaaes priv
rouser md5des priv
pass_persist .1.3.6.1.2.1.2.2.1 /usr/bin/python3 $here/ifmib_pass.py
CONF
mkdir -p "$work/persist"
# -I -ifTable: the pretend table stands in for the machine's own.
SNMP_PERSISTENT_DIR="$work/persist" MIBS= "$snmpd" -f -C -c "$work/snmpd.conf" -I -ifTable,ifXTable -Lf "$work/log" \
  -p "$work/pid" &
peer=$!
wait_for_peer snmpd "$work/log" grep -qs "NET-SNMP version" "$work/log"

run_against_peer "$work/log" env TRAFNIX_SNMPD_PORT=$port "$@" --gtest_filter='SNMPAgent*' --gtest_brief=1
