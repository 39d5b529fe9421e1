#!/usr/bin/env python3
"""Draws the program's icons as PNG files (and the program icon as SVG too), so that they can be made
again from this file alone: python3 draw_icons.py (writes beside itself)."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The program icon on a 256 canvas: a handheld with a menu on its screen.
BODY = (0x4b, 0x3f, 0x8f)
BEZEL = (0x2a, 0x24, 0x40)
SCREEN = (0x9b, 0xd4, 0x7a)
INK = (0x2f, 0x5a, 0x2a)
KEYS = (0xe0, 0x45, 0x7b)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def triangle(a, b, c):
    def side(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        d1, d2, d3 = side(a, b, x, y), side(b, c, x, y), side(c, a, x, y)
        neg = d1 < 0 or d2 < 0 or d3 < 0
        pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (neg and pos)
    return inside


PROGRAM = [
    (rounded(12, 52, 244, 204, 44), BODY),
    (rounded(70, 72, 186, 184, 10), BEZEL),
    (rect(80, 84, 176, 172), SCREEN),
    (triangle((88, 118), (88, 134), (100, 126)), INK),
    (rect(106, 100, 166, 108), INK),
    (rect(106, 122, 158, 130), INK),
    (rect(106, 144, 162, 152), INK),
    (rect(36, 110, 52, 146), BEZEL),
    (rect(26, 120, 62, 136), BEZEL),
    (circle(214, 114, 11), KEYS),
    (circle(198, 142, 11), KEYS),
]

UP = [(triangle((16, 5), (29, 27), (3, 27)), (0, 0, 0))]
DOWN = [(triangle((3, 5), (29, 5), (16, 27)), (0, 0, 0))]


def render(shapes, canvas, size, samples=4):
    scale = canvas / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = samples * samples
            alpha = acc[3] / n
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                              round(alpha * 255)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


SVG = """<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect x="12" y="52" width="232" height="152" rx="44" fill="#4b3f8f"/>
  <rect x="70" y="72" width="116" height="112" rx="10" fill="#2a2440"/>
  <rect x="80" y="84" width="96" height="88" fill="#9bd47a"/>
  <polygon points="88,118 88,134 100,126" fill="#2f5a2a"/>
  <rect x="106" y="100" width="60" height="8" fill="#2f5a2a"/>
  <rect x="106" y="122" width="52" height="8" fill="#2f5a2a"/>
  <rect x="106" y="144" width="56" height="8" fill="#2f5a2a"/>
  <rect x="36" y="110" width="16" height="36" fill="#2a2440"/>
  <rect x="26" y="120" width="36" height="16" fill="#2a2440"/>
  <circle cx="214" cy="114" r="11" fill="#e0457b"/>
  <circle cx="198" cy="142" r="11" fill="#e0457b"/>
</svg>
"""

if __name__ == "__main__":
    write_png(os.path.join(HERE, "tarvelin.png"), render(PROGRAM, 256, 256, 2))
    write_png(os.path.join(HERE, "tarvelin-32.png"), render(PROGRAM, 256, 32))
    write_png(os.path.join(HERE, "tarvelin-16.png"), render(PROGRAM, 256, 16))
    write_png(os.path.join(HERE, "up.png"), render(UP, 32, 32))
    write_png(os.path.join(HERE, "down.png"), render(DOWN, 32, 32))
    with open(os.path.join(HERE, "tarvelin.svg"), "w") as f:
        f.write(SVG)
