#!/usr/bin/env python3
"""Writes the library's two form-shadow templates (active and inactive) as 32-bit PNG files.

A template is a black frame whose alpha fades from the window edge outwards; the window itself
sits inside the margins (left 11, top 10, right 11, bottom 12) and stays transparent.
"""
import math
import os
import struct
import zlib

W, H = 48, 48
LEFT, TOP, RIGHT, BOTTOM = 11, 10, 11, 12


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shadow(strength):
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            dx = max(LEFT - x, 0, x - (W - 1 - RIGHT))
            dy = max(TOP - y, 0, y - (H - 1 - BOTTOM))
            inside = dx == 0 and dy == 0
            if inside:
                alpha = 0
            else:
                reach = max(LEFT, TOP, RIGHT, BOTTOM)
                d = math.hypot(dx, dy) / reach
                alpha = int(round(strength * max(0.0, 1.0 - d) ** 2))
            row += [0, 0, 0, alpha]
        rows.append(row)
    return png(W, H, rows)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "rcdata", "MVSHDA.png"), "wb") as f:
        f.write(shadow(120))
    with open(os.path.join(here, "rcdata", "MVSHDI.png"), "wb") as f:
        f.write(shadow(70))
