#!/usr/bin/env python3
"""Writes bitmap files of every common variant, and reads bitmap files back.

  bmp_files.py write DIR   writes the files and DIR/manifest.txt:
      one line per file: NAME WIDTH HEIGHT BITCOUNT ALPHA
      (BITCOUNT: depth the reader is expected to keep; ALPHA 1 when the alpha byte counts)
      and NAME.px: one line per row, top row first, pixels as RRGGBBAA hex words.
  bmp_files.py read FILE   prints WIDTH HEIGHT BITCOUNT, then the rows as above (alpha 00
                           for files without alpha), for uncompressed files of 1, 4, 8, 24, 32 bits.

Written with the struct module only, independently of the program's own bitmap code.
"""
import os
import random
import struct
import sys


def file_header(total, off):
    return struct.pack('<2sIHHI', b'BM', total, 0, 0, off)


def info_header(w, h, bpp, comp=0, clr_used=0, image_size=0, size=40):
    return struct.pack('<IiiHHIIiiII', size, w, h, 1, bpp, comp, image_size, 2835, 2835, clr_used, 0)


def pad(row):
    return row + b'\0' * ((4 - len(row) % 4) % 4)


def pack_indexes(idx, bpp):
    out = bytearray()
    per = 8 // bpp
    for i in range(0, len(idx), per):
        b = 0
        for k in range(per):
            v = idx[i + k] if i + k < len(idx) else 0
            b |= v << (8 - bpp * (k + 1))
        out.append(b)
    return bytes(out)


def palette_bytes(pal, quad=True):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) if quad else struct.pack('<BBB', b, g, r) for (r, g, b) in pal)


class Writer:
    def __init__(self, out):
        self.out = out
        self.manifest = []

    def save(self, name, data, pixels, bitcount, alpha):
        with open(os.path.join(self.out, name + '.bmp'), 'wb') as f:
            f.write(data)
        h = len(pixels)
        w = len(pixels[0])
        with open(os.path.join(self.out, name + '.px'), 'w') as f:
            for row in pixels:
                f.write(' '.join('%02X%02X%02X%02X' % p for p in row) + '\n')
        self.manifest.append('%s %d %d %d %d' % (name, w, h, bitcount, alpha))

    def finish(self):
        with open(os.path.join(self.out, 'manifest.txt'), 'w') as f:
            f.write('\n'.join(self.manifest) + '\n')


def paletted(wr, rnd, name, w, h, bpp, top_down=False, clr_used=0, core=False):
    ncol = clr_used or (1 << bpp)
    pal = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(ncol)]
    idx = [[rnd.randrange(ncol) for _ in range(w)] for _ in range(h)]
    rows = [pad(pack_indexes(r, bpp)) for r in idx]
    stored = rows if top_down else rows[::-1]
    if core:
        hdr = struct.pack('<IHHHH', 12, w, h, 1, bpp)
        pb = palette_bytes(pal, quad=False)
    else:
        hdr = info_header(w, -h if top_down else h, bpp, clr_used=clr_used)
        pb = palette_bytes(pal)
    off = 14 + len(hdr) + len(pb)
    body = b''.join(stored)
    data = file_header(off + len(body), off) + hdr + pb + body
    pixels = [[pal[i] + (0,) for i in r] for r in idx]
    wr.save(name, data, pixels, bpp, 0)


def truecolor(wr, rnd, name, w, h, bpp, top_down=False):
    px = [[(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256), rnd.randrange(256) if bpp == 32 else 0)
           for _ in range(w)] for _ in range(h)]
    rows = []
    for r in px:
        if bpp == 24:
            rows.append(pad(b''.join(struct.pack('<BBB', b, g, rr) for (rr, g, b, a) in r)))
        else:
            rows.append(b''.join(struct.pack('<BBBB', b, g, rr, a) for (rr, g, b, a) in r))
    stored = rows if top_down else rows[::-1]
    hdr = info_header(w, -h if top_down else h, bpp)
    off = 14 + len(hdr)
    body = b''.join(stored)
    wr.save(name, file_header(off + len(body), off) + hdr + body, px, bpp, 1 if bpp == 32 else 0)


def scale(v, mask):
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    m = mask >> shift
    bits = m.bit_length()
    mx = (1 << bits) - 1
    v = (v >> shift) & mx
    return (v * 255 + mx // 2) // mx


def bitfields(wr, rnd, name, w, h, bpp, masks, header=40, top_down=False, comp=3, out_bits=None):
    rm, gm, bm, am = masks
    vals = [[rnd.getrandbits(bpp) for _ in range(w)] for _ in range(h)]
    rows = []
    for r in vals:
        fmt = '<H' if bpp == 16 else '<I'
        rows.append(pad(b''.join(struct.pack(fmt, v) for v in r)))
    stored = rows if top_down else rows[::-1]
    if header == 40:
        hdr = info_header(w, -h if top_down else h, bpp, comp=comp)
        extra = struct.pack('<III', rm, gm, bm) if comp == 3 else b''
    else:
        base = info_header(w, -h if top_down else h, bpp, comp=comp, size=header)
        v4 = struct.pack('<IIII', rm, gm, bm, am) + b'\0' * (header - 56)
        hdr = base + v4
        extra = b''
    off = 14 + len(hdr) + len(extra)
    body = b''.join(stored)
    data = file_header(off + len(body), off) + hdr + extra + body
    has_alpha = am != 0
    px = [[(scale(v, rm), scale(v, gm), scale(v, bm), scale(v, am) if has_alpha else 0) for v in r] for r in vals]
    wr.save(name, data, px, out_bits or (24 if bpp == 16 and not has_alpha else 32), 1 if has_alpha else 0)


def rle(wr, rnd, name, w, h, bpp):
    """RLE8 or RLE4 with encoded runs, absolute runs, a delta jump and end-of-line codes."""
    ncol = 1 << bpp
    pal = [(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(ncol)]
    idx = [[0] * w for _ in range(h)]  # file order: row 0 is the bottom row
    out = bytearray()
    for y in range(h):
        if y == 2:
            # delta: skip 3 columns and 1 row from (0, 2); those pixels stay index 0
            out += bytes([0, 2, 3, 1])
            x = 3
            y_here = 3
        else:
            x = 0
            y_here = y
        if y == 3:
            continue  # row 3 was entered by the delta above and is written below
        while x < w:
            n = min(rnd.randrange(1, 9), w - x)
            if rnd.random() < 0.5 or n < 3:
                if bpp == 8:
                    v = rnd.randrange(ncol)
                    out += bytes([n, v])
                    for k in range(n):
                        idx[y_here][x + k] = v
                else:
                    a, b = rnd.randrange(ncol), rnd.randrange(ncol)
                    out += bytes([n, (a << 4) | b])
                    for k in range(n):
                        idx[y_here][x + k] = a if k % 2 == 0 else b
            else:
                vs = [rnd.randrange(ncol) for _ in range(n)]
                raw = bytes(vs) if bpp == 8 else pack_indexes(vs, 4)
                out += bytes([0, n]) + raw + (b'\0' if len(raw) % 2 else b'')
                for k in range(n):
                    idx[y_here][x + k] = vs[k]
            x += n
        out += bytes([0, 0])
    out += bytes([0, 1])
    hdr = info_header(w, h, bpp, comp=1 if bpp == 8 else 2, image_size=len(out))
    pb = palette_bytes(pal)
    off = 14 + len(hdr) + len(pb)
    data = file_header(off + len(out), off) + hdr + pb + bytes(out)
    pixels = [[pal[i] + (0,) for i in r] for r in idx[::-1]]
    wr.save(name, data, pixels, bpp, 0)


def write(out):
    rnd = random.Random(20240611)
    wr = Writer(out)
    paletted(wr, rnd, 'pal1_bu', 13, 5, 1)
    paletted(wr, rnd, 'pal1_td', 33, 3, 1, top_down=True)
    paletted(wr, rnd, 'pal4_bu', 7, 4, 4)
    paletted(wr, rnd, 'pal4_short', 9, 3, 4, clr_used=5)
    paletted(wr, rnd, 'pal8_td', 5, 6, 8, top_down=True)
    paletted(wr, rnd, 'pal8_short', 6, 4, 8, clr_used=20)
    paletted(wr, rnd, 'core8', 7, 3, 8, core=True)
    truecolor(wr, rnd, 'rgb24_bu', 3, 4, 24)
    truecolor(wr, rnd, 'rgb24_td', 5, 3, 24, top_down=True)
    truecolor(wr, rnd, 'rgb32_bu', 4, 5, 32)
    truecolor(wr, rnd, 'rgb32_td', 3, 2, 32, top_down=True)
    bitfields(wr, rnd, 'bf16_555', 5, 3, 16, (0x7C00, 0x03E0, 0x001F, 0), comp=0)
    bitfields(wr, rnd, 'bf16_565', 6, 4, 16, (0xF800, 0x07E0, 0x001F, 0))
    bitfields(wr, rnd, 'bf16_4444_v4', 3, 3, 16, (0x0F00, 0x00F0, 0x000F, 0xF000), header=108, top_down=True)
    bitfields(wr, rnd, 'bf32_std', 4, 3, 32, (0xFF0000, 0xFF00, 0xFF, 0))
    bitfields(wr, rnd, 'bf32_10bit', 3, 3, 32, (0x3FF00000, 0x000FFC00, 0x000003FF, 0))
    bitfields(wr, rnd, 'bf32_v5_alpha', 4, 2, 32, (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000), header=124)
    bitfields(wr, rnd, 'bf32_rgba_order', 3, 2, 32, (0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF), header=124)
    rle(wr, rnd, 'rle8', 17, 6, 8)
    rle(wr, rnd, 'rle4', 15, 6, 4)
    wr.finish()


def read(path):
    data = open(path, 'rb').read()
    magic, total, _, _, off = struct.unpack_from('<2sIHHI', data, 0)
    assert magic == b'BM'
    size, w, h, planes, bpp, comp = struct.unpack_from('<IiiHHI', data, 14)
    assert comp == 0
    clr_used = struct.unpack_from('<I', data, 46)[0]
    pal = []
    if bpp <= 8:
        n = clr_used or (1 << bpp)
        for i in range(n):
            b, g, r, _ = struct.unpack_from('<BBBB', data, 14 + size + 4 * i)
            pal.append((r, g, b))
    stride = ((w * bpp + 31) // 32) * 4
    top_down = h < 0
    h = abs(h)
    print(w, h, bpp)
    for y in range(h):
        fy = y if top_down else h - 1 - y
        row = data[off + fy * stride: off + (fy + 1) * stride]
        px = []
        for x in range(w):
            if bpp == 32:
                b, g, r, a = row[4 * x: 4 * x + 4]
            elif bpp == 24:
                b, g, r = row[3 * x: 3 * x + 3]
                a = 0
            else:
                bit = x * bpp
                v = (row[bit // 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
                r, g, b = pal[v]
                a = 0
            px.append('%02X%02X%02X%02X' % (r, g, b, a))
        print(' '.join(px))


if __name__ == '__main__':
    if sys.argv[1] == 'write':
        write(sys.argv[2])
    else:
        read(sys.argv[2])
