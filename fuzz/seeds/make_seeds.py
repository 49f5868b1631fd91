#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz programs: one folder per program under fuzz/seeds/.

Seeds are small, well-formed examples of each input (our own pictures, form descriptions, packed
skins, frames), so that a bounded fuzz run starts deep inside the parser instead of at its first
check. Every seed fits the run's length limit (4096 bytes; longer for whole skins and
descriptions, see MAX_LEN_OF). Run it again after changing it; the
output is the same on every run.

Usage: make_seeds.py [OUT_DIR]
"""
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAX_LEN = 4096


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def png_seeds():
    out = {}
    w, h = 5, 4
    for depth in (1, 2, 4, 8, 16):
        bits = w * depth
        row = bytes((x * 37 + depth) & 0xFF for x in range((bits + 7) // 8))
        out["gray%d.png" % depth] = png(w, h, depth, 0, [row] * h)
    out["rgb8.png"] = png(w, h, 8, 2, [bytes(range(y, y + 3 * w)) for y in range(h)])
    out["rgb16.png"] = png(w, h, 16, 2, [bytes((i * 7) & 0xFF for i in range(6 * w))] * h)
    out["gray_alpha8.png"] = png(w, h, 8, 4, [bytes((i * 29) & 0xFF for i in range(2 * w))] * h)
    out["rgba8.png"] = png(w, h, 8, 6, [bytes((i * 13 + y) & 0xFF for i in range(4 * w)) for y in range(h)])
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]))
    trns = chunk(b"tRNS", bytes([0, 128]))
    out["palette4_trns.png"] = png(w, h, 4, 3, [bytes([0x01, 0x23, 0x30])] * h, extra=palette + trns)
    out["rgb8_gamma.png"] = png(9, 9, 8, 2, [bytes((i * 3) & 0xFF for i in range(27))] * 9,
                                extra=chunk(b"gAMA", struct.pack(">I", 45455)))
    # Adam7: the rows of every pass, filter byte 0 each.
    passes = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]
    raw = b""
    for r0, c0, dr, dc in passes:
        cols = len(range(c0, 9, dc))
        for _ in range(r0, 9, dr):
            if cols:
                raw += b"\0" + bytes((i * 5) & 0xFF for i in range(3 * cols))
    ihdr = struct.pack(">IIBBBBB", 9, 9, 8, 2, 0, 0, 1)
    out["rgb8_adam7.png"] = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) +
                             chunk(b"IEND", b""))
    for folder in ("resources/app/pictures", "resources/skin/rcdata"):
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith(".png"):
                out[name] = read(os.path.join(folder, name))
    return out


def bmp(bits, width, height, palette=b"", pixels=None, compression=0, masks=b""):
    stride = ((width * bits + 31) // 32) * 4
    if pixels is None:
        pixels = bytes((i * 11) & 0xFF for i in range(stride * abs(height)))
    header_size = 40
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + header_size + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + masks + palette + pixels


def bmp_seeds():
    grey = b"".join(bytes([i, i, i, 0]) for i in (0, 255))
    ramp = b"".join(bytes([i * 17, i * 17, i * 17, 0]) for i in range(16))
    return {
        "mono.bmp": bmp(1, 9, 3, grey),
        "pal4.bmp": bmp(4, 5, 3, ramp),
        "pal8_topdown.bmp": bmp(8, 4, -3, ramp),
        "rgb24.bmp": bmp(24, 3, 2),
        "rgb32.bmp": bmp(32, 3, 2),
        "rgb565_bitfields.bmp": bmp(16, 4, 2, compression=3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
        "rle8.bmp": bmp(8, 4, 2, ramp, pixels=bytes([2, 5, 0, 2, 1, 0, 0, 0, 4, 3, 0, 1]), compression=1),
    }


def ico_seeds():
    def icon(bits, size, palette=b""):
        stride = ((size * bits + 31) // 32) * 4
        mask_stride = ((size + 31) // 32) * 4
        pixels = bytes((i * 7) & 0xFF for i in range(stride * size)) + bytes(mask_stride * size)
        info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, 0, 0, 0, len(palette) // 4, 0)
        image = info + palette + pixels
        entry = struct.pack("<BBBBHHII", size, size, len(palette) // 4 % 256, 0, 1, bits, len(image), 6 + 16)
        return struct.pack("<HHH", 0, 1, 1) + entry + image

    ramp = b"".join(bytes([i * 17, 255 - i * 17, 0, 0]) for i in range(16))
    return {"pal4_16.ico": icon(4, 16, ramp), "argb32_8.ico": icon(32, 8), "rgb24_4.ico": icon(24, 4)}


def jpeg_seeds():
    # Baseline greyscale and colour pictures made by ImageMagick when it is there; none otherwise.
    out = {}
    import shutil
    import subprocess
    import tempfile
    convert = shutil.which("convert")
    if not convert:
        return out
    with tempfile.TemporaryDirectory() as tmp:
        for name, args in (("grey8x8.jpg", ["-size", "8x8", "gradient:black-white", "-colorspace", "Gray"]),
                           ("colour16x9.jpg", ["-size", "16x9", "gradient:red-blue"]),
                           ("progressive.jpg", ["-size", "8x8", "gradient:green-yellow", "-interlace", "Plane"])):
            path = os.path.join(tmp, name)
            subprocess.run([convert] + args + ["-strip", "-quality", "50", path], check=True)
            out[name] = open(path, "rb").read()
    return out


def read(rel):
    with open(os.path.join(ROOT, rel), "rb") as f:
        return f.read()


def form_seeds():
    out = {}
    for name in sorted(os.listdir(os.path.join(ROOT, "resources/app/forms"))):
        data = read(os.path.join("resources/app/forms", name))
        if len(data) <= MAX_LEN:
            out[name] = data
    out["collections.form"] = (b"object Form1: TForm\n  Left = -8\n  Caption = '\xd0\x9f\xd1\x83\xd0\xbb\xd1\x8c\xd1\x82' + #13#10\n"
                               b"  Font.Style = [fsBold, fsItalic]\n  Items.Strings = (\n    'one'\n    'two')\n"
                               b"  Tag = 1.5E3\n  OnClick = Button1Click\n  Data = {0A0B0C}\n"
                               b"  object Panel1: TPanel\n    Align = alTop\n  end\nend\n")
    # Thousands of named siblings that refer to each other: the shape that once made reading slow.
    many = [b"object Root: TFuzzCtl\n"]
    for i in range(3000):
        many.append(b"  object C%d: TFuzzCtl\n    Left = %d\n" % (i, i))
        if i:
            many.append(b"    Buddy = C%d\n" % (i - 1))
        many.append(b"  end\n")
    many.append(b"end\n")
    out["siblings.form"] = b"".join(many)
    # A collection of 200,000 items: freeing it once searched the whole list for every item.
    out["large_collection.form"] = (b"object Root: TFuzzCtl\n  Items = <\n" + b"item end\n" * 200000 +
                                    b"  item\n    Width = 7\n  end>\nend\n")
    return out


def ini_seeds():
    return {
        "settings.ini": b"[Port]\nName=/dev/ttyUSB0\nBaud=9600\n\n[Window]\nLeft=10\nTop=-3\nMax=1\n",
        "cp1251.ini": b"[\xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8]\n\xc8\xec\xff=\xc7\xed\xe0\xf7\xe5\xed\xe8\xe5\n",
        "odd.ini": b"\xef\xbb\xbf; comment\r\nkey before=section\r\n[A]\r\n=empty name\r\n[A]\r\nx = spaced \r\n[B\r\n",
    }


def modbus_crc(frame):
    crc = 0xFFFF
    for b in frame:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return struct.pack("<H", crc)


def tick_seeds():
    # [settings][configuration length LE16][configuration] then frames [length][flags][bytes]; flag
    # bit 0 appends a CRC.
    def frames(*items):
        return b"".join(bytes([len(f), 1]) + f for f in items)

    reads = frames(bytes([80, 3, 0, 0, 0, 4]), bytes([80, 4, 0, 10, 0, 2]), bytes([80, 1, 0, 0, 0, 8]))
    writes = frames(bytes([80, 6, 0, 1, 0, 7]), bytes([80, 16, 0, 0, 0, 2, 4, 0, 1, 0, 2]), bytes([80, 5, 0, 3, 0xFF, 0]))
    errors = frames(bytes([80, 0x2B, 14, 1, 0]), bytes([80, 3, 0xFF, 0xFF, 0, 125])) + bytes([3, 2, 80, 3, 0])
    return {
        "reads.bin": bytes([0, 0, 0]) + reads,
        "writes.bin": bytes([1, 0, 0]) + writes,
        "errors.bin": bytes([2, 0, 0]) + errors,
        "config.bin": bytes([0]) + struct.pack("<H", 64) + bytes(range(64)) + reads,
    }


def region_seeds():
    def rgndata(rects):
        bound = (min(r[0] for r in rects), min(r[1] for r in rects), max(r[2] for r in rects), max(r[3] for r in rects))
        header = struct.pack("<IIII4i", 32, 1, len(rects), 16 * len(rects), *bound)
        return header + b"".join(struct.pack("<4i", *r) for r in rects)

    a = rgndata([(0, 0, 8, 4), (2, 4, 6, 9)])
    b = rgndata([(3, 1, 12, 12)])
    return {"two_regions_%d.bin" % mode: bytes([mode, len(a) - 1]) + a + b for mode in range(5)}


def dib_seeds():
    out = {}
    for bits, colours in ((1, 2), (4, 16), (8, 256), (24, 0), (32, 0)):
        info = struct.pack("<IiiHHIIiiII", 40, 7, -5 if bits == 8 else 5, 1, bits, 0, 0, 0, 0, colours, 0)
        args = bytes([0, 0, 7, 5, 0, 5, 0, 1])
        table = bytes((i * 3) & 0xFF for i in range(4 * colours))
        out["dib%d.bin" % bits] = info + args + table + bytes((i * 7) & 0xFF for i in range(7 * 5 * 4))
    return out


def date_seeds():
    return {
        "dmy.txt": b"\x00dd/mm/yyyy\n31/12/1999",
        "ymd_dots.txt": b"\x01yyyy.mm.dd\n2024.02.29",
        "short.txt": b"\x02d-m-yy\n1-3-07",
        "text_only.txt": b"\x0312 05 2010",
    }


def skin_pack_seeds():
    def entry(name, content):
        z = zlib.compress(content)
        return struct.pack("<i", len(name)) + name + struct.pack("<i", len(content)) + z

    ini = b"[GENERAL]\nVersion=7\nAuthor=Qorvel\n[BUTTON]\nColor=255\n"
    one = b"TSzf" + struct.pack("<i", 1) + entry(b"Skin.dat", ini)
    two = b"TSzf" + struct.pack("<i", 2) + entry(b"Skin.dat", ini) + entry(b"mask.png", png_seeds()["rgba8.png"])
    return {"one_entry.tsz": one, "two_entries.tsz": two, "cyrillic_name.tsz": b"TSzf" + struct.pack("<i", 1) +
            entry(b"\xd1\xea\xe8\xed.dat", ini)}


def zlib_seeds():
    text = b"The quick brown fox jumps over the lazy dog. " * 8
    return {"level1.z": zlib.compress(text, 1), "level9.z": zlib.compress(text, 9), "stored.z": zlib.compress(b"abc", 0),
            "binary.z": zlib.compress(bytes(range(256)) * 2)}


def skin_file(*parts):
    with open(os.path.join(ROOT, "resources", "skins", *parts), "rb") as f:
        return f.read()


def skin_load_seeds():
    # Whole packed skins of ours (first byte 0: the rest is the packed file), and one input cut
    # into a description and three images that the fuzz program packs (first byte 1).
    out = {"daylight.bin": b"\0" + skin_file("Daylight.tsz"), "diagnostic.bin": b"\0" + skin_file("Diagnostic.tsz")}
    options = skin_file("Daylight", "Options.dat")
    out["parts.bin"] = (b"\1" + options[:4000] + b"\0" + skin_file("Daylight", "SPLITTER.BMP") + b"\0" +
                        skin_file("Daylight", "BICONMAX.PNG") + b"\0" + skin_file("Daylight", "FORMTEX.JPG"))
    return out


def img_data_seeds():
    # The small images of our skins, as an image list stores them.
    out = {}
    for skin in ("Daylight", "Diagnostic"):
        folder = os.path.join(ROOT, "resources", "skins", skin)
        pngs = [n for n in sorted(os.listdir(folder)) if n.endswith(".PNG")]
        for name in pngs[:8]:
            data = skin_file(skin, name)
            if len(data) <= MAX_LEN:
                out[skin.lower() + "_" + name.lower()] = data
    return out


def skin_description_seeds():
    out = {"daylight.dat": skin_file("Daylight", "Options.dat"),
           "diagnostic.dat": skin_file("Diagnostic", "Options.dat")}
    chain = b"[GLOBALINFO]\nVERSION=7\n"
    for i in range(40):
        chain += b"[S%d]\nPARENTCLASS=S%d\n" % (i, (i + 1) % 41)
    chain += b"[S40]\nPARENTCLASS=S0\nGRADIENTDATA=" + b"".join(b"%d;%d;%d;0;0;" % (i, i + 1, i % 9) for i in range(30))
    chain += b"\nBORDERSMASK=^0000 0000 0010 0010 0000 0000 0000 0000 2 1 0 0\n"
    out["chain.dat"] = chain
    return out


# Programs whose inputs are whole skins or descriptions take longer inputs (fuzz/run.sh gives them
# the same limits).
MAX_LEN_OF = {"fuzz_skin_load": 65536, "fuzz_skin_description": 1048576, "framework_form_reader_fuzz": 2097152}

SEEDS = {
    "fuzz_skin_load": skin_load_seeds,
    "skin_graphics_img_data_fuzzer": img_data_seeds,
    "fuzz_skin_description": skin_description_seeds,
    "skin_graphics_png_fuzzer": png_seeds,
    "framework_graphics_bmp_fuzzer": bmp_seeds,
    "framework_graphics_ico_fuzzer": ico_seeds,
    "framework_graphics_jpeg_fuzzer": jpeg_seeds,
    "framework_form_reader_fuzz": form_seeds,
    "framework_ini_reader_fuzz": ini_seeds,
    "qorvel_app_tick_fuzz": tick_seeds,
    "qorvel_fuzz_gdi_region": region_seeds,
    "qorvel_fuzz_gdi_dib": dib_seeds,
    "fuzz_date_text": date_seeds,
    "fuzz_skin_pack": skin_pack_seeds,
    "fuzz_zlib_stream": zlib_seeds,
}


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for target, make in SEEDS.items():
        folder = os.path.join(out_dir, target)
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            os.remove(os.path.join(folder, old))
        for name, data in make().items():
            limit = MAX_LEN_OF.get(target, MAX_LEN)
            if len(data) > limit:
                raise SystemExit("%s/%s: %d bytes, more than %d" % (target, name, len(data), limit))
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
