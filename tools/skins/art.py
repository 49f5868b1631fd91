"""Small drawing helpers for the complete skin: anti-aliased rounded shapes, gradients, glyphs."""
import numpy as np

KEY = (255, 0, 255)


def lerp(a, b, t):
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    return a + (b - a) * t


def vgrad(w, h, top, bottom):
    t = np.linspace(0.0, 1.0, h)[:, None, None] if h > 1 else np.zeros((1, 1, 1))
    return np.broadcast_to(lerp(top, bottom, t), (h, w, 3)).copy()


def rounded_coverage(w, h, radius, inset=0.0):
    """Coverage (0..1) of a rounded rectangle filling w x h, shrunk by inset."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    x0, y0, x1, y1 = inset, inset, w - inset, h - inset
    r = max(radius - inset, 0.0)
    cx = np.clip(xs, x0 + r, x1 - r)
    cy = np.clip(ys, y0 + r, y1 - r)
    d = np.hypot(xs - cx, ys - cy)
    inside = (xs >= x0) & (xs <= x1) & (ys >= y0) & (ys <= y1)
    cov = np.clip(r + 0.5 - d, 0.0, 1.0) if r > 0 else np.ones_like(d)
    edge = np.clip(np.minimum.reduce([xs - x0 + 0.5, x1 - xs + 0.5, ys - y0 + 0.5, y1 - ys + 0.5]), 0, 1)
    return np.where(inside, np.minimum(cov, edge), 0.0)


def rounded_button(w, h, radius, border, top, bottom, highlight=None):
    """RGB and coverage of a rounded button: a border line, a gradient body, a light inner line."""
    outer = rounded_coverage(w, h, radius)
    inner = rounded_coverage(w, h, radius, 1.0)
    body = vgrad(w, h, top, bottom)
    rgb = body * inner[:, :, None] + np.asarray(border, dtype=np.float64) * (1 - inner[:, :, None])
    if highlight is not None:
        inner2 = rounded_coverage(w, h, radius, 2.0)
        line = np.clip(inner - inner2, 0, 1)
        line[h // 2:, :] = 0
        rgb = rgb * (1 - 0.6 * line[:, :, None]) + np.asarray(highlight, dtype=np.float64) * 0.6 * line[:, :, None]
    return rgb, outer


def rgba_from(rgb, cov):
    out = np.zeros(rgb.shape[:2] + (4,), dtype=np.uint8)
    out[:, :, :3] = np.clip(np.rint(rgb), 0, 255)
    out[:, :, 3] = np.clip(np.rint(cov * 255), 0, 255)
    return out


def masked_pair(rgb, cov):
    """Image row and mask row for the mask-row form: key colour where nothing covers, the mask
    row 255 minus the coverage."""
    img = rgba_from(rgb, np.ones(cov.shape))
    img[cov <= 0.0] = (*KEY, 0)
    mask = np.zeros_like(img)
    m = np.clip(np.rint((1 - cov) * 255), 0, 255).astype(np.uint8)
    mask[:, :, 0] = mask[:, :, 1] = mask[:, :, 2] = m
    mask[:, :, 3] = 255
    return img, mask


def keyed(rgb, cov, threshold=0.5):
    """An opaque image with the key colour where the coverage is below the threshold."""
    img = rgba_from(rgb, np.ones(cov.shape))
    img[cov < threshold] = (*KEY, 0)
    return img


def keyed_over(rgb, cov, back):
    """An opaque image of a shape over a plain background colour, with the key colour where the shape
    does not reach: for images copied by the transparent key, whose alpha is copied as it stands."""
    c = np.clip(cov, 0, 1)[:, :, None]
    img = rgba_from(rgb * c + np.asarray(back, dtype=np.float64) * (1 - c), np.ones(cov.shape))
    img[cov <= 0.0] = (*KEY, 0)
    return img


def stroke_mask(w, h, segments, width=1.6):
    """Coverage of line segments ((x0, y0, x1, y1) in pixel units)."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    cov = np.zeros((h, w))
    for x0, y0, x1, y1 in segments:
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy or 1.0
        t = np.clip(((xs - x0) * dx + (ys - y0) * dy) / ll, 0, 1)
        d = np.hypot(xs - (x0 + t * dx), ys - (y0 + t * dy))
        cov = np.maximum(cov, np.clip(width / 2 + 0.5 - d, 0, 1))
    return cov


def disc(w, h, cx, cy, r):
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    return np.clip(r + 0.5 - np.hypot(xs - cx, ys - cy), 0, 1)


def over(rgb, cov, colour, amount):
    """Paints colour with coverage amount over rgb (coverage of the shape grows accordingly)."""
    a = np.clip(amount, 0, 1)[:, :, None]
    rgb = rgb * (1 - a) + np.asarray(colour, dtype=np.float64) * a
    return rgb, np.maximum(cov, amount)


def soft_shadow(w, h, inset, blur, strength):
    """Alpha of a soft shadow around a w x h frame whose window sits inset pixels inside."""
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float64) + 0.5
    l, t, r, b = inset
    dx = np.maximum(np.maximum(l - xs, xs - (w - r)), 0)
    dy = np.maximum(np.maximum(t - ys, ys - (h - b)), 0)
    d = np.hypot(dx, dy)
    a = strength * np.clip(1 - d / blur, 0, 1) ** 2
    inside = (xs > l) & (xs < w - r) & (ys > t) & (ys < h - b)
    return np.where(inside, 0.0, a)
