#!/usr/bin/env python3
"""Draws the picture of the emulator's picture frame and writes the frame's form description.

The picture is a neutral drawing (a pale sky, a row of storage tanks on the ground, a pipe rack),
drawn at 2560 x 1440 and stored at the size the frame shows it, 1009 x 459 (the frame panel's
size), so that start-up decodes no more pixels than it shows; ImageMagick scales it and compresses
it as JPEG. It is stored in resources/app/forms/TFramePict.form as
the picture data of Image1 under the graphic class name "TJPEGImage".

Usage: tools/app/make_picture.py [--jpeg OUT.jpg]   (run from anywhere; needs `convert`)
"""
import argparse
import os
import subprocess
import sys
import tempfile

W, H = 2560, 1440
SHOWN_W, SHOWN_H = 1009, 459
QUALITY = 70
HERE = os.path.dirname(os.path.abspath(__file__))
FORM = os.path.join(HERE, "..", "..", "resources", "app", "forms", "TFramePict.form")


def lerp(a, b, t):
    return int(round(a + (b - a) * t))


def mix(c1, c2, t):
    return tuple(lerp(x, y, t) for x, y in zip(c1, c2))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rows = [bytearray(w * 3) for _ in range(h)]

    def hspan(self, y, x0, x1, color):
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(0, x0), min(self.w, x1)
        if x1 <= x0:
            return
        self.rows[y][x0 * 3:x1 * 3] = bytes(color) * (x1 - x0)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(max(0, y0), min(self.h, y1)):
            self.hspan(y, x0, x1, color)

    def ellipse(self, cx, cy, rx, ry, color):
        for y in range(cy - ry, cy + ry + 1):
            d = 1.0 - ((y - cy) / ry) ** 2
            if d < 0:
                continue
            half = int(rx * d ** 0.5)
            self.hspan(y, cx - half, cx + half + 1, color)

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.w, self.h) + b"".join(bytes(r) for r in self.rows)


def tank(c, cx, base, radius, height, body, shade, outline):
    top = base - height
    ry = radius // 5
    # Outline first, then the body one pixel-band inside it.
    c.rect(cx - radius - 4, top, cx + radius + 4, base, outline)
    c.ellipse(cx, base, radius + 4, ry + 4, outline)
    c.ellipse(cx, top, radius + 4, ry + 4, outline)
    for x in range(cx - radius, cx + radius, 8):
        t = (x - (cx - radius)) / (2 * radius)
        col = mix(shade, body, 1 - abs(t - 0.35) * 1.5 if abs(t - 0.35) < 0.66 else 0)
        c.rect(x, top, min(x + 8, cx + radius), base, col)
    c.ellipse(cx, base, radius, ry, shade)
    c.ellipse(cx, top, radius, ry, mix(body, (255, 255, 255), 0.4))
    # Stair band and level gauge.
    c.rect(cx + radius // 2, top + 10, cx + radius // 2 + 10, base - 10, outline)
    for y in range(top + 40, base - 20, 60):
        c.rect(cx + radius // 2 - 20, y, cx + radius // 2 + 30, y + 6, outline)


def draw():
    c = Canvas(W, H)
    sky_top, sky_low = (176, 196, 214), (236, 240, 244)
    horizon = 1000
    for y in range(horizon):
        c.hspan(y, 0, W, mix(sky_top, sky_low, y / horizon))
    ground_near, ground_far = (150, 152, 146), (196, 198, 190)
    for y in range(horizon, H):
        c.hspan(y, 0, W, mix(ground_far, ground_near, (y - horizon) / (H - horizon)))
    # Pipe rack behind the tanks.
    rack = (120, 126, 134)
    c.rect(0, 820, W, 832, rack)
    c.rect(0, 860, W, 872, rack)
    for x in range(40, W, 220):
        c.rect(x, 820, x + 14, horizon + 20, rack)
    # Tanks.
    body, shade, outline = (222, 226, 230), (168, 174, 182), (92, 98, 108)
    for cx, radius, height in ((420, 260, 420), (1080, 300, 500), (1760, 260, 420), (2300, 180, 300)):
        tank(c, cx, 1160, radius, height, body, shade, outline)
    # Foreground pipe.
    c.rect(0, 1290, W, 1318, (110, 116, 124))
    c.rect(0, 1294, W, 1300, (160, 166, 172))
    return c


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--jpeg", help="also keep the JPEG file here")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "picture.ppm")
        jpg = os.path.join(tmp, "picture.jpg")
        with open(ppm, "wb") as f:
            f.write(draw().ppm())
        subprocess.run(["convert", ppm, "-resize", "%dx%d!" % (SHOWN_W, SHOWN_H), "-strip", "-sampling-factor",
                        "4:2:0", "-quality", str(QUALITY), jpg], check=True)
        data = open(jpg, "rb").read()
        if args.jpeg:
            open(args.jpeg, "wb").write(data)
    name = b"TJPEGImage"
    blob = bytes([len(name)]) + name + len(data).to_bytes(4, "little") + data
    hexed = blob.hex().upper()
    lines = ["      " + hexed[i:i + 64] for i in range(0, len(hexed), 64)]
    text = "\n".join([
        "object FramePict: TFramePict",
        "  Left = 0",
        "  Top = 0",
        "  Width = 1009",
        "  Height = 459",
        "  object Image1: TImage",
        "    Left = 0",
        "    Top = 0",
        "    Width = 1009",
        "    Height = 459",
        "    Align = alClient",
        "    Stretch = True",
        "    Transparent = True",
        "    Picture.Data = {",
        *lines,
        "    }",
        "  end",
        "end",
        "",
    ])
    with open(FORM, "w", encoding="utf-8") as f:
        f.write(text)
    print("JPEG %d bytes, form %s" % (len(data), os.path.normpath(FORM)), file=sys.stderr)


if __name__ == "__main__":
    main()
