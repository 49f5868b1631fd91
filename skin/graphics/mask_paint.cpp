// Skin mask painting: nine-piece frames, glyphs and the masked copies of skin images.
#include "skin/graphics/mask_paint.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_arrays.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/scanline.h"

namespace skin {

using scan::At;
using scan::Is32;
using scan::kKeyPixel;
using scan::Value;

// Paints skin images into 32-bit bitmaps as nine-piece frames or single-state glyphs. The frame
// painters pick one state's image, fit its borders to the target, then lay corners, edges and an
// optional centre. Images with mask rows go through per-channel mixing, images without them
// through colour-keyed corners and plain tiled or stretched strips. DrawSkinRect and
// SkinRectCentre take their geometry from the same PiecesOf, so the centre that is reported
// matches the one that is painted. Pixels come from the image's own bitmap where it has one, else
// from the manager's master bitmap, though DrawSmallSkinRect accepts master images only.
fw::TBitmap* ImageSource(const TsMaskData& MaskData) {
    if (MaskData.Bmp) return MaskData.Bmp.get();
    if (MaskData.Manager != nullptr) return SkinOf(MaskData.Manager)->MasterBmp.get();
    return nullptr;
}

namespace {

// The mixes here amount to d * m + s * (256 - m) with m at most 255, so after the shift they
// already lie within 0..255; the clamp guards the narrowing to a byte.
inline std::uint8_t Clamp255(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// A plain copy of w x h pixels, clipped to both bitmaps. 32-bit bitmaps are copied row by row;
// others through their device contexts.
void PlainCopy(fw::TBitmap* dst, int dx, int dy, int w, int h, fw::TBitmap* src, int sx, int sy) {
    if (w <= 0 || h <= 0) return;
    if (Is32(dst) && Is32(src)) {
        // Cutting the target's left side moves the source start by the same amount, so the
        // remaining pixels keep their places: dx = -3, sx = 0, w = 10 becomes dx = 0, sx = 3, w =
        // 7. dx must be zeroed last because the two steps before it still read it. The next line
        // does the reverse for a negative source start, and the rows follow the same pattern.
        if (dx < 0) sx -= dx, w += dx, dx = 0;
        if (sx < 0) dx -= sx, w += sx, sx = 0;
        if (dy < 0) sy -= dy, h += dy, dy = 0;
        if (sy < 0) dy -= sy, h += sy, sy = 0;
        w = std::min({w, dst->Width() - dx, src->Width() - sx});
        h = std::min({h, dst->Height() - dy, src->Height() - sy});
        if (w <= 0 || h <= 0) return;
        // memmove, unlike memcpy, allows the two rows to overlap when both bitmaps are the same
        // one.
        for (int row = 0; row < h; ++row)
            std::memmove(At(dst, dx, dy + row), At(src, sx, sy + row), static_cast<std::size_t>(w) * 4);
        return;
    }
    win::BitBlt(dst->Canvas()->Handle(), dx, dy, w, h, src->Canvas()->Handle(), sx, sy, win::SRCCOPY);
}

// The source piece sw x sh at (sx, sy) stretched onto dw x dh at (dx, dy), nearest pixel.
void StretchCopy(fw::TBitmap* dst, int dx, int dy, int dw, int dh, fw::TBitmap* src, int sx, int sy, int sw,
                 int sh) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    win::HDC dc = dst->Canvas()->Handle();
    // The previous mode is put back afterwards, since the device context belongs to the target's
    // canvas and outlives this call.
    const int old = win::SetStretchBltMode(dc, win::COLORONCOLOR);
    win::StretchBlt(dc, dx, dy, dw, dh, src->Canvas()->Handle(), sx, sy, sw, sh, win::SRCCOPY);
    win::SetStretchBltMode(dc, old);
}

// Lays pieces of tw x th from (x0, y0) over the area up to (x1, y1): whole pieces while they fit,
// then one shortened piece (the top or left part of the source piece). paint(dx, dy, w, h).
template <class Paint>
void Tile(int x0, int y0, int x1, int y1, int tw, int th, Paint&& paint) {
    // A piece without width or height would never advance the loops below, so this check also
    // prevents an endless loop. With x0 = 0, x1 = 25 and tw = 10 the pieces are 10, 10 and 5 wide.
    if (tw <= 0 || th <= 0) return;
    for (int y = y0; y < y1; y += th) {
        const int h = std::min(th, y1 - y);
        for (int x = x0; x < x1; x += tw) paint(x, y, std::min(tw, x1 - x), h);
    }
}

// PiecesOf fills this by position as left, top, right, bottom, so changing the member order would
// silently swap the borders.
struct Borders {
    int wl, wt, wr, wb;
};

// Shrinks the border widths to a W x H area: both sides of an axis lose half the excess, the right
// (bottom) one more for an odd size; none below 0.
Borders ShrinkBorders(Borders b, int W, int H) {
    // For borders 10 and 10 in a width of 15, d is 2: the left becomes 8 and the right 10 - 2 - 1
    // = 7, which together fill the 15 pixels. At width 14, d is 3 and both become 7.
    if (W < b.wl + b.wr) {
        const int d = (b.wl + b.wr - W) / 2;
        b.wl -= d;
        b.wr -= d + (W % 2 != 0 ? 1 : 0);
    }
    if (H < b.wt + b.wb) {
        const int d = (b.wt + b.wb - H) / 2;
        b.wt -= d;
        b.wb -= d + (H % 2 != 0 ? 1 : 0);
    }
    b.wl = std::max(b.wl, 0), b.wt = std::max(b.wt, 0), b.wr = std::max(b.wr, 0), b.wb = std::max(b.wb, 0);
    return b;
}

// The right and bottom edges are exclusive, unlike the inclusive rectangles that CopyTransRect and
// BlendGlyphByMask are given.
win::RECT Rect(int x, int y, int w, int h) {
    return win::RECT{x, y, x + w, y + h};
}

// The mask-row mix of one pixel.
inline void MixThroughMask(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m) {
    // A mask of 0 gives exactly the image, larger values give more of the destination: d = 200, s
    // = 100, m = 128 yields (100 * 128 + 25600) >> 8 = 150. The fourth byte of the destination is
    // left as it was.
    for (int c = 0; c < 3; ++c) d[c] = Clamp255(((d[c] - s[c]) * m[c] + s[c] * 256) >> 8);
}

// The common body of CopyMasterRect and CopyMasterRectA. It clips the rectangle once against both
// bitmaps, then walks image row, mask row and target row in step. Only image pixels of exactly the
// key colour depend on fillTransparent and CI; all others are mixed through the mask.
void MasterCopy(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                const TCacheInfo& CI, const TsMaskData& MaskData, bool fillTransparent) {
    if (MaskData.Manager == nullptr) return;
    fw::TBitmap* src = ImageSource(MaskData);
    if (!Is32(Bitmap) || !Is32(src)) return;
    int dx = DestRect.left, dy = DestRect.top, sx = SourceRect.left, sy = SourceRect.top;
    int w = std::min(DestRect.right - DestRect.left, SourceRect.right - SourceRect.left);
    int h = std::min(DestRect.bottom - DestRect.top, SourceRect.bottom - SourceRect.top);
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    // The image occupies the upper half of MaskData.R and its mask the lower half, so a 40 pixel
    // high rectangle has its mask 20 rows below each image row.
    const int maskOffset = (MaskData.R.bottom - MaskData.R.top) / 2;
    w = std::min({w, Bitmap->Width() - dx, src->Width() - sx});
    // The mask rows must lie in the source as well.
    h = std::min({h, Bitmap->Height() - dy, src->Height() - sy, src->Height() - sy - maskOffset});
    if (w <= 0 || h <= 0 || maskOffset < 0) return;

    TmvFast32 bg;
    // The parent's bitmap is attached once for the whole copy, and only when it will be the source
    // of transparent pixels: the cache is ready and its fallback colour is the fuchsia that stands
    // for no plain colour.
    const bool bgFromBitmap =
        CI.Ready && CI.FallbackColor == sFuchsia && Is32(CI.Bmp) && bg.AttachToRead(CI.Bmp);
    const std::uint32_t fillWhole = SwapColor(CI.FallbackColor);
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* s = At(src, sx, sy + row);
        const std::uint8_t* m = At(src, sx, sy + row + maskOffset);
        std::uint8_t* d = At(Bitmap, dx, dy + row);
        for (int col = 0; col < w; ++col, s += 4, m += 4, d += 4) {
            if (Value(s) != kKeyPixel) {
                MixThroughMask(d, s, m);
                continue;
            }
            if (!fillTransparent) continue;
            // Transparent pixels have four outcomes. A ready cache without a fallback colour
            // supplies the parent's pixel; a ready cache with one supplies its three colour bytes
            // and leaves the fourth alone; an unready cache with a colour stores the whole value,
            // fourth byte included; an unready one without a colour changes nothing.
            if (CI.Ready) {
                if (CI.FallbackColor == sFuchsia) {
                    if (!bgFromBitmap) continue;
                    // Target coordinates plus the cache offset give the position in the parent's
                    // bitmap: dx = 10, col = 2 and CI.X = 5 read column 17. dx and dy are the
                    // clipped values, so the background stays aligned when the left or top was cut
                    // off.
                    const int bx = dx + col + CI.X, by = dy + row + CI.Y;
                    if (bx >= bg.Width()) break;
                    if (bx < 0 || by < 0 || by >= bg.Height()) continue;
                    std::memcpy(d, bg.PixelAddress(bx, by), 4);
                } else {
                    d[0] = static_cast<std::uint8_t>(fillWhole);
                    d[1] = static_cast<std::uint8_t>(fillWhole >> 8);
                    d[2] = static_cast<std::uint8_t>(fillWhole >> 16);
                }
            } else if (CI.FallbackColor != sFuchsia) {
                scan::Store(d, fillWhole);
            }
        }
    }
}

}  // namespace

void CopyMasterRect(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                    const TCacheInfo& CacheInfo, const TsMaskData& MaskData) {
    MasterCopy(DestRect, SourceRect, Bitmap, CacheInfo, MaskData, true);
}

// With filling off, CacheInfo has no influence on the result, because it is consulted for
// key-coloured pixels only.
void CopyMasterRectA(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                     const TCacheInfo& CacheInfo, const TsMaskData& MaskData) {
    MasterCopy(DestRect, SourceRect, Bitmap, CacheInfo, MaskData, false);
}

namespace {

// Where DrawSkinRect takes its pieces from and lays them.
struct FramePieces {
    // Already shrunk to the target, and used for source and target alike, so corners are cropped
    // rather than scaled.
    Borders b;
    int w, h;            // one state's image
    int cw, ch;          // its centre piece
    int sx, sy;          // the state's image in the source
    int xl, xr, yt, yb;  // the edges of the corners in the target
    // Borrowed from the image or its manager; valid only as long as they keep the bitmap.
    fw::TBitmap* src;
};

// The pieces of the frame of MaskData's state over R; false where DrawSkinRect paints nothing.
bool PiecesOf(const win::RECT& R, const TsMaskData& MaskData, int State, FramePieces* p) {
    // Both DrawSkinRect and SkinRectCentre rely on these checks. A condition under which the frame
    // is not painted belongs here, or SkinRectCentre would report a centre that was never laid.
    if (MaskData.Manager == nullptr) return false;
    if (State == 0 && (MaskData.DrawMode & dmNoNormal) != 0) return false;
    const int W = R.right - R.left, H = R.bottom - R.top;
    if (W < 2 || H < 2 || MaskData.ImageCount <= 0) return false;
    p->b = ShrinkBorders({MaskData.WL, MaskData.WT, MaskData.WR, MaskData.WB}, W, H);
    // States beyond the image's last one use the last: State 5 with three images takes index 2.
    // The dmNoNormal test above looks at the State as passed, before this clamp.
    const int state = std::clamp(State, 0, MaskData.ImageCount - 1);
    p->w = WidthOfImage(MaskData), p->h = HeightOfImage(MaskData);
    // The centre piece is what the shrunken borders leave over, so it grows in a narrow target: a
    // 30 pixel image with borders of 10 has a centre of 10, but in a width of 15 the borders
    // become 8 and 7 and the centre piece 15. The strip between xl and xr is then empty, so none
    // of it shows.
    p->cw = p->w - p->b.wl - p->b.wr, p->ch = p->h - p->b.wt - p->b.wb;
    if (p->cw < 0 || p->ch < 0) return false;
    p->src = ImageSource(MaskData);
    if (p->src == nullptr) return false;
    p->sx = MaskData.R.left + state * p->w, p->sy = MaskData.R.top;
    p->xl = R.left + p->b.wl, p->xr = R.right - p->b.wr, p->yt = R.top + p->b.wt, p->yb = R.bottom - p->b.wb;
    return true;
}

}  // namespace

TsSkinRectCentre SkinRectCentre(const win::RECT& R, const TsMaskData& MaskData, int State) {
    TsSkinRectCentre c;
    FramePieces p{};
    // These cases return the default value with Source null. An image without mask rows counts as
    // laying no centre here, even though DrawSkinRect may paint it one by plain copying.
    if (!PiecesOf(R, MaskData, State, &p) || MaskData.MaskType == 0 || (MaskData.DrawMode & dmCentre) == 0 ||
        !Is32(p.src))
        return c;
    c.Source = p.src;
    c.Strip = win::RECT{p.xl, p.yt, p.xr, p.yb};
    c.Piece = Rect(p.sx + p.b.wl, p.sy + p.b.wt, p.cw, p.ch);
    c.Mask = MaskData.R;
    // The piece's columns of every row its pixels or its mask may be read from: the piece's rows
    // down to its mask rows, half the image's height lower.
    const int x0 = std::max<int>(c.Piece.left, 0), x1 = std::min<int>(c.Piece.right, p.src->Width());
    const int y0 = std::max<int>(c.Piece.top, 0);
    const int y1 = std::min<int>(c.Piece.bottom + (MaskData.R.bottom - MaskData.R.top) / 2, p.src->Height());
    // The pixels are copied, not just referenced, because the bitmap can be repainted while its
    // address stays the same; comparing two centres then still notices the change. If clipping
    // leaves nothing, Pixels stays empty while Source is set.
    if (x0 < x1 && y0 < y1) {
        const scan::RowsToRead rows(p.src);
        c.Pixels.reserve(static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(y1 - y0));
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(rows.Row(y)) + x0;
            c.Pixels.insert(c.Pixels.end(), row, row + (x1 - x0));
        }
    }
    return c;
}

void DrawSkinRect(fw::TBitmap* Bitmap, const win::RECT& R, bool /*Filling*/, const TCacheInfo& CacheInfo,
                  const TsMaskData& MaskData, int State, bool UpdateCorners, TsSkinManager* /*SkinManager*/,
                  const win::RECT& KeepCentre) {
    if (Bitmap == nullptr) return;
    FramePieces p{};
    if (!PiecesOf(R, MaskData, State, &p)) return;
    const Borders b = p.b;
    const int h = p.h, cw = p.cw, ch = p.ch, sx = p.sx, sy = p.sy;
    fw::TBitmap* src = p.src;
    const int xl = p.xl, xr = p.xr, yt = p.yt, yb = p.yb;
    const bool centre = (MaskData.DrawMode & dmCentre) != 0;

    // With mask rows, only the corners receive the parent's background and UpdateCorners; edges
    // and centre get EmptyCI and no corner update. Right and bottom pieces are addressed from the
    // far side of the image, so a shrunken border shows its outermost pixels.
    if (MaskData.MaskType != 0) {
        auto corner = [&](int dx, int dy, int csx, int csy, int cw_, int ch_) {
            if (cw_ > 0 && ch_ > 0)
                CopyByMask(Rect(dx, dy, cw_, ch_), Rect(csx, csy, cw_, ch_), Bitmap, src, CacheInfo,
                           UpdateCorners, MaskData.R);
        };
        // Edges and centre repeat their piece over the strip in one copy: the set-up of a copy costs
        // more than the few pixels of a piece.
        auto strip = [&](int x0, int y0, int x1, int y1, int psx, int psy, int pw, int ph,
                         const win::RECT& keep = {}) {
            CopyByMaskTiled(win::RECT{x0, y0, x1, y1}, Rect(psx, psy, pw, ph), Bitmap, src, EmptyCI, false,
                            MaskData.R, keep);
        };
        corner(R.left, R.top, sx, sy, b.wl, b.wt);
        strip(R.left, yt, R.left + b.wl, yb, sx, sy + b.wt, b.wl, ch);
        strip(xl, R.top, xr, R.top + b.wt, sx + b.wl, sy, cw, b.wt);
        corner(R.left, yb, sx, sy + h - b.wb, b.wl, b.wb);
        strip(xl, yb, xr, R.bottom, sx + b.wl, sy + h - b.wb, cw, b.wb);
        corner(xr, yb, sx + b.wl + cw, sy + h - b.wb, b.wr, b.wb);
        corner(xr, R.top, sx + b.wl + cw, sy, b.wr, b.wt);
        strip(xr, yt, R.right, yb, sx + b.wl + cw, sy + b.wt, b.wr, ch);
        // Only the centre honours KeepCentre; the borders are laid again in full even where they
        // touch the kept part.
        if (centre) strip(xl, yt, xr, yb, sx + b.wl, sy + b.wt, cw, ch, KeepCentre);
        return;
    }

    // Without a mask row: keyed corners, plain edges and centre.
    auto corner = [&](int dx, int dy, int csx, int csy, int cw_, int ch_) {
        // CopyTransRect takes a source rectangle with inclusive edges, hence the - 1: a corner 8
        // wide from column 20 is passed as 20 to 27.
        if (cw_ > 0 && ch_ > 0)
            CopyTransRect(Bitmap, src, dx, dy, win::RECT{csx, csy, csx + cw_ - 1, csy + ch_ - 1}, sFuchsia,
                          CacheInfo, UpdateCorners);
    };
    const bool stretch = (MaskData.DrawMode & dmStretch) != 0;
    auto strip = [&](int x0, int y0, int x1, int y1, int psx, int psy, int pw, int ph) {
        if (x1 <= x0 || y1 <= y0) return;
        if (stretch)
            StretchCopy(Bitmap, x0, y0, x1 - x0, y1 - y0, src, psx, psy, pw, ph);
        else
            Tile(x0, y0, x1, y1, pw, ph,
                 [&](int x, int y, int tw, int th) { PlainCopy(Bitmap, x, y, tw, th, src, psx, psy); });
    };
    corner(R.left, R.top, sx, sy, b.wl, b.wt);
    strip(R.left, yt, R.left + b.wl, yb, sx, sy + b.wt, b.wl, ch);
    strip(xl, R.top, xr, R.top + b.wt, sx + b.wl, sy, cw, b.wt);
    corner(R.left, yb, sx, sy + h - b.wb, b.wl, b.wb);
    strip(xl, yb, xr, R.bottom, sx + b.wl, sy + h - b.wb, cw, b.wb);
    corner(xr, yb, sx + b.wl + cw, sy + h - b.wb, b.wr, b.wb);
    corner(xr, R.top, sx + b.wl + cw, sy, b.wr, b.wt);
    strip(xr, yt, R.right, yb, sx + b.wl + cw, sy + b.wt, b.wr, ch);
    // KeepCentre is not consulted on this path, in keeping with SkinRectCentre reporting no centre
    // for images without mask rows.
    if (centre) strip(xl, yt, xr, yb, sx + b.wl, sy + b.wt, cw, ch);
}

void DrawSmallSkinRect(fw::TBitmap* Bitmap, const win::RECT& R, bool /*Filling*/, const TCacheInfo& CacheInfo,
                       const TsMaskData& MaskData, int State) {
    if (Bitmap == nullptr || MaskData.Bmp || MaskData.Manager == nullptr) return;
    const int W = R.right - R.left, H = R.bottom - R.top;
    // Rejecting a negative MaskType also protects the division below, where -1 would make MaskType
    // * 3 + 3 zero.
    if (W < 2 || H < 2 || MaskData.ImageCount <= 0 || MaskData.MaskType < 0) return;
    fw::TBitmap* src = SkinOf(MaskData.Manager)->MasterBmp.get();
    if (src == nullptr) return;
    const int rw = MaskData.R.right - MaskData.R.left, rh = MaskData.R.bottom - MaskData.R.top;
    // The rectangle holds ImageCount frames side by side and MaskType + 1 layers from top to
    // bottom, each cut into thirds. A 90 x 60 rectangle with three states and one mask layer gives
    // pieces of 10 x 10.
    const int bw = rw / (MaskData.ImageCount * 3), bh = rh / (MaskData.MaskType * 3 + 3);
    if (bw <= 0 || bh <= 0) return;
    int wl = bw, wr = bw, wt = bh, wb = bh;
    // When two pieces do not fit, the width is halved and the right side takes the odd pixel: W =
    // 15 gives 7 and 8, so the corners exactly fill the target. ShrinkBorders gives the odd pixel
    // to the left instead.
    if (W < 2 * bw) wl = W / 2, wr = wl + W % 2;
    if (H < 2 * bh) wt = H / 2, wb = wt + H % 2;
    const int state = std::clamp(State, 0, MaskData.ImageCount - 1);
    // Multiplying before dividing keeps the rounding loss below one pixel: with rw = 101 and three
    // states, state 2 starts at 202 / 3 = 67, not at 2 * 33 = 66.
    const int sx = MaskData.R.left + state * rw / MaskData.ImageCount, sy = MaskData.R.top;
    const int fw_ = bw * 3, fh = bh * 3;  // frame and row size
    const int xl = R.left + wl, xr = R.right - wr, yt = R.top + wt, yb = R.bottom - wb;
    const bool centre = (MaskData.DrawMode & dmCentre) != 0;
    // Source pieces: corners at the frame's corners, edges and centre one third in.
    const int rsx = sx + fw_ - wr, bsy = sy + fh - wb;
    if (MaskData.MaskType != 0) {
        auto copy = [&](int dx, int dy, int w, int h, int psx, int psy, const TCacheInfo& ci) {
            if (w > 0 && h > 0)
                CopyMasterRect(Rect(dx, dy, w, h), Rect(psx, psy, w, h), Bitmap, ci, MaskData);
        };
        copy(R.left, R.top, wl, wt, sx, sy, CacheInfo);
        copy(xr, R.top, wr, wt, rsx, sy, CacheInfo);
        copy(R.left, yb, wl, wb, sx, bsy, CacheInfo);
        copy(xr, yb, wr, wb, rsx, bsy, CacheInfo);
        Tile(xl, R.top, xr, yt, bw, wt,
             [&](int x, int y, int w, int h) { copy(x, y, w, h, sx + bw, sy, CacheInfo); });
        Tile(xl, yb, xr, R.bottom, bw, wb,
             [&](int x, int y, int w, int h) { copy(x, y, w, h, sx + bw, bsy, CacheInfo); });
        Tile(R.left, yt, xl, yb, wl, bh,
             [&](int x, int y, int w, int h) { copy(x, y, w, h, sx, sy + bh, CacheInfo); });
        Tile(xr, yt, R.right, yb, wr, bh,
             [&](int x, int y, int w, int h) { copy(x, y, w, h, rsx, sy + bh, CacheInfo); });
        // The centre passes EmptyCI, while the corners and edges above pass the parent's
        // background for their transparent pixels.
        if (centre)
            Tile(xl, yt, xr, yb, bw, bh,
                 [&](int x, int y, int w, int h) { copy(x, y, w, h, sx + bw, sy + bh, EmptyCI); });
        return;
    }
    auto corner = [&](int dx, int dy, int w, int h, int psx, int psy) {
        if (w > 0 && h > 0)
            CopyTransRect(Bitmap, src, dx, dy, win::RECT{psx, psy, psx + w - 1, psy + h - 1}, sFuchsia,
                          CacheInfo, true);
    };
    const bool stretch = (MaskData.DrawMode & dmStretch) != 0;
    // mayStretch lets a strip insist on tiling even when the image's DrawMode asks for stretching.
    auto strip = [&](int x0, int y0, int x1, int y1, int psx, int psy, int pw, int ph, bool mayStretch) {
        if (x1 <= x0 || y1 <= y0) return;
        if (stretch && mayStretch)
            StretchCopy(Bitmap, x0, y0, x1 - x0, y1 - y0, src, psx, psy, pw, ph);
        else
            Tile(x0, y0, x1, y1, pw, ph,
                 [&](int x, int y, int tw, int th) { PlainCopy(Bitmap, x, y, tw, th, src, psx, psy); });
    };
    corner(R.left, R.top, wl, wt, sx, sy);
    corner(xr, R.top, wr, wt, rsx, sy);
    corner(R.left, yb, wl, wb, sx, bsy);
    corner(xr, yb, wr, wb, rsx, bsy);
    strip(R.left, yt, xl, yb, sx, sy + bh, wl, bh, true);
    strip(xl, R.top, xr, yt, sx + bw, sy, bw, wt, true);
    strip(xl, yb, xr, R.bottom, sx + bw, bsy, bw, wb, true);
    strip(xr, yt, R.right, yb, rsx, sy + bh, wr, bh, false);
    if (centre) strip(xl, yt, xr, yb, sx + bw, sy + bh, bw, bh, false);
}

void DrawSkinGlyph(fw::TBitmap* Bitmap, win::POINT P, int State, int Mode, const TsMaskData& MaskData,
                   const TCacheInfo& CacheInfo) {
    if (Bitmap == nullptr || MaskData.ImageCount <= 0) return;
    const int w = WidthOfImage(MaskData), h = HeightOfImage(MaskData);
    if (w <= 0 || h <= 0) return;
    const int state = std::clamp(State, 0, MaskData.ImageCount - 1);
    // The part of the glyph left of or above the bitmap is cut here, from source and target
    // together. With P.x = -3 and w = 16, the source starts 3 columns into the frame and the
    // target runs from 0 to 12, both inclusive.
    const int dx = P.x < 0 ? -P.x : 0, dy = P.y < 0 ? -P.y : 0;
    if (dx >= w || dy >= h) return;
    // The part of the frame from (dx, dy) to its own right and bottom edges.
    const int fx = MaskData.R.left + state * w;
    const win::RECT src{fx + dx, MaskData.R.top + dy, fx + w - 1, MaskData.R.top + h - 1};
    const win::RECT dst{P.x + dx, P.y + dy, P.x + w - 1, P.y + h - 1};
    if (MaskData.Bmp) {
        fw::TBitmap* own = MaskData.Bmp.get();
        // An own bitmap smaller than the image's rectangle paints nothing; there is no fall back
        // to the master bitmap.
        if (own->Width() >= MaskData.R.right && own->Height() >= MaskData.R.bottom)
            BlendGlyphByMask(dst, src, Bitmap, own, sFuchsia, Mode, MaskData);
        return;
    }
    if (MaskData.Manager == nullptr) return;
    fw::TBitmap* master = SkinOf(MaskData.Manager)->MasterBmp.get();
    if (master == nullptr) return;
    // Mode takes effect inside BlendGlyphByMask for masked images; without a mask it chooses here
    // between a keyed copy and a blend at 0.5.
    if (MaskData.MaskType >= 1)
        BlendGlyphByMask(dst, src, Bitmap, master, sFuchsia, Mode, MaskData);
    else if (Mode == 1)
        CopyTransRect(Bitmap, master, dst.left, dst.top, src, sFuchsia, CacheInfo, true);
    else
        BlendTransRectangle(Bitmap, dst.left, dst.top, master, src, 0.5, kKeyPixel);
}

void BlendGlyphByMask(const win::RECT& DestRect, const win::RECT& SourceRect, fw::TBitmap* Bitmap,
                      fw::TBitmap* SourceBitmap, fw::TColor /*TransColor*/, int Mode,
                      const TsMaskData& MaskData) {
    if (Bitmap == nullptr || SourceBitmap == nullptr || MaskData.MaskType < 0) return;
    // Without mask rows this is a plain colour-keyed copy, and Mode makes no difference.
    if (MaskData.MaskType == 0) {
        CopyTransRectA(Bitmap, SourceBitmap, DestRect.left, DestRect.top, SourceRect, sFuchsia, EmptyCI);
        return;
    }
    if (!Is32(Bitmap) || !Is32(SourceBitmap)) return;
    // Distance from an image row to its mask row: a rectangle 32 high with MaskType 1 has it 16
    // rows lower. The height is clipped by this distance too, so the mask rows are not read past
    // the source's end.
    const int hm = (MaskData.R.bottom - MaskData.R.top) / (MaskData.MaskType + 1);
    int dx = DestRect.left, dy = DestRect.top, sx = SourceRect.left, sy = SourceRect.top;
    // The + 1 turns inclusive edges into a count: 0 to 12 is 13 columns.
    int w = std::min(DestRect.right - DestRect.left, SourceRect.right - SourceRect.left) + 1;
    int h = std::min(DestRect.bottom - DestRect.top, SourceRect.bottom - SourceRect.top) + 1;
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    w = std::min({w, Bitmap->Width() - dx, SourceBitmap->Width() - sx});
    h = std::min({h, Bitmap->Height() - dy, SourceBitmap->Height() - sy - hm});
    if (w <= 0 || h <= 0 || hm <= 0) return;
    // Adding 100 to the mask weakens the glyph: where the mask is 0, d = 200 and s = 50 give (150
    // * 100 + 12800) >> 8 = 108 instead of 50.
    const int raise = Mode == 1 ? 0 : 100;
    for (int row = 0; row < h; ++row) {
        const std::uint8_t* s = At(SourceBitmap, sx, sy + row);
        const std::uint8_t* m = At(SourceBitmap, sx, sy + row + hm);
        std::uint8_t* d = At(Bitmap, dx, dy + row);
        for (int col = 0; col < w; ++col, s += 4, m += 4, d += 4) {
            // The test reads the mask before raise is added, so a pixel whose mask only reaches
            // 255 through the raise is still processed, including its fourth byte.
            if (Value(s) == kKeyPixel || m[2] >= 255) continue;
            for (int c = 0; c < 3; ++c) {
                const int mc = std::min(m[c] + raise, 255);
                d[c] = Clamp255(((d[c] - s[c]) * mc + s[c] * 256) >> 8);
            }
            // Raises the fourth byte towards 255 by the share the mask lets through, using the
            // unraised mask in either mode: d[3] = 100 and m[2] = 55 add 200 * 155 / 255 = 121,
            // giving 221. The value cannot fall or pass 255, and 255 stays as it is.
            d[3] = static_cast<std::uint8_t>(d[3] + (255 - m[2]) * (255 - d[3]) / 255);
        }
    }
}

}  // namespace skin
