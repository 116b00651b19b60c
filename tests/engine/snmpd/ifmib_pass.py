#!/usr/bin/env python3
"""A pretend interface table for snmpd's "pass": six interfaces, the fourth named wan0."""
import sys

BASE = (1, 3, 6, 1, 2, 1, 2, 2, 1)
NAMES = ["lo", "eth0", "eth1", "wan0", "wlan0", "ppp0"]
IN = [11, 2200, 3300, 123456789, 5500, 6600]
OUT = [12, 2201, 3301, 987654321, 5501, 6601]


def rows():
    table = []
    for i, name in enumerate(NAMES, 1):
        table.append((BASE + (1, i), "integer", str(i)))
        table.append((BASE + (2, i), "string", name))
        table.append((BASE + (3, i), "integer", "6"))
        table.append((BASE + (10, i), "counter", str(IN[i - 1])))
        table.append((BASE + (16, i), "counter", str(OUT[i - 1])))
    return sorted(table)


def parse(text):
    return tuple(int(p) for p in text.strip(".").split(".") if p)


def main():
    mode, oid = sys.argv[1], parse(sys.argv[2])
    for name, kind, value in rows():
        if (mode == "-g" and name == oid) or (mode == "-n" and name > oid):
            print("." + ".".join(map(str, name)))
            print(kind)
            print(value)
            return


main()
