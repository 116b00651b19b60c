#!/usr/bin/env python3
"""A pretend interface table for snmpd's "pass_persist": six interfaces, the fourth named wan0.

One process answers every request, so a bulk request does not start a process per value. With an
interface name as its argument (ifmib_pass.py IFNAME), wan0 counts that Linux interface's real bytes,
as a router's WAN interface would (Counter32, so they wrap at 2^32)."""
import sys

BASE = (1, 3, 6, 1, 2, 1, 2, 2, 1)
NAMES = ["lo", "eth0", "eth1", "wan0", "wlan0", "ppp0"]
IN = [11, 2200, 3300, 123456789, 5500, 6600]
OUT = [12, 2201, 3301, 987654321, 5501, 6601]


LIVE = sys.argv[1] if len(sys.argv) > 1 else None


def live(direction):
    with open(f"/sys/class/net/{LIVE}/statistics/{direction}_bytes") as f:
        return str(int(f.read()) % 2**32)


def rows():
    table = []
    for i, name in enumerate(NAMES, 1):
        wan = LIVE and name == "wan0"
        table.append((BASE + (1, i), "integer", str(i)))
        table.append((BASE + (2, i), "string", name))
        table.append((BASE + (3, i), "integer", "6"))
        table.append((BASE + (10, i), "counter", live("rx") if wan else str(IN[i - 1])))
        table.append((BASE + (16, i), "counter", live("tx") if wan else str(OUT[i - 1])))
    return sorted(table)


def parse(text):
    return tuple(int(p) for p in text.strip().strip(".").split(".") if p)


def answer(command, oid):
    for name, kind, value in rows() if LIVE else TABLE:
        if (command == "get" and name == oid) or (command == "getnext" and name > oid):
            return "." + ".".join(map(str, name)) + "\n" + kind + "\n" + value + "\n"
    return "NONE\n"


TABLE = rows()


def main():
    while True:
        command = sys.stdin.readline()
        if not command:
            return
        command = command.strip()
        if command == "PING":
            reply = "PONG\n"
        elif command in ("get", "getnext"):
            reply = answer(command, parse(sys.stdin.readline()))
        elif command == "set":
            sys.stdin.readline()
            sys.stdin.readline()
            reply = "not-writable\n"
        else:
            continue
        sys.stdout.write(reply)
        sys.stdout.flush()


main()
