#!/usr/bin/env python3
"""Writes the five built-in button glyphs of the combo edits as 32-bit PNG files (48 x 16).

Each image holds three 16 x 16 frames side by side: normal, hot and pressed.
  SF  a blank document page; the hot and pressed frames add a magnifying glass
  SR  an open yellow folder; the hot and pressed frames add a green arrow pointing right
  SD  a calendar leaf with a yellow header and the digit 7; orange header when hot or pressed
  SE  a white square face with three dots along its bottom; slightly shaded when hot or pressed
  SC  a pocket calculator; the pressed frame darker
"""
import os
import struct
import zlib

W, H = 16, 16


def png(width, height, rgba_rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class Frame:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * W for _ in range(H)]

    def set(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c + (255,) if len(c) == 3 else c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)


def shade(c, f):
    return tuple(max(0, min(255, int(v * f))) for v in c)


OUTLINE = (64, 64, 64)
WHITE = (255, 255, 255)


def page(f):
    f.rect(3, 1, 12, 14, WHITE)
    f.frame(3, 1, 12, 14, OUTLINE)
    # the folded corner
    f.rect(10, 1, 12, 3, (0, 0, 0, 0))
    for i in range(3):
        f.set(10 + i, 1 + i, OUTLINE)
    f.rect(10, 3, 12, 3, OUTLINE)
    f.rect(10, 1, 10, 3, OUTLINE)


def glass(f):
    for (x, y) in ((8, 7), (9, 7), (10, 7), (7, 8), (11, 8), (7, 9), (11, 9), (7, 10), (11, 10),
                   (8, 11), (9, 11), (10, 11)):
        f.set(x, y, (30, 60, 150))
    f.rect(8, 8, 10, 10, (190, 220, 255))
    for i in range(3):
        f.set(12 + i, 12 + i, (90, 60, 30))
        f.set(11 + i, 12 + i, (90, 60, 30))


def folder(f):
    yellow, dark = (250, 210, 70), (180, 140, 30)
    f.rect(1, 3, 6, 4, dark)
    f.rect(1, 5, 13, 13, yellow)
    f.frame(1, 5, 13, 13, dark)
    f.rect(3, 8, 14, 13, (255, 230, 120))
    f.frame(3, 8, 14, 13, dark)


def arrow(f):
    green = (40, 160, 40)
    f.rect(8, 9, 12, 10, green)
    for i in range(4):
        f.rect(12 + i - 3, 6 + i, 12 + i - 3, 13 - i, green)


def calendar(f, header):
    f.rect(1, 2, 14, 14, WHITE)
    f.rect(1, 2, 14, 5, header)
    f.frame(1, 2, 14, 14, OUTLINE)
    # the digit 7
    f.rect(6, 7, 10, 7, (20, 20, 20))
    for i in range(6):
        f.set(10 - i // 2, 8 + i, (20, 20, 20))


def face(f, fill):
    f.rect(1, 1, 14, 14, fill)
    f.frame(1, 1, 14, 14, (120, 120, 120))
    for x in (4, 7, 10):
        f.rect(x, 11, x + 1, 12, (0, 0, 0))


def calculator(f, body):
    f.rect(3, 1, 12, 14, body)
    f.frame(3, 1, 12, 14, OUTLINE)
    f.rect(5, 3, 10, 5, (200, 230, 200))
    for y in (7, 9, 11):
        for x in (5, 8, 11):
            f.rect(x - 0, y, x, y, WHITE)
            f.set(x - 1 if x > 5 else x, y, WHITE)


def sheet(frames):
    rows = []
    for y in range(H):
        row = []
        for fr in frames:
            for x in range(W):
                row += list(fr.px[y][x])
        rows.append(row)
    return png(W * len(frames), H, rows)


def make(draw_normal, draw_hot, draw_pressed):
    frames = []
    for draw in (draw_normal, draw_hot, draw_pressed):
        fr = Frame()
        draw(fr)
        frames.append(fr)
    return sheet(frames)


GLYPHS = {
    "SF": make(page, lambda f: (page(f), glass(f)), lambda f: (page(f), glass(f))),
    "SR": make(folder, lambda f: (folder(f), arrow(f)), lambda f: (folder(f), arrow(f))),
    "SD": make(lambda f: calendar(f, (250, 210, 60)), lambda f: calendar(f, (250, 150, 40)),
               lambda f: calendar(f, (240, 130, 30))),
    "SE": make(lambda f: face(f, WHITE), lambda f: face(f, (235, 235, 235)),
               lambda f: face(f, (220, 220, 220))),
    "SC": make(lambda f: calculator(f, (110, 110, 130)), lambda f: calculator(f, (110, 110, 130)),
               lambda f: calculator(f, shade((110, 110, 130), 0.6))),
}


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, data in GLYPHS.items():
        with open(os.path.join(here, "rcdata", name + ".png"), "wb") as out:
            out.write(data)
