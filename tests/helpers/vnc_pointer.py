#!/usr/bin/env python3
"""Drives the pointer of a Wayland seat through wayvnc's Unix socket (RFB 3.8, no
security): its virtual pointer moves the way a real one does, so a drag carries on
into other windows. sway's own `seat cursor` commands do not send the motion of a
held button to clients, so no drag can be made with them.

Usage: vnc_pointer.py SOCKET STEP...
  move X Y       the pointer to X,Y (the captured output's pixels)
  glide X Y N    to X,Y in N even steps
  down / up      the left button
  wait PATH S    nudges the pointer by a pixel until PATH exists, for at most S seconds
Exits 1 when a wait runs out, 2 on a protocol error.
"""
import os
import socket
import struct
import sys
import time


def main():
    sock = socket.socket(socket.AF_UNIX)
    sock.connect(sys.argv[1])

    def recv(n):
        data = b""
        while len(data) < n:
            chunk = sock.recv(n - len(data))
            if not chunk:
                sys.exit(2)
            data += chunk
        return data

    recv(12)
    sock.sendall(b"RFB 003.008\n")
    types = recv(recv(1)[0])
    if 1 not in types:
        sys.exit(2)
    sock.sendall(b"\x01")
    if struct.unpack(">I", recv(4))[0] != 0:
        sys.exit(2)
    sock.sendall(b"\x01")  # shared
    recv(20)
    recv(struct.unpack(">I", recv(4))[0])

    state = {"x": 0, "y": 0, "buttons": 0}

    def send():
        sock.sendall(struct.pack(">BBHH", 5, state["buttons"], state["x"], state["y"]))
        time.sleep(0.03)

    args = sys.argv[2:]
    while args:
        step = args.pop(0)
        if step == "move":
            state["x"], state["y"] = int(args.pop(0)), int(args.pop(0))
            send()
        elif step == "glide":
            x, y, n = int(args.pop(0)), int(args.pop(0)), int(args.pop(0))
            x0, y0 = state["x"], state["y"]
            for i in range(1, n + 1):
                state["x"], state["y"] = x0 + (x - x0) * i // n, y0 + (y - y0) * i // n
                send()
                time.sleep(0.05)
        elif step in ("down", "up"):
            state["buttons"] = 1 if step == "down" else 0
            send()
        elif step == "wait":
            path, deadline = args.pop(0), time.monotonic() + float(args.pop(0))
            nudge = 1
            while not os.path.exists(path):
                if time.monotonic() > deadline:
                    sys.exit(1)
                state["x"] += nudge
                nudge = -nudge
                send()
                time.sleep(0.1)
        else:
            sys.exit(2)
    # The last event must reach the seat before the connection goes.
    time.sleep(0.2)


if __name__ == "__main__":
    main()
