#!/usr/bin/env python3
"""SMTP servers on 127.0.0.1 for the mail tests: smtp_peer.py WORK

WORK holds the certificates (made by run_with_peer.sh). The servers are written to WORK/ports as
"kind=port" lines once all listen; each accepted message goes to WORK/mail/N.eml (the data as
received, dot-stuffing removed) and WORK/mail/N.env ("kind=", "from=", "to=" lines, "login=",
"tls=" and "helo="), the .env last. User "mailer" with password "s3cret" may log in; recipients starting
with "refused" are refused, those starting with "forward" answered 251.
"""
import asyncio
import os
import signal
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

work = sys.argv[1]
mail_dir = os.path.join(work, "mail")
os.makedirs(mail_dir, exist_ok=True)
lock = threading.Lock()
counter = [0]


def authenticate(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == b"mailer" and auth_data.password == b"s3cret"
    if ok:
        session.peer_login = auth_data.login.decode()
    return AuthResult(success=ok, handled=False)


class Recorder:
    def __init__(self, kind):
        self.kind = kind

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused"):
            return "550 no such user"
        envelope.rcpt_tos.append(address)
        if address.startswith("forward"):
            return "251 User not local; will forward"
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with lock:
            counter[0] += 1
            n = counter[0]
        base = os.path.join(mail_dir, str(n))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        login = getattr(session, "peer_login", "") if session.authenticated else ""
        tls = self.kind in ("tls",) or session.ssl is not None
        lines = ["kind=" + self.kind, "from=" + envelope.mail_from]
        lines += ["to=" + t for t in envelope.rcpt_tos]
        lines += ["login=" + login, "tls=" + ("1" if tls else "0"), "helo=" + (session.host_name or "")]
        lines += ["option=" + o for o in envelope.mail_options]
        with open(base + ".tmp", "w") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(base + ".tmp", base + ".env")
        return "250 Message accepted"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def context(name):
    c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    c.load_cert_chain(os.path.join(work, name + ".pem"), os.path.join(work, name + ".key"))
    return c


servers = {
    "plain": dict(auth_require_tls=False),
    "plainlogin": dict(auth_require_tls=False, auth_exclude_mechanism=["PLAIN"]),
    # Offers no login at all: logins need TLS, which it does not have.
    "noauth": dict(),
    "starttls": dict(tls_context=context("trusted")),
    "tls": dict(ssl_context=context("trusted"), auth_require_tls=False, auth_exclude_mechanism=["PLAIN"]),
    "untrusted": dict(ssl_context=context("untrusted"), auth_require_tls=False),
    "wrongname": dict(ssl_context=context("wrongname"), auth_require_tls=False),
}

controllers = []
ports = []
for kind, options in servers.items():
    port = free_port()
    c = Controller(Recorder(kind), hostname="127.0.0.1", port=port, authenticator=authenticate, **options)
    c.start()
    controllers.append(c)
    ports.append("%s=%d" % (kind, port))

with open(os.path.join(work, "ports.tmp"), "w") as f:
    f.write("\n".join(ports) + "\n")
os.rename(os.path.join(work, "ports.tmp"), os.path.join(work, "ports"))

stop = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: stop.set())
signal.signal(signal.SIGINT, lambda *_: stop.set())
stop.wait()
for c in controllers:
    c.stop()
