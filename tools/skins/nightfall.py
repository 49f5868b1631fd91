"""The dark skin "Nightfall": Daylight's shapes, sizes and images with every colour turned to the
dark side. Each colour keeps its hue and takes the mirrored lightness (a light background becomes
a dark one, dark text becomes light text; near-greys lose part of their saturation), so the
accent, the close button and every state keep their meaning; shadows stay dark."""
import numpy as np

import art
import complete
import skinlib

# Shadows and glows that must stay dark.
SHADOW = (20, 30, 50)

# The lightness range of the dark skin: backgrounds near LOW, text near HIGH.
LOW, HIGH = 0.13, 0.92
# Links (web labels, the calendar's arrows) on the dark surfaces: a lighter blue than the mirrored
# accent, which falls just short of 4.5:1 on the darkest of them.
LINK, LINK_HOT = (100, 170, 240), (140, 195, 250)
# The progress bar's green fill stays a middle green in both skins: its text stays dark.
# The dividers' middle grey takes a lighter text than the mirrored one, which falls just short of
# 4.5:1 on it.
DIVIDER_TEXT = (236, 233, 230)
OWN_COLOURS = {("GLOBALINFO", "TCBOTTOM"): LINK, ("GLOBALINFO", "TCTOP"): LINK_HOT,
               ("WEBBUTTON", "FONTCOLOR"): LINK, ("WEBBUTTON", "HOTFONTCOLOR"): LINK_HOT,
               **{(name, key): complete.TEXT for name in ("PROGRESSH", "PROGRESSV")
                  for key in ("FONTCOLOR", "HOTFONTCOLOR")},
               **{(name, key): DIVIDER_TEXT for name in ("DIVIDER", "DIVIDERV")
                  for key in ("FONTCOLOR", "HOTFONTCOLOR")}}
# Near-grey colours (the light skin's cool tints) lose this share of their saturation, so the dark
# skin's surfaces are calm neutral greys and only the accent and the states keep their colour.
GREY_SATURATION, GREY_KEEP = 0.35, 0.45

COLOUR_KEYS = {"COLOR", "FONTCOLOR", "HOTCOLOR", "HOTFONTCOLOR", "GCOL", "HGCOL", "BORDERCOLOR", "TCLEFT",
               "TCTOP", "TCRIGHT", "TCBOTTOM", "HOTTCLEFT", "HOTTCTOP", "HOTTCRIGHT", "HOTTCBOTTOM"}


def dark_rgb(rgb):
    """Mirrored lightness of an array of RGB values (0..255, last axis 3), hue and saturation kept."""
    a = np.asarray(rgb, dtype=np.float64) / 255.0
    mx, mn = a.max(-1), a.min(-1)
    light = (mx + mn) / 2
    target = LOW + (HIGH - LOW) * (1 - light)
    # Scaling the chroma around the new lightness keeps hue and saturation (HSL).
    sat_old = np.where((mx - mn) > 1e-9, (mx - mn) / np.maximum(1e-9, 1 - np.abs(2 * light - 1)), 0)
    sat_old = np.where(sat_old < GREY_SATURATION, sat_old * GREY_KEEP, sat_old)
    chroma = sat_old * (1 - np.abs(2 * target - 1))
    mid = (mx + mn)[..., None] / 2
    spread = np.where((mx - mn)[..., None] > 1e-9, (a - mid) / np.maximum(1e-9, (mx - mn))[..., None], 0)
    out = target[..., None] + spread * chroma[..., None]
    return np.clip(out * 255.0, 0, 255)


def dark_tcolor(value):
    v = int(value)
    if v < 0:
        return v
    rgb = (v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF)
    if rgb == SHADOW:
        return v
    return skinlib.tcolor(np.rint(dark_rgb(rgb)).astype(int))


def dark_gradient(text):
    words = text.split(";")
    for i in range(0, len(words) - len(words) % 5, 5):
        for j in (i, i + 1):
            words[j] = str(dark_tcolor(words[j]))
    return ";".join(words)


def build():
    plain_rgba_from = art.rgba_from
    plain_add_file = skinlib.Skin.add_file

    def rgba_from(rgb, cov):
        rgb = np.asarray(rgb, dtype=np.float64)
        keep = np.all(np.abs(rgb - np.asarray(SHADOW, float)) < 0.5, axis=-1)
        dark = np.where(keep[..., None], rgb, dark_rgb(rgb))
        return plain_rgba_from(dark, cov)

    def add_file(self, name, kind, array):
        if kind == "jpg":
            array = np.clip(np.rint(dark_rgb(array[..., :3])), 0, 255).astype(np.uint8)
        plain_add_file(self, name, kind, array)

    art.rgba_from = rgba_from
    skinlib.Skin.add_file = add_file
    try:
        skin = complete.build()
    finally:
        art.rgba_from = plain_rgba_from
        skinlib.Skin.add_file = plain_add_file
    skin.name = "Nightfall"
    for name, keys in skin.sections:
        for i, (k, v) in enumerate(keys):
            if (name, k) in OWN_COLOURS:
                keys[i] = (k, skinlib.tcolor(OWN_COLOURS[(name, k)]))
            elif k in COLOUR_KEYS:
                keys[i] = (k, dark_tcolor(v))
            elif k in ("GRADIENTDATA", "HOTGRADIENTDATA"):
                keys[i] = (k, dark_gradient(str(v)))
            elif k == "DESCRIPTION":
                keys[i] = (k, "Nightfall: a dark skin with soft gradients and a blue accent")
    # The divider lines are drawn straight into the master bitmap: darken those too.
    for n, (x, y, a) in enumerate(skin.atlas.items):
        if a.shape[:2] in ((4, 12), (12, 4)):
            d = a.copy()
            shown = d[..., 3] > 0
            d[shown, :3] = np.rint(dark_rgb(d[shown, :3])).astype(np.uint8)
            skin.atlas.items[n] = (x, y, d)
    return skin
