"""The complete skin "Daylight": a light, calm desktop look with soft gradients, rounded controls
and a blue accent; selections, focus and links in the skin's own accent colours, every text at
least 4.5:1 against what it is written on. Every image kind and every value form of the skin description appears at least once:
master-bitmap borders ("^"), glyphs ("@") and textures ("~"), rectangle lists ("#"), own PNG and
BMP files ("!") of every kind, a plain ".BMP" value, a small JPEG texture and a large JPEG pattern."""
import numpy as np

import art
from skinlib import (Skin, KEY, tcolor, border_value, glyph_value, texture_value, own_value,
                     rect_list_value)

# Palette.
BACK = (238, 241, 245)
PANEL = (244, 246, 249)
WHITE = (255, 255, 255)
TEXT = (30, 37, 48)
MUTED = (94, 102, 114)      # secondary text: still 4.5:1 on the title and the form
LINE = (169, 180, 194)
ACCENT = (53, 132, 228)
ACCENT_LIGHT = (214, 229, 250)
ACCENT_DARK = (26, 95, 180)    # accent text (links) on light backgrounds
LINK_HOT = (21, 75, 143)
CLOSE = (214, 64, 64)

BUTTON_STATES = [  # top, bottom, border
    ((255, 255, 255), (232, 236, 242), LINE),        # normal
    ((240, 247, 255), (214, 229, 250), (120, 160, 220)),  # hot
    ((200, 216, 238), (222, 232, 246), ACCENT_DARK),  # pressed
    ((255, 255, 255), (232, 236, 242), ACCENT),      # focused
]


def hexc(rgb):
    return tcolor(rgb)


def grad_text(stops):
    """GRADIENTDATA: colour 1; colour 2; percent; mode; (unused) per stop."""
    return ";".join("%d;%d;%d;%d;0" % (tcolor(a), tcolor(b), p, m) for a, b, p, m in stops)


def button_frames(w, h, radius, states, palette=BUTTON_STATES):
    return [art.rounded_button(w, h, radius, palette[s][2], palette[s][0], palette[s][1], WHITE)
            for s in range(states)]


def master_masked(skin, frames):
    imgs, masks = zip(*(art.masked_pair(rgb, cov) for rgb, cov in frames))
    return skin.atlas.place(np.concatenate([np.concatenate(imgs, 1), np.concatenate(masks, 1)], 0))


def png_row(frames):
    return np.concatenate([art.rgba_from(rgb, cov) for rgb, cov in frames], 1)


def colours(skin, name, color, font=TEXT, hot=None, hotfont=None, states=None, parent=None):
    if parent:
        skin.set(name, "PARENTCLASS", parent)
    if states is not None:
        skin.set(name, "STATES", states)
    skin.set(name, "COLOR", hexc(color))
    skin.set(name, "FONTCOLOR", hexc(font))
    for k in ("TCLEFT", "TCTOP", "TCRIGHT", "TCBOTTOM"):
        skin.set(name, k, -1)
    if states == 1:
        return
    # The hot colours are read whenever a section has more than one state (four by default): a
    # section without a hot look of its own keeps its normal colours when hot, rather than the
    # loader's white background and black text.
    skin.set(name, "HOTCOLOR", hexc(color if hot is None else hot))
    skin.set(name, "HOTFONTCOLOR", hexc(hotfont or font))
    for k in ("HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM"):
        skin.set(name, k, -1)


def arrow(w, h, direction, colour=TEXT):
    cx, cy = w / 2, h / 2
    s = min(w, h) * 0.22
    pts = {"down": [(cx - s, cy - s / 2, cx, cy + s / 2), (cx, cy + s / 2, cx + s, cy - s / 2)],
           "up": [(cx - s, cy + s / 2, cx, cy - s / 2), (cx, cy - s / 2, cx + s, cy + s / 2)],
           "left": [(cx + s / 2, cy - s, cx - s / 2, cy), (cx - s / 2, cy, cx + s / 2, cy + s)],
           "right": [(cx - s / 2, cy - s, cx + s / 2, cy), (cx + s / 2, cy, cx - s / 2, cy + s)]}[direction]
    cov = art.stroke_mask(w, h, pts, 1.8)
    rgb = np.zeros((h, w, 3)) + np.asarray(colour, dtype=np.float64)
    return rgb, cov


def glyph_states(w, h, make, colours_):
    return [make(w, h, c) for c in colours_]


def check_frames(w, h, kind, states=4):
    """Check box and radio images: normal, hot, pressed, disabled."""
    frames = []
    for s in range(states):
        top, bottom, border = BUTTON_STATES[min(s, 2)]
        if s == 3:
            top, bottom, border = (246, 247, 249), (238, 240, 243), (200, 205, 212)
        if kind.startswith("RADIO"):
            cov = art.disc(w, h, w / 2, h / 2, w / 2 - 0.5)
            inner = art.disc(w, h, w / 2, h / 2, w / 2 - 1.5)
            rgb = art.vgrad(w, h, top, bottom) * inner[:, :, None] + np.asarray(border, float) * (1 - inner[:, :, None])
        else:
            rgb, cov = art.rounded_button(w, h, 2.5, border, top, bottom)
        mark = ACCENT_DARK if s < 3 else MUTED
        if kind.endswith("CHECKED") and not kind.endswith("UNCHECKED"):
            if kind.startswith("RADIO"):
                rgb, cov = art.over(rgb, cov, mark, art.disc(w, h, w / 2, h / 2, w * 0.2))
            else:
                m = art.stroke_mask(w, h, [(w * 0.25, h * 0.52, w * 0.43, h * 0.7), (w * 0.43, h * 0.7, w * 0.76, h * 0.3)], 1.9)
                rgb, cov = art.over(rgb, cov, mark, m)
        elif kind.endswith("GRAYED"):
            if kind.startswith("RADIO"):
                rgb, cov = art.over(rgb, cov, MUTED, art.disc(w, h, w / 2, h / 2, w * 0.2) * 0.7)
            else:
                m = art.rounded_coverage(w, h, 1, w * 0.3)
                rgb, cov = art.over(rgb, cov, MUTED, m * 0.8)
        frames.append((rgb, cov))
    return frames


def title_glyph(w, h, what, state, small=False):
    """A title-bar button: a soft rounded plate (hot and pressed only) and a glyph."""
    plate = [None, (226, 234, 245), (200, 214, 234)][state]
    if what in ("close", "closealone") and state > 0:
        plate = [None, CLOSE, (176, 44, 44)][state]
    rgb = np.zeros((h, w, 3)) + np.asarray(BACK, float)
    cov = np.zeros((h, w))
    if plate is not None:
        pr, pc = art.rounded_button(w, h, 3, plate, plate, plate)
        rgb, cov = pr, pc
    colour = WHITE if (what in ("close", "closealone") and state > 0) else TEXT
    cx, cy, s = w / 2, h / 2, min(w, h) * (0.2 if small else 0.22)
    segs = {
        "close": [(cx - s, cy - s, cx + s, cy + s), (cx - s, cy + s, cx + s, cy - s)],
        "closealone": [(cx - s, cy - s, cx + s, cy + s), (cx - s, cy + s, cx + s, cy - s)],
        "max": [(cx - s, cy - s, cx + s, cy - s), (cx + s, cy - s, cx + s, cy + s),
                (cx + s, cy + s, cx - s, cy + s), (cx - s, cy + s, cx - s, cy - s)],
        "min": [(cx - s, cy + s * 0.6, cx + s, cy + s * 0.6)],
        "norm": [(cx - s, cy - s * 0.4, cx + s * 0.6, cy - s * 0.4), (cx + s * 0.6, cy - s * 0.4, cx + s * 0.6, cy + s),
                 (cx + s * 0.6, cy + s, cx - s, cy + s), (cx - s, cy + s, cx - s, cy - s * 0.4),
                 (cx - s * 0.5, cy - s * 0.4, cx - s * 0.5, cy - s), (cx - s * 0.5, cy - s, cx + s, cy - s),
                 (cx + s, cy - s, cx + s, cy + s * 0.5)],
        "help": [(cx - s * 0.6, cy - s * 0.5, cx - s * 0.2, cy - s), (cx - s * 0.2, cy - s, cx + s * 0.5, cy - s * 0.8),
                 (cx + s * 0.5, cy - s * 0.8, cx + s * 0.4, cy - s * 0.1), (cx + s * 0.4, cy - s * 0.1, cx, cy + s * 0.3),
                 (cx, cy + s * 0.3, cx, cy + s * 0.45), (cx, cy + s * 0.9, cx, cy + s)],
    }[what]
    m = art.stroke_mask(w, h, segs, 1.3 if small else 1.5)
    rgb, cov = art.over(rgb, cov, colour, m)
    return rgb, cov


def glow_frame(w, h, border, colour, strength=0.55):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    d = np.maximum.reduce([border - xs, xs - (w - border), border - ys, ys - (h - border), np.zeros_like(xs)])
    a = strength * np.clip(1 - d / border, 0, 1) ** 2
    rgb = np.zeros((h, w, 3)) + np.asarray(colour, float)
    return art.rgba_from(rgb, a)


def build():
    skin = Skin("Daylight")
    skin.master_bits = 32
    g = "GLOBALINFO"
    for k, v in [("VERSION", "7.50"), ("AUTHOR", "Qorvel"),
                 ("DESCRIPTION", "Daylight: a light skin with soft gradients and a blue accent"),
                 ("MASTERBITMAP", "MASTER.BMP"), ("BORDERWIDTH", 4), ("TITLEHEIGHT", 28), ("MAXHEIGHT", 24),
                 ("FORMOFFSET", 4), ("ALIGNOFFSET", 0), ("CENTEROFFSET", 0), ("BORDERMODE", 0),
                 ("SHADOW1COLOR", hexc((20, 30, 50))), ("SHADOW1OFFSET", 2), ("SHADOW1BLUR", 4),
                 ("SHADOW1TRANSPARENCY", 70), ("BISPACE", 2), ("BIVALIGN", 0), ("BIRIGHT", 4), ("BILEFT", 6),
                 ("BITOP", 4), ("BORDERCOLOR", hexc(LINE)), ("BIKEEPHUE", 2),
                 ("BICONCLOSEGLOW", 8), ("BICONCLOSEGLOWMARGIN", 6), ("BICONMAXGLOW", 6),
                 ("BICONMAXGLOWMARGIN", 4), ("BICONMINGLOW", 6), ("BICONMINGLOWMARGIN", 4),
                 ("COLOR", hexc(BACK)), ("FONTCOLOR", hexc(TEXT)),
                 # Every colour the loader reads, so that none falls to a default that may not
                 # suit the skin's background (a dark skin's text on a white default).
                 ("TCLEFT", -1), ("TCTOP", -1), ("TCRIGHT", -1), ("TCBOTTOM", -1),
                 ("HOTCOLOR", hexc(WHITE)), ("HOTFONTCOLOR", hexc(TEXT)),
                 ("HOTTCLEFT", -1), ("HOTTCTOP", -1), ("HOTTCRIGHT", -1), ("HOTTCBOTTOM", -1),
                 ("GCOL", hexc(ACCENT)), ("HGCOL", hexc(ACCENT))]:
        skin.set(g, k, v)
    # Web labels take their link colours from the global bottom (normal) and top (hot) contours.
    skin.set(g, "TCBOTTOM", hexc(ACCENT_DARK))
    skin.set(g, "TCTOP", hexc(LINK_HOT))

    # ---- Forms ----
    colours(skin, "FORM", BACK, hot=BACK, states=2)
    tex = np.clip(np.asarray(BACK, float) + np.random.default_rng(7).normal(0, 2.2, (64, 64, 1)), 0, 255)
    skin.add_file("FORMTEX.JPG", "jpg", tex)
    skin.set("FORM", "PATTERN", "FORMTEX.JPG")
    skin.set("FORM", "IMAGEPERCENT", 20)
    skin.set("FORM", "HOTIMAGEPERCENT", 0)
    frames = [art.rounded_button(40, 40, 7, c, BACK, BACK) for c in ((190, 198, 210), (150, 165, 188))]
    rect = master_masked(skin, frames)
    skin.set("FORM", "BORDERSMASK", border_value(rect, (8, 8, 8, 8), 2, 1, 0))
    corner = []
    for s in range(2):
        rgb, cov = art.rounded_button(10, 10, 6, LINE if s == 0 else ACCENT, BACK, BACK)
        rgba = art.rgba_from(rgb, cov)
        rgba[5:, :] = rgba[4:5, :]
        rgba[:, 5:] = rgba[:, 4:5]
        corner.append(rgba)
    for key, flip in (("IMGTOPLEFT", (False, False)), ("IMGTOPRIGHT", (False, True)),
                      ("IMGBTMLEFT", (True, False)), ("IMGBTMRIGHT", (True, True))):
        frs = []
        for c in corner:
            f = c[::-1] if flip[0] else c
            f = f[:, ::-1] if flip[1] else f
            frs.append(f)
        fname = "FORM_%s.PNG" % key
        skin.add_file(fname, "png", np.concatenate(frs, 1))
        skin.set("FORM", key, own_value(fname, 2, 0, 2))
    # The strip behind the title buttons is drawn without the caption behind it: every pixel is
    # opaque, the rounded corners laid over the title's own gradient of that state.
    tb = []
    for (c, t, b), (gt, gb) in zip(((LINE, (250, 251, 253), (232, 236, 242)),
                                    ((120, 160, 220), (246, 249, 253), (222, 232, 246))),
                                   (((250, 251, 253), (232, 236, 242)), ((246, 249, 253), (214, 229, 250)))):
        rgb, cov = art.rounded_button(24, 28, 6, c, t, b)
        k = np.clip(cov, 0, 1)[:, :, None]
        tb.append((rgb * k + art.vgrad(24, 28, gt, gb) * (1 - k), np.ones_like(cov)))
    skin.set("FORM", "TITLEBAR", border_value(master_masked(skin, tb), (7, 7, 7, 4), 2, 1, 4))

    colours(skin, "FORMTITLE", (232, 236, 242), font=TEXT, hot=(222, 232, 246), hotfont=TEXT, states=2)
    skin.set("FORMTITLE", "GRADIENTDATA", grad_text([((250, 251, 253), (232, 236, 242), 100, 0)]))
    skin.set("FORMTITLE", "GRADIENTPERCENT", 100)
    skin.set("FORMTITLE", "HOTGRADIENTDATA", grad_text([((246, 249, 253), (214, 229, 250), 100, 0)]))
    skin.set("FORMTITLE", "HOTGRADIENTPERCENT", 100)
    skin.set("FORMTITLE", "TCBOTTOM", hexc(WHITE))
    skin.set("FORMTITLE", "HOTTCBOTTOM", hexc(WHITE))
    colours(skin, "CAPTION", (232, 236, 242), font=MUTED, hot=(222, 232, 246), hotfont=TEXT, states=2)
    skin.set("CAPTION", "GRADIENTDATA", grad_text([((250, 251, 253), (232, 236, 242), 100, 0)]))
    skin.set("CAPTION", "GRADIENTPERCENT", 100)
    # The caption text lies on the title bar's own gradient, not on a block of its own.
    skin.set("CAPTION", "TRANSPARENCY", 100)
    skin.set("CAPTION", "HOTTRANSPARENCY", 100)
    colours(skin, "TITLEBUTTON", BACK, hot=(226, 234, 245), states=3)
    tbf = [art.rounded_button(22, 20, 4, c, c, c) for c in (BACK, (226, 234, 245), (200, 214, 234))]
    skin.set("TITLEBUTTON", "BORDERSMASK", border_value(master_masked(skin, tbf), (5, 5, 5, 5), 3, 1, 6))
    colours(skin, "MDIAREA", (206, 214, 226))
    yy, xx = np.mgrid[0:760, 0:1200].astype(np.float64)
    blob = (np.exp(-((xx - 300) ** 2 + (yy - 200) ** 2) / 2e5) * 14 - np.exp(-((xx - 900) ** 2 + (yy - 600) ** 2) / 3e5) * 10)
    mdi = np.clip(np.stack([206 + blob, 214 + blob, 226 + blob * 0.8], -1), 0, 255)
    skin.add_file("MDIAREA.JPG", "jpg", mdi)
    skin.set("MDIAREA", "PATTERN", "MDIAREA.JPG")
    skin.set("MDIAREA", "IMAGEPERCENT", 100)
    colours(skin, "DIALOG", BACK, hot=BACK, states=2, parent="FORM")
    skin.set("DIALOG", "GRADIENTDATA", grad_text([(BACK, (246, 248, 251), 50, 2), ((246, 248, 251), BACK, 50, 2),
                                                   (BACK, BACK, 0, 2), (BACK, BACK, 0, 2), ((230, 235, 242), BACK, 0, 2)]))
    skin.set("DIALOG", "GRADIENTPERCENT", 100)

    # ---- Menus ----
    # The menu bar lies on the form's own background, not on a block of its own.
    colours(skin, "MAINMENU", BACK)
    colours(skin, "MENUITEM", WHITE, hot=ACCENT_LIGHT, hotfont=TEXT, states=2)
    # A resting item shows the bar or the popup behind it; only the hot item is a block.
    skin.set("MENUITEM", "TRANSPARENCY", 100)
    colours(skin, "MENULINE", BACK, hot=BACK, states=2)
    colours(skin, "ICOLINE", (236, 240, 246))
    # White text needs the darker accent (4.5:1 and more) under it.
    colours(skin, "EXTRALINE", ACCENT_DARK, font=WHITE)
    skin.set("EXTRALINE", "GRADIENTDATA", grad_text([(ACCENT_DARK, LINK_HOT, 100, 0)]))
    skin.set("EXTRALINE", "GRADIENTPERCENT", 100)
    colours(skin, "SELECTION", ACCENT_LIGHT, hot=(196, 217, 246), states=2)
    sel = [art.rounded_button(16, 16, 3.5, c, t, b) for c, t, b in
           (((150, 185, 235), (228, 238, 252), (214, 229, 250)), ((110, 160, 230), (214, 229, 250), (196, 217, 246)))]
    skin.add_file("SELECTION.PNG", "png", png_row(sel))
    skin.set("SELECTION", "BORDERSMASK", own_value("SELECTION.PNG", 2, 0, 0, (4, 4, 4, 4), 4))
    colours(skin, "DIVIDER", LINE)
    div = np.zeros((4, 12, 4), np.uint8)
    div[:, :] = (*KEY, 0)
    div[1, :] = (*LINE, 255)
    div[2, :] = (*WHITE, 255)
    skin.set("DIVIDER", "BORDERSMASK", border_value(skin.atlas.place(div), (2, 1, 2, 1), 1, 0, 4))
    colours(skin, "DIVIDERV", LINE)
    skin.set("DIVIDERV", "BORDERSMASK", border_value(skin.atlas.place(np.ascontiguousarray(div.transpose(1, 0, 2))), (1, 2, 1, 2), 1, 0, 4))

    # ---- Buttons ----
    colours(skin, "BUTTON", (238, 241, 246), hot=ACCENT_LIGHT, states=4)
    skin.set("BUTTON", "BORDERSMASK", border_value(master_masked(skin, button_frames(30, 30, 5, 4)), (7, 7, 7, 7), 4, 1, 4))
    skin.set("BUTTON", "GRADIENTDATA", grad_text([((255, 255, 255), (232, 236, 242), 100, 0)]))
    skin.set("BUTTON", "GRADIENTPERCENT", 100)
    skin.set("BUTTON", "HOTGRADIENTDATA", grad_text([((240, 247, 255), (214, 229, 250), 100, 0)]))
    skin.set("BUTTON", "HOTGRADIENTPERCENT", 100)
    # The focused state's frame (an accent border) shows the focus: no dotted rectangle on top.
    skin.set("BUTTON", "SHOWFOCUS", 0)
    skin.set("BUTTON", "FADINGENABLED", 1)
    skin.set("BUTTON", "FADINGITERATIONS", 5)
    skin.set("BUTTON", "GLOW", 8)
    skin.set("BUTTON", "GLOWMARGIN", 3)
    skin.set("BUTTON", "HGCOL", hexc((120, 170, 240)))
    skin.set("BUTTON", "HGSIZE", 4)
    skin.add_file("BUTTON_GLOW0.PNG", "png", glow_frame(30, 30, 10, (90, 150, 240)))
    skin.set("BUTTON", "GLOW0", own_value("BUTTON_GLOW0.PNG", 1, 0, 3, (10, 10, 10, 10), 0))
    colours(skin, "SPEEDBUTTON", BACK, hot=ACCENT_LIGHT, states=4, parent="BUTTON")
    skin.set("SPEEDBUTTON", "BORDERSMASK", border_value(master_masked(skin, button_frames(24, 24, 4, 4)), (5, 5, 5, 5), 4, 1, 6))
    colours(skin, "SPEEDBUTTON_SMALL", BACK, hot=ACCENT_LIGHT, states=4, parent="SPEEDBUTTON")
    skin.set("SPEEDBUTTON_SMALL", "BORDERSMASK", border_value(master_masked(skin, button_frames(12, 12, 3, 4)), (0, 0, 0, 0), 4, 1, 6, 3))
    colours(skin, "TOOLBUTTON", BACK, hot=ACCENT_LIGHT, states=4, parent="SPEEDBUTTON")
    colours(skin, "WEBBUTTON", BACK, font=ACCENT_DARK, hot=BACK, hotfont=LINK_HOT, states=2)
    colours(skin, "CHECKBOX", BACK, hot=BACK, states=2)
    skin.set("CHECKBOX", "TRANSPARENCY", 100)
    skin.set("CHECKBOX", "HOTTRANSPARENCY", 100)
    colours(skin, "RADIOBUTTON", BACK, hot=BACK, states=2, parent="CHECKBOX")

    # ---- Edits and combo boxes ----
    colours(skin, "EDIT", WHITE, hot=WHITE, states=2)
    ed = [art.rounded_button(12, 12, 3, c, WHITE, WHITE) for c in (LINE, ACCENT)]
    skin.add_file("EDIT.PNG", "png", png_row(ed))
    skin.set("EDIT", "BORDERSMASK", own_value("EDIT.PNG", 2, 0, 0, (3, 3, 3, 3), 0))
    colours(skin, "COMBOBOX", WHITE, hot=WHITE, states=2, parent="EDIT")
    ar = [arrow(12, 12, "down", c) for c in (TEXT, ACCENT_DARK)]
    skin.set("COMBOBOX", "GLYPHMASK", glyph_value(master_masked(skin, ar), 2, 1))
    colours(skin, "COMBOBTN", (244, 246, 249), hot=ACCENT_LIGHT, states=3)
    skin.set("COMBOBTN", "BORDERSMASK", border_value(master_masked(skin, button_frames(18, 18, 3, 3)), (4, 4, 4, 4), 3, 1, 4))
    cbt = art.rgba_from(art.vgrad(6, 6, (250, 251, 253), (236, 240, 246)), np.ones((6, 6)))
    skin.set("COMBOBTN", "PATTERN", texture_value(skin.atlas.place(cbt), 0))
    cbh = art.rgba_from(art.vgrad(6, 6, (240, 247, 255), (214, 229, 250)), np.ones((6, 6)))
    skin.set("COMBOBTN", "HOTPATTERN", texture_value(skin.atlas.place(cbh), 0))
    skin.set("COMBOBTN", "IMAGEPERCENT", 100)
    skin.set("COMBOBTN", "HOTIMAGEPERCENT", 100)
    colours(skin, "UPDOWNBTN", (244, 246, 249), hot=ACCENT_LIGHT, states=3)
    ud = button_frames(15, 15, 3, 3)
    imgs, masks = zip(*(art.masked_pair(r, c) for r, c in ud))
    skin.add_file("UPDOWN.BMP", "bmp24", np.concatenate([np.concatenate(imgs, 1), np.concatenate(masks, 1)], 0))
    skin.set("UPDOWNBTN", "BORDERSMASK", own_value("UPDOWN.BMP", 3, 1, 0, (4, 4, 4, 4), 4))
    ua = [arrow(9, 9, "up", c) for c in (TEXT, ACCENT_DARK, WHITE)]
    skin.add_file("UPDOWN_GLYPH.PNG", "png", png_row(ua))
    skin.set("UPDOWNBTN", "GLYPHMASK", own_value("UPDOWN_GLYPH.PNG", 3, 0, 4))

    # ---- Panels and bars ----
    colours(skin, "PANEL", PANEL)
    skin.set("PANEL", "GRADIENTDATA", grad_text([((248, 250, 252), (240, 243, 247), 100, 0)]))
    skin.set("PANEL", "GRADIENTPERCENT", 60)
    pf = [art.rounded_button(18, 18, 4, (200, 207, 218), PANEL, PANEL)]
    rect = master_masked(skin, pf)
    skin.set("PANEL", "BORDERSMASK", rect_list_value(rect, 1, 1, 5, 0))
    colours(skin, "PANEL_LOW", (234, 238, 243))
    pl = [art.rounded_button(12, 12, 3, (186, 195, 208), (226, 231, 238), (240, 243, 247))]
    skin.set("PANEL_LOW", "BORDERSMASK", border_value(skin.atlas.place(art.keyed(*pl[0])), (3, 3, 3, 3), 1, 0, 0))
    colours(skin, "TOOLBAR", (240, 243, 247))
    skin.set("TOOLBAR", "GRADIENTDATA", grad_text([((250, 251, 253), (234, 238, 244), 100, 0)]))
    skin.set("TOOLBAR", "GRADIENTPERCENT", 70)
    noise = np.random.default_rng(3).normal(0, 3, (16, 16, 1))
    ttex = art.rgba_from(np.clip(np.asarray((240, 243, 247), float) + noise, 0, 255), np.ones((16, 16)))
    skin.set("TOOLBAR", "PATTERN", texture_value(skin.atlas.place(ttex), 0, 0))
    skin.set("TOOLBAR", "IMAGEPERCENT", 30)
    colours(skin, "BAR", (240, 243, 247))
    colours(skin, "BARTITLE", (226, 232, 240), hot=ACCENT_LIGHT, states=2)
    skin.set("BARTITLE", "GRADIENTDATA", grad_text([((236, 240, 246), (222, 228, 237), 100, 0)]))
    skin.set("BARTITLE", "GRADIENTPERCENT", 100)
    colours(skin, "DRAGBAR", (222, 232, 246), font=TEXT)
    skin.set("DRAGBAR", "GRADIENTDATA", grad_text([((236, 243, 252), (214, 229, 250), 100, 0)]))
    skin.set("DRAGBAR", "GRADIENTPERCENT", 100)
    colours(skin, "STATUSBAR", (232, 236, 242))
    skin.set("STATUSBAR", "GRADIENTDATA", grad_text([((238, 241, 246), (226, 231, 238), 100, 0)]))
    skin.set("STATUSBAR", "GRADIENTPERCENT", 100)
    sp = art.rounded_button(10, 10, 2, (200, 207, 218), (238, 241, 246), (238, 241, 246))
    skin.set("STATUSBAR", "STATUSPANELMASK", border_value(skin.atlas.place(art.keyed(*sp)), (2, 2, 2, 2), 1, 0, 0))
    colours(skin, "GROUPBOX", BACK)
    skin.set("GROUPBOX", "TRANSPARENCY", 100)
    gb = art.keyed(*art.rounded_button(15, 15, 4, (196, 204, 216), BACK, BACK))
    skin.add_file("GROUPBOX.BMP", "bmp32", gb)
    skin.set("GROUPBOX", "BORDERSMASK", own_value("GROUPBOX.BMP", 1, 0, 7, (5, 5, 5, 5), 0))
    colours(skin, "SPLITTER", (226, 231, 238), hot=ACCENT_LIGHT, states=2)
    sf = []
    for c in ((226, 231, 238), ACCENT_LIGHT, (196, 217, 246)):
        rgb = np.zeros((6, 9, 3)) + np.asarray(c, float)
        sf.append((rgb, np.ones((6, 9))))
    imgs, masks = zip(*(art.masked_pair(r, c) for r, c in sf))
    skin.add_file("SPLITTER.BMP", "bmp24", np.concatenate([np.concatenate(imgs, 1), np.concatenate(masks, 1)], 0))
    skin.set("SPLITTER", "BORDERSMASK", "SPLITTER.BMP")
    colours(skin, "GAUGE", WHITE, font=TEXT)
    # The percentage written over the green fill is dark: white on this green reads below 3:1.
    colours(skin, "PROGRESSH", (90, 170, 110), font=TEXT)
    pr = art.rounded_button(12, 12, 3, (70, 140, 90), (140, 210, 150), (80, 165, 100))
    skin.set("PROGRESSH", "BORDERSMASK", border_value(skin.atlas.place(art.keyed(*pr)), (3, 3, 3, 3), 1, 0, 5))
    skin.set("PROGRESSH", "LRGN", border_value(skin.atlas.place(art.keyed(*pr)), (3, 3, 3, 3), 1, 0, 5))
    colours(skin, "PROGRESSV", (90, 170, 110), font=TEXT)
    skin.set("PROGRESSV", "BORDERSMASK", border_value(skin.atlas.place(art.keyed(*pr)), (3, 3, 3, 3), 1, 0, 5))
    colours(skin, "TRACKBAR", BACK, hot=BACK, states=2)
    skin.set("TRACKBAR", "TRANSPARENCY", 100)
    skin.set("TRACKBAR", "HOTTRANSPARENCY", 100)
    th = [art.rounded_button(11, 18, 3, b, t, bb) for t, bb, b in BUTTON_STATES[:3]]
    skin.set("TRACKBAR", "SLIDERMASK", glyph_value(master_masked(skin, th), 3, 1))
    tv = [art.rounded_button(18, 11, 3, b, t, bb) for t, bb, b in BUTTON_STATES[:3]]
    skin.set("TRACKBAR", "SLIDERVMASK", glyph_value(master_masked(skin, tv), 3, 1))
    ch = art.rounded_button(12, 5, 2, LINE, (220, 225, 232), (240, 243, 247))
    skin.set("TRACKBAR", "SLIDERCHANNEL", border_value(skin.atlas.place(art.keyed(*ch)), (3, 2, 3, 2), 1, 0, 4))
    tick = art.rgba_from(np.zeros((4, 1, 3)) + np.asarray(MUTED, float), np.ones((4, 1)))
    skin.set("TRACKBAR", "TICKHORZ", glyph_value(skin.atlas.place(tick), 1, 0))
    tickv = np.ascontiguousarray(tick.transpose(1, 0, 2))
    skin.set("TRACKBAR", "TICKVERT", glyph_value(skin.atlas.place(tickv), 1, 0))

    # ---- Page controls and tabs ----
    for name, parent in (("PAGECONTROL", None), ("PAGECONTROLLEFT", "PAGECONTROL"),
                         ("PAGECONTROLRIGHT", "PAGECONTROL"), ("PAGECONTROLBOTTOM", "PAGECONTROL")):
        colours(skin, name, WHITE, parent=parent)
    pc = [art.rounded_button(18, 18, 3, (190, 198, 210), WHITE, WHITE)]
    skin.set("PAGECONTROL", "BORDERSMASK", border_value(master_masked(skin, pc), (4, 4, 4, 4), 1, 1, 4))
    colours(skin, "TABSHEET", WHITE)
    tab_pal = [((240, 243, 247), (228, 233, 240), (190, 198, 210)), ((248, 251, 255), (228, 238, 252), (150, 180, 225)),
               ((255, 255, 255), (255, 255, 255), (190, 198, 210)), ((255, 255, 255), (255, 255, 255), ACCENT)]
    for name, rot in (("TABTOP", 0), ("TABBOTTOM", 2), ("TABLEFT", 1), ("TABRIGHT", 3)):
        colours(skin, name, (236, 240, 245), hot=(228, 238, 252), states=4)
        frames = []
        for t, b, c in tab_pal:
            rgb, cov = art.rounded_button(24, 24, 5, c, t, b)
            rgb[18:, :] = rgb[17:18, :]
            cov[18:, :] = 1
            frames.append((np.rot90(rgb, rot), np.rot90(cov, rot)))
        skin.set(name, "BORDERSMASK", border_value(master_masked(skin, frames), (6, 6, 6, 6), 4, 1, 4))
    colours(skin, "COLHEADER", (244, 246, 249), hot=ACCENT_LIGHT, states=3)
    hd = [(art.vgrad(12, 20, t, b), np.ones((20, 12))) for t, b, _ in BUTTON_STATES[:3]]
    for rgb, _ in hd:
        rgb[:, -1] = LINE
        rgb[-1, :] = LINE
    skin.set("COLHEADER", "BORDERSMASK", border_value(master_masked(skin, hd), (2, 2, 2, 2), 3, 1, 4))

    # ---- Scroll bars ----
    for name, horz in (("SCROLLBAR1H", True), ("SCROLLBAR1V", False), ("SCROLLBAR2H", True), ("SCROLLBAR2V", False)):
        colours(skin, name, (240, 243, 247), hot=(232, 236, 242), states=2)
        t = art.rgba_from(np.zeros((4, 4, 3)) + np.asarray((240, 243, 247), float), np.ones((4, 4)))
        hot = art.rgba_from(np.zeros((4, 4, 3)) + np.asarray((232, 236, 242), float), np.ones((4, 4)))
        skin.set(name, "PATTERN", texture_value(skin.atlas.place(t), 0))
        skin.set(name, "HOTPATTERN", texture_value(skin.atlas.place(hot), 0))
        skin.set(name, "IMAGEPERCENT", 100)
        skin.set(name, "HOTIMAGEPERCENT", 100)
        fr = []
        for c in ((228, 232, 238), (220, 226, 234)):
            rgb = np.zeros((12, 12, 3)) + np.asarray(c, float)
            fr.append(art.rgba_from(rgb, np.ones((12, 12))))
        fname = name + ".PNG"
        skin.add_file(fname, "png", np.concatenate(fr, 1))
        skin.set(name, "BORDERSMASK", own_value(fname, 2, 0, 0, (1, 1, 1, 1), 1))
    for name, direction in (("SCROLLBTNTOP", "up"), ("SCROLLBTNBOTTOM", "down"), ("SCROLLBTNLEFT", "left"), ("SCROLLBTNRIGHT", "right")):
        colours(skin, name, (240, 243, 247), hot=ACCENT_LIGHT, states=3)
        skin.set(name, "BORDERSMASK", border_value(master_masked(skin, button_frames(16, 16, 3, 3)), (4, 4, 4, 4), 3, 1, 4))
        skin.set(name, "GLYPHMASK", glyph_value(master_masked(skin, [arrow(10, 10, direction, c) for c in (MUTED, ACCENT_DARK, TEXT)]), 3, 1))
        bt = art.rgba_from(art.vgrad(4, 4, (250, 251, 253), (236, 240, 246)), np.ones((4, 4)))
        skin.set(name, "PATTERN", texture_value(skin.atlas.place(bt), 0))
        skin.set(name, "HOTPATTERN", texture_value(skin.atlas.place(bt), 0))
    for name, horz in (("SCROLLSLIDERH", True), ("SCROLLSLIDERV", False)):
        colours(skin, name, (220, 226, 234), hot=(196, 212, 236), states=3)
        pal = [((214, 220, 229), (206, 213, 223), (190, 198, 210)), ((196, 212, 236), (186, 204, 232), (140, 170, 220)),
               ((170, 195, 232), (160, 188, 230), ACCENT)]
        skin.set(name, "BORDERSMASK", border_value(master_masked(skin, button_frames(16, 16, 4, 3, pal)), (5, 5, 5, 5), 3, 1, 4))
        w, h = (8, 6) if horz else (6, 8)
        segs = [(2.5 + 2 * i, 1, 2.5 + 2 * i, 5) for i in range(3)] if horz else [(1, 2.5 + 2 * i, 5, 2.5 + 2 * i) for i in range(3)]
        grips = [(np.zeros((h, w, 3)) + np.asarray(c, float), art.stroke_mask(w, h, segs, 0.9)) for c in (MUTED, WHITE, WHITE)]
        skin.set(name, "GLYPHMASK", glyph_value(master_masked(skin, grips), 3, 1))
        st = art.rgba_from(np.zeros((4, 4, 3)) + np.asarray((220, 226, 234), float), np.ones((4, 4)))
        skin.set(name, "PATTERN", texture_value(skin.atlas.place(st), 0))
        skin.set(name, "HOTPATTERN", texture_value(skin.atlas.place(st), 0))

    # ---- Images of the whole skin ----
    for key, size, kind in (("BOXCHECKED", 15, 2), ("BOXUNCHECKED", 15, 2), ("BOXGRAYED", 15, 2),
                            ("RADIOCHECKED", 15, 4), ("RADIOUNCHECKED", 15, 4), ("RADIOGRAYED", 15, 7),
                            ("SMALLCHECKED", 11, 2), ("SMALLUNCHECKED", 11, 2), ("SMALLGRAYED", 11, 2)):
        fname = key + ".PNG"
        skin.add_file(fname, "png", png_row(check_frames(size, size, key)))
        skin.set(g, key, own_value(fname, 4, 0, kind))
    ck = [(np.zeros((12, 12, 3)) + np.asarray(c, float),
           art.stroke_mask(12, 12, [(2.5, 6.5, 5, 9), (5, 9, 9.5, 3)], 1.7)) for c in (TEXT, ACCENT_DARK)]
    skin.add_file("CHECK.PNG", "png", png_row(ck))
    skin.set(g, "CHECK", own_value("CHECK.PNG", 2, 0, 1 + 1))
    grip = np.zeros((12, 12, 3)) + np.asarray(MUTED, float)
    gcov = np.zeros((12, 12))
    for (x, y) in ((9, 3), (6, 6), (9, 6), (3, 9), (6, 9), (9, 9)):
        gcov = np.maximum(gcov, art.disc(12, 12, x + 0.5, y + 0.5, 1.0))
    skin.set(g, "GRIPIMAGE", glyph_value(master_masked(skin, [(grip, gcov)]), 1, 1))
    for key, what, w, h, small in (("BICONCLOSE", "close", 30, 22, False), ("BICONMAX", "max", 30, 22, False),
                                   ("BICONMIN", "min", 30, 22, False), ("BICONNORM", "norm", 30, 22, False),
                                   ("BICONHELP", "help", 30, 22, False), ("BICLOSEALONE", "closealone", 30, 22, False),
                                   ("SICONCLOSE", "close", 20, 16, True), ("SICONMAX", "max", 20, 16, True),
                                   ("SICONMIN", "min", 20, 16, True), ("SICONNORM", "norm", 20, 16, True),
                                   ("SICONHELP", "help", 20, 16, True)):
        # Title glyphs are copied by the transparent key, alpha included: opaque over the caption's
        # colour, the key colour where neither plate nor glyph reaches.
        frames = [art.keyed_over(*title_glyph(w, h, what, s, small), BACK) for s in range(3)]
        fname = key + ".PNG"
        skin.add_file(fname, "png", np.concatenate(frames, 1))
        skin.set(g, key, own_value(fname, 3, 0, 2))
    for key, colour in (("BICONCLOSEGLOW0", (230, 80, 80)), ("BICONMAXGLOW0", (90, 150, 240)), ("BICONMINGLOW0", (90, 150, 240))):
        fname = key + ".PNG"
        skin.add_file(fname, "png", glow_frame(44, 36, 8, colour, 0.5))
        skin.set(g, key, own_value(fname, 1, 0, 3, (8, 8, 8, 8), 0))
    # Form shadow: inactive and active frames with the window 12, 10, 12, 14 pixels inside.
    ex = []
    for strength in (0.22, 0.38):
        a = art.soft_shadow(48, 48, (12, 10, 12, 14), 12.0, strength)
        rgb = np.zeros((48, 48, 3)) + np.asarray((20, 30, 50), float)
        ex.append(art.rgba_from(rgb, a))
    skin.add_file("EXBORDER.PNG", "png", np.concatenate(ex, 1))
    skin.set(g, "EXBORDER", own_value("EXBORDER.PNG", 2, 0, 0, (16, 14, 16, 18), 0))
    return skin
