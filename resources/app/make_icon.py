#!/usr/bin/env python3
"""Writes the program's icon, icons/MAINICON.ico: a tank with its liquid level and a gauge mark,
at 16, 32 and 48 pixels, each a 32-bit image with alpha and its 1-bit mask.
"""
import os
import struct

SIZES = (16, 32, 48)


def pixel(x, y, n):
    """Straight-alpha (r, g, b, a) of the picture at pixel (x, y) of an n x n image."""
    u, v = (x + 0.5) / n, (y + 0.5) / n
    # The tank: a rounded body from 0.18 to 0.82 wide, 0.08 to 0.92 high.
    if 0.18 <= u <= 0.82 and 0.08 <= v <= 0.92:
        edge = min(u - 0.18, 0.82 - u, v - 0.08, 0.92 - v)
        if edge < 0.06:
            return (40, 56, 80, 255)
        if v > 0.45:  # the liquid
            return (30, 120, 210, 255)
        if 0.62 <= u <= 0.74 and 0.16 <= v <= 0.28:  # the gauge mark
            return (60, 200, 80, 255)
        return (225, 232, 240, 255)
    return (0, 0, 0, 0)


def image(n):
    rows = []
    mask_rows = []
    mask_stride = ((n + 31) // 32) * 4
    for y in reversed(range(n)):  # bottom-up
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            row += bytes((b, g, r, a))
            if a == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"".join(mask_rows)


def icon():
    images = [image(n) for n in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for n, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "icons", "MAINICON.ico"), "wb") as f:
        f.write(icon())
