#!/usr/bin/env python3
"""Independent reader and writer of packed skin files, written from the file layout alone.

Layout (little-endian): b"TSzf", int32 N, then N entries: int32 L, L name bytes (cp1251),
int32 S (inflated size), one zlib stream inflating to exactly S bytes.

Usage:
  tsz_tool.py pack DIR FILE            pack the *.dat, *.bmp, *.png, *.jpg files of DIR
  tsz_tool.py unpack FILE DIR          write every entry into DIR
  tsz_tool.py list FILE                print "name<TAB>size<TAB>sha256" per entry, in file order
  tsz_tool.py build FILE SPEC...       write a file from explicit entries; SPEC is NAME=HEXBYTES,
                                       NAME@SIZE=HEXBYTES (declared size differs) or raw:HEX
                                       (bytes appended as they are)
"""
import hashlib
import os
import struct
import sys
import zlib

MAGIC = b"TSzf"


def read_entries(data):
    if data[:4] != MAGIC:
        raise ValueError("bad magic")
    (count,) = struct.unpack_from("<i", data, 4)
    pos = 8
    entries = []
    for _ in range(count):
        (name_len,) = struct.unpack_from("<i", data, pos)
        pos += 4
        name = data[pos:pos + name_len].decode("cp1251")
        pos += name_len
        (size,) = struct.unpack_from("<i", data, pos)
        pos += 4
        inflater = zlib.decompressobj()
        content = inflater.decompress(data[pos:])
        if not inflater.eof:
            raise ValueError("truncated zlib stream in entry %r" % name)
        consumed = len(data) - pos - len(inflater.unused_data)
        pos += consumed
        if len(content) != size:
            raise ValueError("entry %r: %d bytes, declared %d" % (name, len(content), size))
        entries.append((name, content))
    if pos != len(data):
        raise ValueError("%d bytes after the last entry" % (len(data) - pos))
    return entries


def entry_bytes(name, content, declared=None):
    raw = name.encode("cp1251")
    size = len(content) if declared is None else declared
    return struct.pack("<i", len(raw)) + raw + struct.pack("<i", size) + zlib.compress(content)


def pack(src_dir, out_file):
    names = []
    for ext in (".dat", ".bmp", ".png", ".jpg"):
        found = sorted(n for n in os.listdir(src_dir)
                       if n.lower().endswith(ext) and not n.startswith(".")
                       and os.path.isfile(os.path.join(src_dir, n)))
        names.extend(n for n in found if n not in names)
    out = bytearray(MAGIC + struct.pack("<i", len(names)))
    for name in names:
        with open(os.path.join(src_dir, name), "rb") as f:
            out += entry_bytes(name, f.read())
    with open(out_file, "wb") as f:
        f.write(out)


def unpack(in_file, dest_dir):
    with open(in_file, "rb") as f:
        entries = read_entries(f.read())
    os.makedirs(dest_dir, exist_ok=True)
    for name, content in entries:
        if "/" in name or "\\" in name or name in ("", ".", ".."):
            raise ValueError("unsafe name %r" % name)
        with open(os.path.join(dest_dir, name), "wb") as f:
            f.write(content)


def list_entries(in_file):
    with open(in_file, "rb") as f:
        for name, content in read_entries(f.read()):
            print("%s\t%d\t%s" % (name, len(content), hashlib.sha256(content).hexdigest()))


def build(out_file, specs):
    body = bytearray()
    count = 0
    for spec in specs:
        if spec.startswith("raw:"):
            body += bytes.fromhex(spec[4:])
            continue
        name, hexdata = spec.split("=", 1)
        declared = None
        if "@" in name:
            name, declared = name.rsplit("@", 1)
            declared = int(declared)
        body += entry_bytes(name, bytes.fromhex(hexdata), declared)
        count += 1
    with open(out_file, "wb") as f:
        f.write(MAGIC + struct.pack("<i", count) + body)


def main(argv):
    if len(argv) >= 4 and argv[1] == "pack":
        pack(argv[2], argv[3])
    elif len(argv) >= 4 and argv[1] == "unpack":
        unpack(argv[2], argv[3])
    elif len(argv) >= 3 and argv[1] == "list":
        list_entries(argv[2])
    elif len(argv) >= 3 and argv[1] == "build":
        build(argv[2], argv[3:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
