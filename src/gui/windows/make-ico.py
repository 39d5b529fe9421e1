#!/usr/bin/env python3
"""Writes a Windows icon file that holds the PNG pictures named, one entry for each size.

    make-ico.py OUT.ico tarvelin-16.png tarvelin-32.png tarvelin.png

Windows Vista and later read PNG entries in an icon as they are; each PNG must be square, 256 pixels
at most, in 32-bit RGBA.
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make-ico: {name} is no PNG")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    if width != height or width > 256:
        sys.exit(f"make-ico: {name} is {width}x{height}; an icon's picture is square, 256 pixels at most")
    if (depth, colour) != (8, 6):
        sys.exit(f"make-ico: {name} is not 32-bit RGBA")
    return width


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pictures = []
    for name in sys.argv[2:]:
        with open(name, "rb") as file:
            data = file.read()
        pictures.append((png_size(data, name), data))
    pictures.sort(key=lambda picture: picture[0])
    out = struct.pack("<HHH", 0, 1, len(pictures))
    offset = 6 + 16 * len(pictures)
    for size, data in pictures:
        # A size of 256 is written as 0.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in pictures:
        out += data
    with open(sys.argv[1], "wb") as file:
        file.write(out)


if __name__ == "__main__":
    main()
