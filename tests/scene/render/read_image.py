#!/usr/bin/python3
"""Reads a picture file with Pillow and writes its pixels as a binary PPM
(P6, 8-bit RGB, top row first), so the rendering tests compare what an
independent decoder sees. Prints the file's format, mode and size.

Usage: read_image.py PICTURE OUT.ppm
"""
import sys

from PIL import Image


def main():
    source, target = sys.argv[1], sys.argv[2]
    with Image.open(source) as picture:
        print(picture.format, picture.mode, picture.size[0], picture.size[1])
        picture.convert("RGB").save(target, "PPM")


if __name__ == "__main__":
    main()
