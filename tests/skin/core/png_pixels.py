#!/usr/bin/env python3
"""Prints a PNG's size and the RGBA of the asked pixels, read with zlib alone.

Usage: png_pixels.py FILE X,Y ...   ->  "W H" then one "R G B A" line per pixel.
       png_pixels.py FILE --colours    ->  "W H" then one "R G B COUNT LEFT TOP RIGHT BOTTOM" line
                                           per colour of the opaque pixels (blue without its
                                           128 bit), with the box that holds them.
Reads 8-bit RGBA or RGB, non-interlaced, with every filter type.
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w = 8, b'', None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert depth == 8 and ctype in (2, 6) and interlace == 0
            bpp = 4 if ctype == 6 else 3
        elif kind == b'IDAT':
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows


def colours(w, h, bpp, rows):
    seen = {}
    for y in range(h):
        for x in range(w):
            px = rows[y][x * bpp:(x + 1) * bpp]
            if bpp == 4 and px[3] == 0:
                continue
            key = (px[0], px[1], px[2] & 127)
            c = seen.get(key)
            if c is None:
                seen[key] = [1, x, y, x, y]
            else:
                c[0] += 1
                c[1], c[2], c[3], c[4] = min(c[1], x), min(c[2], y), max(c[3], x), max(c[4], y)
    for key in sorted(seen):
        print(*key, *seen[key])


def main():
    w, h, bpp, rows = read(sys.argv[1])
    print(w, h)
    if sys.argv[2:] == ['--colours']:
        colours(w, h, bpp, rows)
        return
    for arg in sys.argv[2:]:
        x, y = (int(v) for v in arg.split(','))
        px = rows[y][x * bpp:(x + 1) * bpp]
        print(*px, *([] if bpp == 4 else [255]))


main()
