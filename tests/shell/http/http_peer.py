#!/usr/bin/env python3
"""http_peer.py FOLDER [stall]: a version-file server on 127.0.0.1 for the update check's tests.

/answer/<version>   200 with the version and a line break
/redirect/<path>    302 to /<path> (query kept)
/stall/...          reads the request, writes "stalled" into FOLDER/stalled and never answers
/proxy/...          407 with a Basic proxy challenge
With "stall", every path stalls as /stall/ does (a server that hangs whatever is asked).
Each request line is appended to FOLDER/requests; the port goes to FOLDER/port once listening.
"""
import http.server
import os
import sys
import threading
import time

folder = sys.argv[1]
stall_all = len(sys.argv) > 2 and sys.argv[2] == "stall"
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with lock, open(os.path.join(folder, "requests"), "a") as log:
            log.write(self.path + "\n")
        path, _, query = self.path.partition("?")
        parts = path.split("/", 2)
        kind = "stall" if stall_all else parts[1] if len(parts) > 1 else ""
        rest = parts[2] if len(parts) > 2 else ""
        if kind == "answer":
            self.send(200, rest.split("/")[0] + "\r\n")
        elif kind == "redirect":
            self.send(302, "moved", [("Location", "/" + rest + ("?" + query if query else ""))])
        elif kind == "stall":
            with open(os.path.join(folder, "stalled"), "w") as f:
                f.write("stalled\n")
            time.sleep(300)
        elif kind == "proxy":
            self.send(407, "proxy", [("Proxy-Authenticate", 'Basic realm="peer"')])
        else:
            self.send(404, "not here")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
