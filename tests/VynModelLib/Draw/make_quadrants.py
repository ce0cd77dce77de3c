#!/usr/bin/python3
"""Writes models/quadrants.png: 16 x 8 pixels, four coloured quadrants
(top left red, top right green, bottom left blue, bottom right yellow),
8-bit RGB, written with zlib alone so that it needs no imaging library."""
import struct
import zlib

W, H = 16, 8
COLOURS = {(0, 0): (255, 0, 0), (1, 0): (0, 255, 0), (0, 1): (0, 0, 255), (1, 1): (255, 255, 0)}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b""
for y in range(H):  # top row first
    rows += b"\x00" + b"".join(bytes(COLOURS[(x >= W // 2, y >= H // 2)]) for x in range(W))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open("models/quadrants.png", "wb") as f:
    f.write(png)
