#!/usr/bin/env python3
"""A pretend Internet gateway for the multicast test: answers SSDP searches on the group
239.255.255.250:1900 (joined on the loopback interface) and serves its description and the two
byte counters over HTTP on 127.0.0.1. Only ever run inside a network namespace with no route out.
    gateway_peer.py READY_FILE [ADDRESS [silent | silent-soap]]
ADDRESS (127.0.0.1 by default) is where the group is joined and the HTTP server listens; with
"silent" the HTTP server takes connections and never answers (a hanging device); with "silent-soap"
it serves the description and takes each counter call without ever answering it (a device that
hangs once it is polled)."""
import http.server
import socket
import struct
import sys
import threading
import time

GROUP, SSDP_PORT = "239.255.255.250", 1900
RECEIVED, SENT = 1234567890123, 987654321

DESCRIPTION = """<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0"><device>
<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
<friendlyName>Namespace Gateway</friendlyName><UDN>uuid:ns-root</UDN>
<deviceList><device><UDN>uuid:ns-wan</UDN><serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId><controlURL>/ctl/CmnIfCfg</controlURL>
</service></serviceList></device></deviceList></device></root>"""


class Handler(http.server.BaseHTTPRequestHandler):
    held_log = None  # set: counter calls are noted there and never answered

    def log_message(self, *args):
        pass

    def reply(self, status, body):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.reply(200, DESCRIPTION) if self.path == "/desc.xml" else self.reply(404, "")

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.held_log:
            with open(self.held_log, "a") as f:
                f.write(self.headers.get("SOAPAction", "") + "\n")
            while True:
                time.sleep(60)
        action = self.headers.get("SOAPAction", "").strip('"').split("#")[-1]
        values = {"GetTotalBytesReceived": RECEIVED, "GetTotalBytesSent": SENT}
        if self.path != "/ctl/CmnIfCfg" or action not in values:
            return self.reply(500, "")
        name = "New" + action[3:]
        self.reply(200, '<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/">'
                   f'<s:Body><u:{action}Response xmlns:u="urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1">'
                   f'<{name}>{values[action]}</{name}></u:{action}Response></s:Body></s:Envelope>')


def hold(server, log):
    """Takes each connection, notes it and keeps it open without a word."""
    held = []
    while True:
        conn, _ = server.accept()
        held.append(conn)
        with open(log, "a") as f:
            f.write(f"{len(held)}\n")


def main():
    ready_file = sys.argv[1]
    address = sys.argv[2] if len(sys.argv) > 2 else "127.0.0.1"
    mode = sys.argv[3] if len(sys.argv) > 3 else ""
    if mode == "silent":
        httpd = socket.create_server((address, 0), backlog=64)
        port = httpd.getsockname()[1]
        threading.Thread(target=hold, args=(httpd, ready_file + ".held"), daemon=True).start()
    else:
        if mode == "silent-soap":
            Handler.held_log = ready_file + ".soap"
        httpd = http.server.ThreadingHTTPServer((address, 0), Handler)
        threading.Thread(target=httpd.serve_forever, daemon=True).start()
        port = httpd.server_address[1]
    location = f"http://{address}:{port}/desc.xml"

    ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ssdp.bind(("", SSDP_PORT))
    ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton(address)))
    with open(ready_file, "w") as f:
        f.write(location)
    while True:
        data, sender = ssdp.recvfrom(2048)
        if not data.startswith(b"M-SEARCH") or b"InternetGatewayDevice" not in data:
            continue
        ssdp.sendto(("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nEXT:\r\n"
                     f"LOCATION: {location}\r\nSERVER: test/1.0 UPnP/1.0\r\n"
                     "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
                     "USN: uuid:ns-root::urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n").encode(),
                    sender)


if __name__ == "__main__":
    main()
