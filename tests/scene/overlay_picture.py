#!/usr/bin/python3
"""Writes models/overlay_200x100.png, the overlay tests' picture: 200 x 100
pixels, a grey gradient, so its aspect ratio is 2."""
import pathlib
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    width, height = 200, 100
    rows = b"".join(b"\x00" + bytes((x + y) % 256 for x in range(width)) for y in range(height))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    pathlib.Path(__file__).with_name("models").joinpath("overlay_200x100.png").write_bytes(png)


if __name__ == "__main__":
    main()
