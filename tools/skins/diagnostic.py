"""The diagnostic skin: every section, state and image piece painted in its own solid colour.

Colour code of a pixel (r, g, b), see resources/skins/README.md:
  r = section number (SECTIONS below, GLOBALINFO = 1)
  g = state * 16 + piece
  b = key number (KEYS below); 128 is added on the first row or column of a tiled piece
"""
import numpy as np

from skinlib import Skin, KEY, tcolor, border_value, glyph_value, texture_value, own_value

# Pieces (low four bits of green).
P_BACK, P_TL, P_T, P_TR, P_L, P_C, P_R, P_BL, P_B, P_BR, P_WHOLE = range(11)
P_GLOW = 1          # with key 0: the glow colour
P_FONT = 11         # with key 0: the font colour; 12 .. 15 the contours left, top, right, bottom
ORIGIN = 128        # added to blue on the first row/column of a tiled piece

KEYS = {
    "COLOR": 0, "BORDERSMASK": 1, "PATTERN": 2, "HOTPATTERN": 3, "GLYPHMASK": 4,
    "IMGTOPLEFT": 5, "IMGTOPRIGHT": 6, "IMGBTMLEFT": 7, "IMGBTMRIGHT": 8, "GLOW0": 9,
    "TITLEBAR": 10, "STATUSPANELMASK": 11, "SLIDERMASK": 12, "SLIDERVMASK": 13,
    "SLIDERCHANNEL": 14, "TICKHORZ": 15, "TICKVERT": 16, "LRGN": 17,
    "EXBORDER": 20, "GRIPIMAGE": 21,
    "BOXCHECKED": 22, "BOXUNCHECKED": 23, "BOXGRAYED": 24,
    "RADIOCHECKED": 25, "RADIOUNCHECKED": 26, "RADIOGRAYED": 27,
    "SMALLCHECKED": 28, "SMALLUNCHECKED": 29, "SMALLGRAYED": 30, "CHECK": 31,
    "BICONCLOSE": 32, "BICONMAX": 33, "BICONMIN": 34, "BICONNORM": 35, "BICONHELP": 36,
    "BICLOSEALONE": 37, "SICONCLOSE": 38, "SICONMAX": 39, "SICONMIN": 40, "SICONNORM": 41,
    "SICONHELP": 42, "BICONCLOSEGLOW0": 43, "BICONMAXGLOW0": 44, "BICONMINGLOW0": 45,
}

# Nine-piece geometry of every border mask: one state frame is FW x FH with borders WL, WT, WR, WB.
FW, FH = 24, 24
WL, WT, WR, WB = 4, 5, 6, 7
GLYPH = 12     # glyph frames are 12 x 12
TILE = 8       # texture tiles are 8 x 8
CORNER = 6     # corner images are 6 x 6

# Sections in file order: name, parent, states, border (mask type, draw mode) or None, options.
#   g: GLYPHMASK, p: PATTERN and HOTPATTERN with image percent 100, c: corner images,
#   w: GLOW0 with glow values, f: font contours, x: extra images of the section
SECTIONS = [
    ("GLOBALINFO", None, 1, None, ""),
    ("FORM", None, 2, (1, 4), "pc"),
    ("FORMTITLE", None, 2, (1, 4), "f"),
    ("CAPTION", None, 2, (0, 4), "f"),
    ("TITLEBUTTON", None, 3, (1, 4), ""),
    ("MDIAREA", None, 1, None, ""),
    ("DIALOG", "FORM", 2, (1, 4), ""),
    ("MAINMENU", None, 1, (0, 4), ""),
    ("MENUITEM", None, 2, (1, 4), ""),
    ("MENULINE", None, 2, (1, 6), ""),
    ("ICOLINE", None, 1, None, ""),
    ("EXTRALINE", None, 1, (0, 4), ""),
    ("SELECTION", None, 2, (1, 4), ""),
    ("DIVIDER", None, 1, (0, 4), ""),
    ("DIVIDERV", None, 1, (0, 4), ""),
    ("BUTTON", None, 4, (1, 4), "gcw"),
    ("SPEEDBUTTON", "BUTTON", 4, (1, 6), "w"),
    ("SPEEDBUTTON_SMALL", "SPEEDBUTTON", 4, (1, 6), ""),
    ("TOOLBUTTON", "SPEEDBUTTON", 4, (1, 6), ""),
    ("WEBBUTTON", None, 2, None, "f"),
    ("CHECKBOX", None, 2, (1, 6), ""),
    ("RADIOBUTTON", "CHECKBOX", 2, (1, 6), ""),
    ("EDIT", None, 2, (0, 0), ""),
    ("COMBOBOX", "EDIT", 2, (0, 0), "g"),
    ("COMBOBTN", None, 3, (1, 4), "p"),
    ("UPDOWNBTN", None, 3, (1, 4), "g"),
    ("PANEL", None, 1, (1, 4), "pc"),
    ("PANEL_LOW", None, 1, (0, 0), ""),
    ("TOOLBAR", None, 1, (1, 4), "p"),
    ("BAR", None, 1, (1, 4), ""),
    ("BARTITLE", None, 2, (1, 4), ""),
    ("DRAGBAR", None, 1, (1, 4), ""),
    ("STATUSBAR", None, 1, (0, 4), "x"),
    ("GROUPBOX", None, 1, (0, 0), "c"),
    ("SPLITTER", None, 2, (0, 5), ""),
    ("GAUGE", None, 1, (0, 4), ""),
    ("PROGRESSH", None, 1, (0, 5), "x"),
    ("PROGRESSV", None, 1, (0, 5), "x"),
    ("TRACKBAR", None, 2, None, "x"),
    ("PAGECONTROL", None, 1, (1, 4), ""),
    ("PAGECONTROLLEFT", "PAGECONTROL", 1, (1, 4), ""),
    ("PAGECONTROLRIGHT", "PAGECONTROL", 1, (1, 4), ""),
    ("PAGECONTROLBOTTOM", "PAGECONTROL", 1, (1, 4), ""),
    ("TABSHEET", None, 1, None, ""),
    ("TABTOP", None, 4, (1, 4), ""),
    ("TABBOTTOM", None, 4, (1, 4), ""),
    ("TABLEFT", None, 4, (1, 4), ""),
    ("TABRIGHT", None, 4, (1, 4), ""),
    ("COLHEADER", None, 3, (1, 4), ""),
    ("SCROLLBAR1H", None, 2, (0, 5), "p"),
    ("SCROLLBAR1V", None, 2, (0, 5), "p"),
    ("SCROLLBAR2H", None, 2, (0, 5), "p"),
    ("SCROLLBAR2V", None, 2, (0, 5), "p"),
    ("SCROLLBTNTOP", None, 3, (1, 4), "gp"),
    ("SCROLLBTNBOTTOM", None, 3, (1, 4), "gp"),
    ("SCROLLBTNLEFT", None, 3, (1, 4), "gp"),
    ("SCROLLBTNRIGHT", None, 3, (1, 4), "gp"),
    ("SCROLLSLIDERH", None, 3, (1, 4), "gp"),
    ("SCROLLSLIDERV", None, 3, (1, 4), "gp"),
]
SECTION_NUMBERS = {name: i + 1 for i, (name, *_rest) in enumerate(SECTIONS)}

# Images of GLOBALINFO: key, frame width, height, frames, own-file kind.
GLOBAL_IMAGES = [
    ("BOXCHECKED", 16, 16, 4, 2), ("BOXUNCHECKED", 16, 16, 4, 2), ("BOXGRAYED", 16, 16, 4, 2),
    ("RADIOCHECKED", 16, 16, 4, 4), ("RADIOUNCHECKED", 16, 16, 4, 4), ("RADIOGRAYED", 16, 16, 4, 4),
    ("SMALLCHECKED", 12, 12, 4, 2), ("SMALLUNCHECKED", 12, 12, 4, 2), ("SMALLGRAYED", 12, 12, 4, 2),
    ("CHECK", 12, 12, 2, 2), ("GRIPIMAGE", 12, 12, 1, 2),
    ("BICONCLOSE", 20, 18, 3, 2), ("BICONMAX", 20, 18, 3, 2), ("BICONMIN", 20, 18, 3, 2),
    ("BICONNORM", 20, 18, 3, 2), ("BICONHELP", 20, 18, 3, 2), ("BICLOSEALONE", 20, 18, 3, 2),
    ("SICONCLOSE", 16, 14, 3, 2), ("SICONMAX", 16, 14, 3, 2), ("SICONMIN", 16, 14, 3, 2),
    ("SICONNORM", 16, 14, 3, 2), ("SICONHELP", 16, 14, 3, 2),
]


def code(section, state, piece, key, origin=False):
    """The (r, g, b) of a section number (or name), state, piece and key number (or name)."""
    if isinstance(section, str):
        section = SECTION_NUMBERS[section]
    if isinstance(key, str):
        key = KEYS[key]
    assert 1 <= section <= 254 and 0 <= state <= 15 and 0 <= piece <= 15 and 0 <= key < 128
    return (section, state * 16 + piece, key + (ORIGIN if origin else 0))


def nine_piece_frame(sec, state, key, w, h, wl, wt, wr, wb):
    """One state frame: nine pieces, the first row/column of every tiled piece marked, the outer
    pixel of each corner transparent."""
    img = np.zeros((h, w, 4), dtype=np.uint8)
    for y in range(h):
        row = 0 if y < wt else (2 if y >= h - wb else 1)
        for x in range(w):
            colp = 0 if x < wl else (2 if x >= w - wr else 1)
            piece = [[P_TL, P_T, P_TR], [P_L, P_C, P_R], [P_BL, P_B, P_BR]][row][colp]
            origin = ((piece in (P_T, P_B) and x == wl) or (piece in (P_L, P_R) and y == wt)
                      or (piece == P_C and (x == wl or y == wt)))
            img[y, x, :3] = code(sec, state, piece, key, origin)
            img[y, x, 3] = 255
    for (x, y) in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        img[y, x] = (*KEY, 0)
    return img


def whole_frame(sec, state, key, w, h, transparent_corner=True):
    """A glyph or texture frame: one colour, the top-left pixel marked, the bottom-right pixel
    transparent."""
    img = np.zeros((h, w, 4), dtype=np.uint8)
    img[:, :, :3] = code(sec, state, P_WHOLE, key)
    img[:, :, 3] = 255
    img[0, 0, :3] = code(sec, state, P_WHOLE, key, True)
    if transparent_corner:
        img[h - 1, w - 1] = (*KEY, 0)
    return img


def with_mask_row(frames):
    """Image row (frames side by side) above a mask row: black where the image is opaque, white
    under transparent pixels."""
    row = np.concatenate(frames, axis=1)
    mask = np.zeros_like(row)
    transparent = row[:, :, 3] == 0
    mask[:, :, :3] = np.where(transparent[:, :, None], 255, 0)
    mask[:, :, 3] = 255
    return np.concatenate([row, mask], axis=0)


def single_row(frames):
    return np.concatenate(frames, axis=1)


def build():
    skin = Skin("Diagnostic")
    skin.master_bits = 32
    g = "GLOBALINFO"
    for k, v in [("VERSION", "7.50"), ("AUTHOR", "Qorvel"),
                 ("DESCRIPTION", "Diagnostic skin: every section, state and piece in its own colour"),
                 ("MASTERBITMAP", "MASTER.BMP"), ("BORDERWIDTH", 4), ("TITLEHEIGHT", 24), ("MAXHEIGHT", 0),
                 ("FORMOFFSET", 4), ("ALIGNOFFSET", 0), ("CENTEROFFSET", 0), ("BORDERMODE", 0),
                 ("SHADOW1COLOR", 0), ("SHADOW1OFFSET", 2), ("SHADOW1BLUR", 3), ("SHADOW1TRANSPARENCY", 40),
                 ("BISPACE", 1), ("BIVALIGN", 0), ("BIRIGHT", 2), ("BILEFT", 2), ("BITOP", 2),
                 ("BORDERCOLOR", tcolor(code(g, 0, 2, 0))), ("BIKEEPHUE", 0),
                 ("BICONCLOSEGLOW", 6), ("BICONCLOSEGLOWMARGIN", 4), ("BICONMAXGLOW", 5),
                 ("BICONMAXGLOWMARGIN", 3), ("BICONMINGLOW", 5), ("BICONMINGLOWMARGIN", 3)]:
        skin.set(g, k, v)

    for name, parent, states, border, opts in SECTIONS:
        sec = SECTION_NUMBERS[name]
        if parent:
            skin.set(name, "PARENTCLASS", parent)
        skin.set(name, "STATES", states)
        skin.set(name, "COLOR", tcolor(code(sec, 0, P_BACK, 0)))
        skin.set(name, "FONTCOLOR", tcolor(code(sec, 0, P_FONT, 0)))
        contour = "f" in opts
        for i, k in enumerate(("TCLEFT", "TCTOP", "TCRIGHT", "TCBOTTOM")):
            skin.set(name, k, tcolor(code(sec, 0, 12 + i, 0)) if contour else -1)
        skin.set(name, "TRANSPARENCY", 0)
        skin.set(name, "GRADIENTPERCENT", 0)
        skin.set(name, "IMAGEPERCENT", 100 if "p" in opts else 0)
        skin.set(name, "GCOL", tcolor(code(sec, 0, P_GLOW, 0)))
        skin.set(name, "GSIZE", 0)
        if states > 1:
            skin.set(name, "HOTCOLOR", tcolor(code(sec, 1, P_BACK, 0)))
            skin.set(name, "HOTFONTCOLOR", tcolor(code(sec, 1, P_FONT, 0)))
            for i, k in enumerate(("HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM")):
                skin.set(name, k, tcolor(code(sec, 1, 12 + i, 0)) if contour else -1)
            skin.set(name, "HOTTRANSPARENCY", 0)
            skin.set(name, "HOTGRADIENTPERCENT", 0)
            skin.set(name, "HOTIMAGEPERCENT", 100 if "p" in opts else 0)
            skin.set(name, "HGCOL", tcolor(code(sec, 1, P_GLOW, 0)))
            skin.set(name, "HGSIZE", 3 if "w" in opts else 0)
        if "w" in opts:
            skin.set(name, "GLOW", 8)
            skin.set(name, "GLOWMARGIN", 2)
            frame = nine_piece_frame(sec, 0, "GLOW0", 30, 30, 10, 10, 10, 10)
            fname = "%s_GLOW0.PNG" % name
            skin.add_file(fname, "png", frame)
            skin.set(name, "GLOW0", own_value(fname, 1, 0, 3, (10, 10, 10, 10), 0))
        if border is not None:
            masktype, drawmode = border
            frames = [nine_piece_frame(sec, s, "BORDERSMASK", FW, FH, WL, WT, WR, WB) for s in range(states)]
            img = with_mask_row(frames) if masktype == 1 else single_row(frames)
            rect = skin.atlas.place(img)
            skin.set(name, "BORDERSMASK", border_value(rect, (WL, WT, WR, WB), states, masktype, drawmode))
        if "g" in opts:
            frames = [whole_frame(sec, s, "GLYPHMASK", GLYPH, GLYPH) for s in range(states)]
            rect = skin.atlas.place(with_mask_row(frames))
            skin.set(name, "GLYPHMASK", glyph_value(rect, states, 1))
        if "p" in opts:
            for key, st in (("PATTERN", 0), ("HOTPATTERN", 1)):
                rect = skin.atlas.place(whole_frame(sec, st, key, TILE, TILE, False))
                skin.set(name, key, texture_value(rect, 0, 0))
        if "c" in opts:
            for key, (ox, oy) in (("IMGTOPLEFT", (0, 0)), ("IMGTOPRIGHT", (CORNER - 1, 0)),
                                  ("IMGBTMLEFT", (0, CORNER - 1)), ("IMGBTMRIGHT", (CORNER - 1, CORNER - 1))):
                frames = []
                for s in range(states):
                    f = whole_frame(sec, s, key, CORNER, CORNER, False)
                    f[oy, ox] = (*KEY, 0)
                    frames.append(f)
                fname = "%s_%s.PNG" % (name, key)
                skin.add_file(fname, "png", single_row(frames))
                skin.set(name, key, own_value(fname, states, 0, 2))
        if name == "FORM":
            frames = [nine_piece_frame(sec, s, "TITLEBAR", FW, FH, WL, WT, WR, WB) for s in range(states)]
            rect = skin.atlas.place(with_mask_row(frames))
            skin.set(name, "TITLEBAR", border_value(rect, (WL, WT, WR, WB), states, 1, 4))
        if "x" in opts:
            extra = {"STATUSBAR": [("STATUSPANELMASK", "b")],
                     "PROGRESSH": [("LRGN", "b")], "PROGRESSV": [("LRGN", "b")],
                     "TRACKBAR": [("SLIDERMASK", "g"), ("SLIDERVMASK", "g"), ("SLIDERCHANNEL", "b"),
                                  ("TICKHORZ", "g"), ("TICKVERT", "g")]}[name]
            for key, form in extra:
                if form == "b":
                    frames = [nine_piece_frame(sec, 0, key, FW, FH, WL, WT, WR, WB)]
                    rect = skin.atlas.place(with_mask_row(frames))
                    skin.set(name, key, border_value(rect, (WL, WT, WR, WB), 1, 1, 4))
                else:
                    frames = [whole_frame(sec, s, key, GLYPH, GLYPH) for s in range(states)]
                    rect = skin.atlas.place(with_mask_row(frames))
                    skin.set(name, key, glyph_value(rect, states, 1))

    # Images of the whole skin, own files.
    for key, w, h, n, kind in GLOBAL_IMAGES:
        frames = [whole_frame(g, s, key, w, h) for s in range(n)]
        fname = key + ".PNG"
        skin.add_file(fname, "png", single_row(frames))
        skin.set(g, key, own_value(fname, n, 0, kind))
    for key in ("BICONCLOSEGLOW0", "BICONMAXGLOW0", "BICONMINGLOW0"):
        frame = nine_piece_frame(1, 0, key, 30, 28, 8, 8, 8, 8)
        fname = key + ".PNG"
        skin.add_file(fname, "png", frame)
        skin.set(g, key, own_value(fname, 1, 0, 3, (8, 8, 8, 8), 0))
    # Form shadow: two frames (inactive, active), 40 x 40, borders 12, 10, 12, 14.
    frames = [nine_piece_frame(1, s, "EXBORDER", 40, 40, 12, 10, 12, 14) for s in range(2)]
    skin.add_file("EXBORDER.PNG", "png", single_row(frames))
    skin.set(g, "EXBORDER", own_value("EXBORDER.PNG", 2, 0, 0, (12, 10, 12, 14), 0))
    skin.set(g, "COLOR", tcolor(code(g, 0, P_BACK, 0)))
    skin.set(g, "FONTCOLOR", tcolor(code(g, 0, P_FONT, 0)))
    return skin
