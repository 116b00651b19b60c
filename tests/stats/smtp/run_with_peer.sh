#!/usr/bin/env bash
# run_with_peer.sh PROGRAM [ARGS...]: runs the mail tests of PROGRAM (a command line: the Windows lanes
# put their Wine launcher first) against SMTP servers that listen on 127.0.0.1 only: plain, STARTTLS
# and TLS, with certificates made here. Exit 77 (skipped) without openssl or aiosmtpd.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

python=
for p in /usr/bin/python3 python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import aiosmtpd' 2>/dev/null; then python=$p; break; fi
done
if [ -z "$python" ] || ! command -v openssl >/dev/null; then
  echo "skipped: needs openssl and python3-aiosmtpd"; exit 77
fi

. "$here/../../common/peer_work.sh"

# Self-signed certificates: one trusted for 127.0.0.1 and localhost, one nobody trusts, and one
# trusted but issued for another name.
cert() {  # name subject-alt-names
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" -addext "subjectAltName=$2" \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null || { echo "openssl failed"; exit 1; }
}
cert trusted "IP:127.0.0.1,DNS:localhost"
cert untrusted "IP:127.0.0.1,DNS:localhost"
cert wrongname "DNS:mail.other.test"
cat "$work/trusted.pem" "$work/wrongname.pem" >"$work/ca.pem"

"$python" "$here/smtp_peer.py" "$work" >"$work/peer.log" 2>&1 &
peer=$!
wait_for_peer "the SMTP peer" "$work/peer.log" test -s "$work/ports"

run_against_peer "$work/peer.log" env SSL_CERT_FILE="$work/ca.pem" TRAFNIX_SMTP_PEER="$work" "$@" \
  --gtest_filter='SmtpPeer*' --gtest_brief=1
