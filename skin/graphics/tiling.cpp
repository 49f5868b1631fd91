// Texture tiling in the skin's fill modes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/consts.h"
#include "skin/core/skin_data.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/scanline.h"

namespace skin {

namespace {

// A rectangle with no width or height. The functions below store it in R to tell the caller that
// no part of the area remains to be painted.
constexpr win::RECT kNothingLeft{-1, -1, -1, -1};

// A BitBlt of w x h from (sx, sy) of src, limited to the source bitmap.
void Blit(win::HDC dst, int x, int y, int w, int h, fw::TBitmap* src, int sx, int sy) {
    // A negative source offset moves the target along and shrinks the copy by the same amount: sx
    // = -3 with w = 10 gives x + 3, w = 7, sx = 0. The limits that follow are those of the whole
    // bitmap, not of a tile within it.
    if (sx < 0) x -= sx, w += sx, sx = 0;
    if (sy < 0) y -= sy, h += sy, sy = 0;
    w = std::min(w, src->Width() - sx);
    h = std::min(h, src->Height() - sy);
    if (w <= 0 || h <= 0) return;
    win::BitBlt(dst, x, y, w, h, src->Canvas()->Handle(), sx, sy, win::SRCCOPY);
}

}  // namespace

// Tiles R by copying memory rows, leaving out the pixels inside Keep. A false answer means nothing
// was written, so another way of painting can still be used; true also covers an R that lies
// wholly outside the target.
bool TileRows32(fw::TBitmap* Target, const win::RECT& R, fw::TBitmap* Tile, const win::RECT& Keep) {
    if (!scan::Is32(Target) || !scan::Is32(Tile)) return false;
    const int tw = Tile->Width(), th = Tile->Height();
    if (tw <= 0 || th <= 0) return false;
    // The copies go through the canvas's clip and origins; the rows are written as they stand.
    const win::HDC dc = Target->Canvas()->Handle();
    win::POINT viewport{}, window{};
    win::GetViewportOrgEx(dc, &viewport);
    win::GetWindowOrgEx(dc, &window);
    if (viewport.x != 0 || viewport.y != 0 || window.x != 0 || window.y != 0) return false;
    // GetClipRgn copies into a region that must already exist, hence the empty one. It answers 0
    // only when the context has no clip region; a clip or an error both end the direct path.
    const win::HRGN clip = win::CreateRectRgn(0, 0, 0, 0);
    const int clipped = win::GetClipRgn(dc, clip);
    win::DeleteObject(clip);
    if (clipped != 0) return false;
    // Limiting to the target keeps the row writes inside its memory. As x0 and y0 are never less
    // than R.left and R.top, the remainders taken below cannot be negative.
    const int x0 = std::max<int>(R.left, 0), x1 = std::min<int>(R.right, Target->Width());
    const int y0 = std::max<int>(R.top, 0), y1 = std::min<int>(R.bottom, Target->Height());
    if (x0 >= x1 || y0 >= y1) return true;
    // Columns [from, to) of a row, the tiles counted from R's left.
    auto span = [&](std::uint8_t* to, const std::uint8_t* from, int x, int end) {
        // The first piece may start inside a tile, later ones start at column 0. With tw = 16,
        // R.left = 10, x = 30 and end = 50, c is 4: 12 pixels are copied from column 4, then 8
        // from column 0.
        int c = (x - R.left) % tw;
        while (x < end) {
            const int w = std::min(tw - c, end - x);
            std::memcpy(to + static_cast<std::ptrdiff_t>(x) * 4, from + static_cast<std::ptrdiff_t>(c) * 4,
                        static_cast<std::size_t>(w) * 4);
            x += w;
            c = 0;
        }
    };
    const bool keeps = Keep.left < Keep.right && Keep.top < Keep.bottom;
    // Rows lie a fixed step apart in both bitmaps (negative bottom-up).
    const scan::Rows rows(Target);
    const scan::RowsToRead tile(Tile);
    auto row = [&](int y) {
        std::uint8_t* to = rows.Row(y);
        const std::uint8_t* from = tile.Row((y - R.top) % th);
        if (keeps && y >= Keep.top && y < Keep.bottom) {
            // The row is written left of Keep and then right of it. Both limits are clamped to
            // x0..x1, so when Keep lies beside the visible part one span is empty and the other
            // covers the whole row.
            span(to, from, x0, std::min<int>(x1, std::max<int>(x0, Keep.left)));
            span(to, from, std::max<int>(x0, std::min<int>(x1, Keep.right)), x1);
        } else {
            span(to, from, x0, x1);
        }
    };
    // Bottom-up bitmaps are walked from the last row up, so that memory is still written in
    // ascending order.
    const bool bottomUp = rows.step < 0;
    if (bottomUp)
        for (int y = y1 - 1; y >= y0; --y) row(y);
    else
        for (int y = y0; y < y1; ++y) row(y);
    return true;
}

// Paints R from a graphic or from the skin image and turns R into what the caller still has to
// paint. A usable graphic wins, and Mode is then ignored. R stays unchanged when there is no
// source or the tile or R is empty.
void TileBitmap(fw::TCanvas* Canvas, win::RECT& R, fw::TGraphic* Graphic, const TsMaskData& MaskData,
                int Mode) {
    if (Canvas == nullptr) return;
    if (Graphic != nullptr && Graphic->Width() > 0 && Graphic->Height() > 0) {
        TileBitmap(Canvas, static_cast<const win::RECT&>(R), Graphic);
        R = kNothingLeft;
        return;
    }
    fw::TBitmap* src = ImageSource(MaskData);
    if (src == nullptr) return;
    win::RECT tile = MaskData.R;
    // An empty tile rectangle stands for the whole picture only when the mask data has a bitmap of
    // its own; otherwise the size test below ends the call.
    if ((tile.right <= tile.left || tile.bottom <= tile.top) && MaskData.Bmp)
        tile = win::RECT{0, 0, src->Width(), src->Height()};
    const int tw = tile.right - tile.left, th = tile.bottom - tile.top;
    if (tw <= 0 || th <= 0 || R.right <= R.left || R.bottom <= R.top) return;
    win::HDC dc = Canvas->Handle();
    auto copy = [&](int x, int y, int w, int h) { Blit(dc, x, y, w, h, src, tile.left, tile.top); };
    auto stretch = [&](int x, int y, int w, int h) {
        if (w <= 0 || h <= 0) return;
        // COLORONCOLOR drops or repeats pixels instead of mixing them. The old mode is put back
        // because the context belongs to the canvas.
        const int old = win::SetStretchBltMode(dc, win::COLORONCOLOR);
        win::StretchBlt(dc, x, y, w, h, src->Canvas()->Handle(), tile.left, tile.top, tw, th, win::SRCCOPY);
        win::SetStretchBltMode(dc, old);
    };
    switch (Mode) {
        case fmStretched:
            stretch(R.left, R.top, R.right - R.left, R.bottom - R.top);
            R = kNothingLeft;
            return;
        case fmStretchHorz:
            // The tile keeps its own height, and R shrinks to the part below it: with th = 20, an
            // R from 0 to 100 becomes 20 to 100.
            stretch(R.left, R.top, R.right - R.left, th);
            R.top += th;
            return;
        case fmStretchVert:
            stretch(R.left, R.top, tw, R.bottom - R.top);
            R.left += tw;
            return;
        case fmDisTiled: {
            int y = R.top;
            while (y < R.bottom - th) {
                int x = R.left;
                while (x < R.right - tw) {
                    copy(x, y, tw, th);
                    x += tw;
                }
                copy(x, y, R.right - x, th);
                y += th;
            }
            R = kNothingLeft;
            return;
        }
        default:
            break;
    }
    const win::RECT entry = R;
    // The loops stop while a last piece of at least one pixel remains. A width of 100 with tw = 32
    // gives xEnd = 68: full columns at 0, 32 and 64, then one of 4 at 96. A width of 96 ends with
    // a full column at 64.
    int xEnd = R.right - tw, yEnd = R.bottom - th;
    switch (Mode) {
        case fmTiledHorz:
            yEnd = R.top;
            break;
        case fmTiledVert:
            xEnd = R.left;
            break;
        case fmTileHorBtm:
            // Moving R.top makes the columns start at the bottom strip, and the equal yEnd leaves
            // one copy per column.
            R.top = R.bottom - th;
            yEnd = R.top;
            break;
        case fmTiled:
            break;
        default:  // fmTileVertRight and every other mode
            R.left = R.right - tw;
            break;
    }
    // Reads R.top and yEnd as the switch above has set them, so it must not be called earlier.
    auto column = [&](int x, int w) {
        int y = R.top;
        while (y < yEnd) {
            copy(x, y, w, th);
            y += th;
        }
        copy(x, y, w, R.bottom - y);
    };
    int x = entry.left;
    while (x < xEnd) {
        column(x, tw);
        x += tw;
    }
    column(x, R.right - x);
    switch (Mode) {
        case fmTiled:
            R = kNothingLeft;
            break;
        case fmTiledHorz:
            R = win::RECT{entry.left, entry.top + th, entry.right, entry.bottom};
            break;
        case fmTiledVert:
            R = win::RECT{entry.left + tw, entry.top, entry.right, entry.bottom};
            break;
        case fmTileHorBtm:
            R = win::RECT{entry.left, entry.top, entry.right, entry.bottom - th};
            break;
        case fmTileVertRight:
            R = win::RECT{entry.left, entry.top, entry.right - tw, entry.bottom};
            break;
        default:
            R = win::RECT{entry.right - tw, entry.top, entry.right, entry.bottom};
            break;
    }
}

// Tiles through CopyMasterRect, for fmTiled and fmDisTiled only; other modes leave R as it was.
void TileMasked(fw::TBitmap* Bitmap, win::RECT& R, const TCacheInfo& CacheInfo, int Mode,
                const TsMaskData& MaskData) {
    if (Bitmap == nullptr || MaskData.Manager == nullptr) return;
    if (Mode != fmTiled && Mode != fmDisTiled) return;
    // The master is split into ImageCount cells across and two halves down, so 120 x 40 with three
    // images gives tiles of 40 x 20. A count below 1 is taken as 1, which also avoids a division
    // by zero.
    const int count = std::max<int>(MaskData.ImageCount, 1);
    const int tw = (MaskData.R.right - MaskData.R.left) / count,
              th = (MaskData.R.bottom - MaskData.R.top) / 2;
    if (tw <= 0 || th <= 0) return;
    auto tile = [&](int x, int y, int right) {
        CopyMasterRect(win::RECT{x, y, right, y + th}, MaskData.R, Bitmap, CacheInfo, MaskData);
    };
    // lastY starts at R.top for an R no wider than one tile: the loop is then skipped and the
    // bottom band covers all of R.
    int x = R.left, lastY = R.top;
    while (x < R.right - tw) {
        int y = R.top;
        while (y < R.bottom - th) {
            tile(x, y, x + tw);
            y += th;
        }
        lastY = y;
        x += tw;
    }
    if (Mode == fmTiled) {
        for (int y = R.top; y < R.bottom - th; y += th) tile(x, y, R.right);
        R = kNothingLeft;
        return;
    }
    // The bands left over at the bottom and at the right.
    const win::RECT bands[] = {{R.left, lastY, R.right, R.bottom}, {x, R.top, R.right, R.bottom}};
    for (const win::RECT& b : bands) {
        if (b.right <= b.left || b.bottom <= b.top) continue;
        // A ready cache supplies the background at the same place, shifted by its X and Y;
        // otherwise the bands get the plain fallback colour.
        if (CacheInfo.Ready && CacheInfo.Bmp != nullptr)
            Blit(Bitmap->Canvas()->Handle(), b.left, b.top, b.right - b.left, b.bottom - b.top, CacheInfo.Bmp,
                 b.left + CacheInfo.X, b.top + CacheInfo.Y);
        else if (scan::Is32(Bitmap))
            FillRect32(Bitmap, b, CacheInfo.FallbackColor);
        else
            FillDC(Bitmap->Canvas()->Handle(), b, CacheInfo.FallbackColor);
    }
    R = kNothingLeft;
}

}  // namespace skin
