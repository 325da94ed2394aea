#!/usr/bin/env python3
"""The client's side of push scan, for the test of the demo's push reports.

Sends one push-scan heartbeat to the device, announcing a port, and prints
"ready" once the device has answered it (the device then knows the port).

Usage: push_peer.py <device address> <heartbeat port> closed|take <report file>
  closed: the announced port has nothing listening on it.
  take:   the peer listens on the announced port, takes one pushed frame and
          writes "FileName=<name> frame=<bytes of the frame>" into the report
          file.
"""

import json
import socket
import struct
import sys

HEART_TYPE = 16
MAGIC = b"\xaa\x55"
TRAILER = b"\x55\xaa"
HEADER_BYTES = 12
FRAME_OVERHEAD = HEADER_BYTES + len(TRAILER)
# How long the device may take to answer the heartbeat or to push.
WAIT_S = 30


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        piece = sock.recv(count - len(data))
        if not piece:
            raise RuntimeError("connection closed after %d of %d bytes" % (len(data), count))
        data += piece
    return data


def heartbeat(address, port, announced):
    body = json.dumps({"DeviceName": "push-peer", "Mac": "00:00:00:00:00:00",
                       "PushFilePort": str(announced)}).encode()
    frame = (MAGIC + struct.pack("<IHHH", FRAME_OVERHEAD + len(body), HEART_TYPE, 0, len(body))
             + body + TRAILER)
    with socket.create_connection((address, port), timeout=WAIT_S) as sock:
        sock.sendall(frame)
        header = read_exactly(sock, HEADER_BYTES)
        total = struct.unpack("<I", header[2:6])[0]
        read_exactly(sock, total - HEADER_BYTES)


def take_one(server, report):
    server.settimeout(WAIT_S)
    connection, _ = server.accept()
    with connection:
        connection.settimeout(WAIT_S)
        data = b""
        while True:
            piece = connection.recv(1 << 16)
            if not piece:
                break
            data += piece
    if len(data) < FRAME_OVERHEAD or data[:2] != MAGIC or data[-2:] != TRAILER:
        raise RuntimeError("not one whole frame: %d bytes" % len(data))
    total, _, _, json_length = struct.unpack("<IHHH", data[2:HEADER_BYTES])
    if total != len(data):
        raise RuntimeError("frame of %d bytes announces %d" % (len(data), total))
    name = json.loads(data[HEADER_BYTES:HEADER_BYTES + json_length]).get("FileName")
    with open(report, "w") as out:
        out.write("FileName=%s frame=%d\n" % (name, total))


def main():
    address, port, mode, report = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    server = socket.socket()
    server.bind(("0.0.0.0", 0))
    announced = server.getsockname()[1]
    if mode == "closed":
        server.close()
    else:
        server.listen(1)
    heartbeat(address, port, announced)
    print("ready", flush=True)
    if mode == "take":
        take_one(server, report)
        server.close()


if __name__ == "__main__":
    main()
