#!/usr/bin/env python3
"""Independent reading of a skin description, checked against the JSON of `skintool info`.

Usage: skin_info_check.py SKIN JSONFILE
SKIN is a skin folder or a packed ".tsz" file. The description is read here with Python's own
text handling, written from the description rules alone: case-sensitive sections and keys,
integers in decimal or hexadecimal, keys written as -1 or "?" inherited through PARENTCLASS, and
the fixed-column image forms cut into the master bitmap. Prints the differences and exits 1 when
there are any.
"""
import json
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tsz_tool  # noqa: E402

INT_RE = re.compile(r"^ *([+-]?)(\$|0x|0X|x|X)?([0-9A-Fa-f]+)$")


def to_int(text):
    """The integer syntax of the description; None when the text is not an integer."""
    m = INT_RE.match(text)
    if not m:
        return None
    sign, hexa, digits = m.groups()
    if not hexa and not digits.isdigit():
        return None
    v = int(digits, 16 if hexa else 10)
    if hexa:
        v &= 0xFFFFFFFF
        if v >= 0x80000000:
            v -= 0x100000000
    return -v if sign == "-" else v


def parse_ini(text):
    sections = {}
    order = []
    current = None
    for raw in text.splitlines():
        line = raw.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1].strip()
            if current not in sections:
                sections[current] = {}
                order.append(current)
            continue
        if current is not None and "=" in line:
            k, v = line.split("=", 1)
            sections[current].setdefault(k.strip(), v.strip())
    return sections, order


def load_skin(path):
    if os.path.isdir(path):
        with open(os.path.join(path, "Options.dat"), "rb") as f:
            desc = f.read()
        files = {}
        for name in os.listdir(path):
            with open(os.path.join(path, name), "rb") as f:
                files[name.upper()] = f.read()
    else:
        with open(path, "rb") as f:
            entries = tsz_tool.read_entries(f.read())
        desc = next(c for n, c in entries if n.upper() == "OPTIONS.DAT")
        files = {n.upper(): c for n, c in entries}
    try:
        text = desc.decode("utf-8")
    except UnicodeDecodeError:
        text = desc.decode("cp1251")
    return parse_ini(text), files


def bmp_size(data):
    width, height = struct.unpack_from("<ii", data, 18)
    return width, abs(height)


class Reader:
    def __init__(self, sections):
        self.s = sections
        self.steps = len(sections)

    def parent(self, sec):
        return self.s.get(sec, {}).get("PARENTCLASS", "?")

    def raw_int(self, sec, key, steps):
        v = to_int(self.s.get(sec, {}).get(key, ""))
        if v is None:
            v = -1
        if v != -1:
            return v
        p = self.parent(sec)
        if steps > 0 and p not in ("", "?", sec):
            return self.raw_int(p, key, steps - 1)
        return -1

    def int(self, sec, key, default):
        v = self.raw_int(sec, key, self.steps)
        return default if v == -1 else v

    def text(self, sec, key, default):
        steps = self.steps
        while True:
            v = self.s.get(sec, {}).get(key, "?")
            if v != "?":
                return v
            p = self.parent(sec)
            if steps <= 0 or p in ("", "?", sec):
                return default
            sec, steps = p, steps - 1


def expected_section(rd, name):
    e = {
        "SectionName": name,
        "ParentClass": rd.s[name].get("PARENTCLASS", ""),
        "Color": rd.int(name, "COLOR", 0xFFFFFF),
        "Glow": rd.int(name, "GLOW", 0),
        "GlowMargin": rd.int(name, "GLOWMARGIN", 0),
        "Transparency": rd.int(name, "TRANSPARENCY", 0),
        "ImagePercent": rd.int(name, "IMAGEPERCENT", 0),
        "FadingIterations": rd.int(name, "FADINGITERATIONS", 5),
        "States": rd.int(name, "STATES", 4),
        "ShowFocus": rd.text(name, "SHOWFOCUS", "0").upper() in ("1", "TRUE"),
        "GradientData": rd.text(name, "GRADIENTDATA", " "),
        "FontColor": {"Color": rd.int(name, "FONTCOLOR", 0), "Left": rd.int(name, "TCLEFT", -1),
                      "Top": rd.int(name, "TCTOP", -1), "Right": rd.int(name, "TCRIGHT", -1),
                      "Bottom": rd.int(name, "TCBOTTOM", -1)},
    }
    gp = rd.int(name, "GRADIENTPERCENT", 0)
    e["GradientPercent"] = 0 if len(e["GradientData"]) < 2 else gp
    if e["States"] >= 2:
        e["HotColor"] = rd.int(name, "HOTCOLOR", 0xFFFFFF)
        e["HotFontColor"] = {"Color": rd.int(name, "HOTFONTCOLOR", 0), "Left": rd.int(name, "HOTTCLEFT", -1),
                             "Top": rd.int(name, "HOTTCTOP", -1), "Right": rd.int(name, "HOTTCRIGHT", -1),
                             "Bottom": rd.int(name, "HOTTCBOTTOM", -1)}
    return e


def expected_master_image(value, master):
    """The rectangle, frames and rows of a fixed-column value ('^', '@' or '~')."""
    def col(a, b):
        return to_int(value[a - 1:b])
    w, h = master
    r = [col(2, 5), col(7, 10), col(12, 15), col(17, 20)]
    r = [min(max(r[0], 0), w), min(max(r[1], 0), h), min(max(r[2], 0), w), min(max(r[3], 0), h)]
    r[2] = max(r[2], r[0])
    r[3] = max(r[3], r[1])
    e = {"R": {"Left": r[0], "Top": r[1], "Right": r[2], "Bottom": r[3]}}
    if value[0] == "^":
        e.update(ImgType=0, ImageCount=col(42, 42), MaskType=col(44, 44))
    elif value[0] == "@":
        e.update(ImgType=2, ImageCount=col(22, 22), MaskType=col(24, 24))
    else:
        e.update(ImgType=1, ImageCount=1, MaskType=col(25, 25) if len(value) > 24 else 0)
    return e


def compare(path, want, got, problems):
    if isinstance(want, dict):
        for k, v in want.items():
            compare(path + "." + k, v, got.get(k) if isinstance(got, dict) else None, problems)
    elif want != got:
        problems.append("%s: expected %r, skintool printed %r" % (path, want, got))


def main():
    skin, json_file = sys.argv[1], sys.argv[2]
    (sections, order), files = load_skin(skin)
    with open(json_file, encoding="utf-8") as f:
        info = json.load(f)
    problems = []
    g = sections.get("GLOBALINFO", {})
    version = float(g.get("VERSION", "0"))
    compare("global", {"Version": version, "Author": g.get("AUTHOR", ""), "SkinActive": True,
                       "TitleHeight": to_int(g.get("TITLEHEIGHT", "30"))}, info["global"], problems)
    names = [s["SectionName"] for s in info["sections"]]
    if names[:len(order)] != order:
        problems.append("section order differs")
    rd = Reader(sections)
    for i, name in enumerate(order):
        compare("sections[%s]" % name, expected_section(rd, name), info["sections"][i], problems)
    master_name = g.get("MASTERBITMAP", "")
    master = bmp_size(files[master_name.upper()]) if master_name.upper() in files else (0, 0)
    if master_name:
        compare("master", {"Width": master[0], "Height": master[1]}, info["master"], problems)
    checked = 0
    for sec in order:
        for key, value in sections[sec].items():
            if not value or value[0] not in "^@~" or (sec == "GLOBALINFO" and key == "MASTERBITMAP"):
                continue
            found = [m for m in info["masks"] if m["SectionName"] == sec and m["KeyName"] == key]
            if not found:
                problems.append("mask %s/%s missing" % (sec, key))
                continue
            compare("masks[%s/%s]" % (sec, key), expected_master_image(value, master), found[0], problems)
            checked += 1
    c = info["constants"]
    compare("constants", {"IndexGlobalInfo": order.index("GLOBALINFO") if "GLOBALINFO" in order else -1,
                          "IndexTabTop": order.index("TABTOP") if "TABTOP" in order else -1,
                          "ComboBtnIndex": order.index("COMBOBTN") if "COMBOBTN" in order else -1}, c, problems)
    for p in problems[:40]:
        print(p)
    print("%d sections, %d master images checked, %d differences" % (len(order), checked, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
