#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
"""Real input for Qt's vnc platform: a VNC client of its own, as a viewer
sends a user's pointer and keys.
Usage: rfb.py PORT ACTION...   ACTION: click:X,Y  press:X,Y  release:X,Y
       move:X,Y  key:KEYSYM (hex, e.g. ff1b for Escape)  sleep:SECONDS"""
import socket
import struct
import sys
import time


def recv(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            raise EOFError("the server closed the connection")
        data += chunk
    return data


def connect(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    version = recv(s, 12)
    s.sendall(version)
    if version >= b"RFB 003.007":
        types = recv(s, recv(s, 1)[0])
        if 1 not in types:
            raise RuntimeError("the server wants a password")
        s.sendall(b"\x01")
        if version >= b"RFB 003.008" and struct.unpack(">I", recv(s, 4))[0]:
            raise RuntimeError("the server refused the connection")
    elif struct.unpack(">I", recv(s, 4))[0] != 1:
        raise RuntimeError("the server wants a password")
    s.sendall(b"\x01")  # shared
    recv(s, 20)  # size and pixel format
    recv(s, struct.unpack(">I", recv(s, 4))[0])  # name
    return s


def main():
    s = connect(int(sys.argv[1]))
    x = y = 0
    for action in sys.argv[2:]:
        verb, _, arg = action.partition(":")
        if verb == "sleep":
            time.sleep(float(arg))
        elif verb == "key":
            for down in (1, 0):
                s.sendall(struct.pack(">BBxxI", 4, down, int(arg, 16)))
        else:
            x, y = (int(v) for v in arg.split(","))
            masks = {"move": [0], "press": [1], "release": [0], "click": [1, 0]}[verb]
            for i, mask in enumerate(masks):
                if i:
                    time.sleep(0.05)  # a person's click, not an instant one
                s.sendall(struct.pack(">BBHH", 5, mask, x, y))
    time.sleep(0.1)  # read before we go
    s.close()


main()
