#!/usr/bin/env python3
"""Writes walk.c3d: two markers, HIP and KNEE, over 26 frames at 50 Hz, in
millimetres, in the floating-point layout of a PC-made C3D file. The hip
moves forward at 1 m/s; the knee, 0.45 m below it, swings forward and back.
Only the Python standard library is needed: python3 make_walk_c3d.py"""
import math
import struct

RATE = 50.0
FRAMES = 26
LABELS = ["HIP", "KNEE"]


def position(label, t):
    if label == "HIP":
        return (1000.0 * t, 0.0, 900.0)
    swing = 0.3 * math.sin(2.0 * math.pi * t)
    return (1000.0 * t + 450.0 * math.sin(swing), 0.0, 900.0 - 450.0 * math.cos(swing))


def record(name, group, body):
    # The offset word counts from itself to the next record; 0 ends the list.
    return struct.pack("<bb", len(name), group) + name.encode(), body


def parameter_section():
    records = [
        record("POINT", -1, b"\x00"),
        record("LABELS", 1,
               struct.pack("<bbBB", -1, 2, 4, len(LABELS)) + "".join(l.ljust(4) for l in LABELS).encode() + b"\x00"),
        record("RATE", 1, struct.pack("<bbBf", 4, 1, 1, RATE) + b"\x00"),
    ]
    section = bytearray(b"\x01\x50\x00\x54")
    for i, (head, body) in enumerate(records):
        offset = 0 if i + 1 == len(records) else 2 + len(body)
        section += head + struct.pack("<h", offset) + body
    section += b"\x00\x00"
    blocks = (len(section) + 511) // 512
    section += b"\x00" * (blocks * 512 - len(section))
    section[2] = blocks
    return bytes(section)


def main():
    parameters = parameter_section()
    header = bytearray(512)
    header[0] = 2
    header[1] = 0x50
    struct.pack_into("<HHHHHfHH", header, 2, len(LABELS), 0, 1, FRAMES, 0, -0.1, 2 + len(parameters) // 512, 0)
    struct.pack_into("<f", header, 20, RATE)
    data = bytearray()
    # Frames are numbered from 1: frame n is at the time n / RATE.
    for frame in range(1, FRAMES + 1):
        for label in LABELS:
            # Seen by one camera (mask 1), residual 1.
            data += struct.pack("<4f", *position(label, frame / RATE), 1 * 256 + 1)
    with open("walk.c3d", "wb") as out:
        out.write(bytes(header) + parameters + bytes(data))


if __name__ == "__main__":
    main()
