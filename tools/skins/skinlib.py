"""Building blocks of the skin generator: the description writer, the master-bitmap atlas, image
files (PNG, BMP, JPEG) and the fixed-column value forms of the skin description."""
import os
import struct

import numpy as np
from PIL import Image

KEY = (255, 0, 255)  # the transparent colour of skin images


def tcolor(rgb):
    """A TColor integer (0x00BBGGRR) of an (r, g, b) triple."""
    r, g, b = (int(c) for c in rgb[:3])
    return r | (g << 8) | (b << 16)


def write_bmp(path, rgba, bits):
    """Writes an uncompressed bottom-up BMP of 24 or 32 bits (32 bits keep the alpha bytes)."""
    h, w = rgba.shape[:2]
    arr = np.asarray(rgba, dtype=np.uint8)
    bpp = bits // 8
    stride = (w * bpp + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):
        row = arr[y]
        if bits == 24:
            px = row[:, [2, 1, 0]].tobytes()
        else:
            px = row[:, [2, 1, 0, 3]].tobytes()
        rows.append(px + b"\0" * (stride - w * bpp))
    data = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 54))
        f.write(header)
        f.write(data)


def write_png(path, rgba):
    Image.fromarray(np.asarray(rgba, dtype=np.uint8), "RGBA").save(path, optimize=True)


def write_jpeg(path, rgb, quality=85):
    Image.fromarray(np.asarray(rgb, dtype=np.uint8)[:, :, :3], "RGB").save(path, quality=quality)


def col4(n):
    return "%4d" % n


def border_value(rect, widths, count, masktype, drawmode, borderwidth=0):
    """"^": a nine-piece image of the master bitmap (columns 2-5, 7-10 ... 48)."""
    l, t, r, b = rect
    wl, wt, wr, wb = widths
    for v in (count, masktype, drawmode, borderwidth):
        assert 0 <= v <= 9, v
    s = "^" + ",".join(col4(v) for v in (l, t, r, b, wl, wt, wr, wb))
    s += ",%d,%d,%d,%d" % (count, masktype, drawmode, borderwidth)
    assert len(s) == 48 and s[41] == str(count)
    return s


def glyph_value(rect, count, masktype):
    """"@": a glyph of the master bitmap."""
    s = "@" + ",".join(col4(v) for v in rect) + ",%d,%d" % (count, masktype)
    assert len(s) == 24
    return s


def texture_value(rect, drawmode, masktype=None):
    """"~": a texture of the master bitmap; the mask type column only when given."""
    s = "~" + ",".join(col4(v) for v in rect) + ",%2d" % drawmode
    if masktype is not None:
        s += ",%d" % masktype
    return s


def own_value(name, count, masktype, kind, widths=None, drawmode=None):
    """"!": an image file of its own (the name upper case with ".PNG" or ".BMP")."""
    words = [name, str(count), str(masktype), str(kind)]
    if widths is not None:
        words += [str(w) for w in widths]
        if drawmode is not None:
            words.append(str(drawmode))
    return "!" + "!".join(words)


def rect_list_value(rect, count, masktype, borderwidth=None, drawmode=None):
    """"#": a rectangle of the master bitmap given as number lists."""
    opts = [count, masktype]
    if borderwidth is not None:
        opts.append(borderwidth)
        if drawmode is not None:
            opts.append(drawmode)
    return "#MASTER (%s) (%s)" % (",".join(str(v) for v in rect), ",".join(str(v) for v in opts))


class Atlas:
    """The master bitmap: images placed on shelves, left to right."""

    def __init__(self, width=1024):
        self.width = width
        self.items = []  # (x, y, array)
        self.x = 0
        self.y = 0
        self.shelf = 0

    def place(self, rgba):
        h, w = rgba.shape[:2]
        assert w <= self.width
        if self.x + w > self.width:
            self.y += self.shelf + 1
            self.x = 0
            self.shelf = 0
        pos = (self.x, self.y)
        self.items.append((self.x, self.y, rgba))
        self.x += w + 1
        self.shelf = max(self.shelf, h)
        return (pos[0], pos[1], pos[0] + w, pos[1] + h)

    def image(self):
        h = self.y + self.shelf
        out = np.zeros((max(h, 1), self.width, 4), dtype=np.uint8)
        out[:, :] = (KEY[0], KEY[1], KEY[2], 0)
        for x, y, a in self.items:
            hh, ww = a.shape[:2]
            out[y:y + hh, x:x + ww] = a
        return out


class Skin:
    """One skin: its description sections in order, the master bitmap and its own files."""

    def __init__(self, name):
        self.name = name
        self.sections = []  # [name, [(key, value)]]
        self.atlas = Atlas()
        self.files = {}  # file name -> (writer, array)
        self.master_bits = 32

    def section(self, name):
        for s in self.sections:
            if s[0] == name:
                return s[1]
        keys = []
        self.sections.append([name, keys])
        return keys

    def set(self, section, key, value):
        keys = self.section(section)
        for i, (k, _) in enumerate(keys):
            if k == key:
                keys[i] = (key, value)
                return
        keys.append((key, value))

    def add_file(self, name, kind, array):
        assert name not in self.files, name
        self.files[name] = (kind, array)

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        lines = []
        for name, keys in self.sections:
            lines.append("[%s]" % name)
            lines += ["%s=%s" % (k, v) for k, v in keys]
            lines.append("")
        with open(os.path.join(folder, "Options.dat"), "w", encoding="utf-8", newline="\r\n") as f:
            f.write("\n".join(lines))
        if self.atlas.items:
            write_bmp(os.path.join(folder, "MASTER.BMP"), self.atlas.image(), self.master_bits)
        for fname, (kind, arr) in sorted(self.files.items()):
            path = os.path.join(folder, fname)
            if kind == "png":
                write_png(path, arr)
            elif kind == "bmp24":
                write_bmp(path, arr, 24)
            elif kind == "bmp32":
                write_bmp(path, arr, 32)
            elif kind == "jpg":
                write_jpeg(path, arr)
            else:
                raise ValueError(kind)
