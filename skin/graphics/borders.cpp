// Border painting and region cutting.
#include "skin/graphics/borders.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "platform/gdi/gdi.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/skin_arrays.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/graphics_state.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/scanline.h"

namespace skin {

namespace {

// The cache bitmap of a control: 32-bit and as large as its host (or R).
fw::TBitmap* PrepareCache(TsCommonData* SkinData, const win::RECT& R) {
    // A control without a cache bitmap gets null, and the caller then returns before painting
    // anything.
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr) return nullptr;
    // Size is taken from right and bottom rather than from the rectangle's width and height,
    // because painting uses the same coordinates in the cache as on the control.
    int w = R.right, h = R.bottom;
    if (SkinData->HostControl != nullptr) {
        w = std::max(w, SkinData->HostControl->Width());
        h = std::max(h, SkinData->HostControl->Height());
    }
    if (cache->PixelFormat() != fw::pf32bit) cache->SetPixelFormat(fw::pf32bit);
    // The cache grows in either direction but is not shrunk here, so a smaller R keeps the larger
    // bitmap.
    if (cache->Width() < w || cache->Height() < h)
        cache->SetSize(std::max(cache->Width(), w), std::max(cache->Height(), h));
    return cache;
}

// Combines a strip one pixel high, columns x1 up to but not including x2, into the region in
// place. The temporary region is deleted at once, as CombineRgn does not take it over.
void CombineRun(win::HRGN region, int x1, int y, int x2, int mode) {
    win::HRGN run = win::CreateRectRgn(x1, y, x2, y + 1);
    win::CombineRgn(region, region, run, mode);
    win::DeleteObject(run);
}

}  // namespace

// Paints the border in the control's cache, then copies a frame MaxWidth wide to DC. The result is
// R reduced by MaxWidth on each side, the same on every return path, so it tells nothing about
// whether painting took place.
win::RECT PaintBorderFast(win::HDC DC, const win::RECT& R, int MaxWidth, TsCommonData* SkinData, int State) {
    win::RECT inner{R.left + MaxWidth, R.top + MaxWidth, R.right - MaxWidth, R.bottom - MaxWidth};
    // An R too small for two borders gives an empty rectangle instead of an inverted one: R from 0
    // to 10 with MaxWidth 8 gives left 8, right 2, and right is raised to 8.
    inner.right = std::max(inner.right, inner.left);
    inner.bottom = std::max(inner.bottom, inner.top);
    if (SkinData == nullptr) return inner;
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    const fw::TColor bg = GetBGColor(SkinData, State, nullptr);
    TmvBGInfo info;
    fw::TControl* host = SkinData->HostControl;
    if (host != nullptr && host->Parent() != nullptr) GetBGInfo(&info, host->Parent(), false);
    // Without a usable border mask the border is a flat frame in the background colour, drawn
    // straight to DC without the cache.
    if (m == nullptr || !m->IsValidImgIndex(SkinData->BorderMaskIndex)) {
        if (MaxWidth != 0) FillDCBorder(DC, R, MaxWidth, MaxWidth, MaxWidth, MaxWidth, bg);
        return inner;
    }
    const TsMaskData& md = *m->MaskAt(SkinData->BorderMaskIndex);
    int state = State;
    // The state is limited to those the section has; a section with zero states still yields 0.
    if (m->IsValidSkinIndex(SkinData->SectionIndex))
        state = std::clamp(State, 0, std::max(m->SectionAt(SkinData->SectionIndex)->States - 1, 0));
    fw::TBitmap* cache = PrepareCache(SkinData, R);
    if (cache == nullptr) return inner;
    const int hostX = host != nullptr ? host->Left() : 0, hostY = host != nullptr ? host->Top() : 0;
    // A masked image is mixed with what the cache already holds, so the background has to be there
    // before DrawSkinRect runs. It comes from the parent's cached picture, shifted by the
    // control's position, or else is a fill in the background colour.
    if (md.MaskType == 1) {
        if (info.AnswerKind == btCache && info.Bmp != nullptr)
            win::BitBlt(cache->Canvas()->Handle(), R.left, R.top, R.right - R.left, R.bottom - R.top,
                        info.Bmp->Canvas()->Handle(), hostX + info.Offset.x + R.left,
                        hostY + info.Offset.y + R.top, win::SRCCOPY);
        else
            FillDCBorder32(cache, R, md.WL, md.WT, md.WR, md.WB, bg);
    }
    // The corners take the parent's pixels behind the control.
    TCacheInfo ci = BGInfoToCI(info);
    // The offset so far refers to the parent; adding the control's position makes it fit
    // coordinates inside the control.
    if (ci.Ready) ci.X += hostX, ci.Y += hostY;
    DrawSkinRect(cache, R, false, ci, md, state, true);
    if (MaxWidth != 0) {
        const int width = R.right - R.left, height = R.bottom - R.top;
        const win::RECT in{R.left + md.WL, R.top + md.WT, R.right - md.WR, R.bottom - md.WB};
        // These are the strips between the mask's own border and MaxWidth, kept off the opposite
        // border. With MaxWidth 6, WL 4, WR 4 and width 100 the left strip is min(6, 96) - 4 = 2;
        // at width 9 it is min(6, 5) - 4 = 1. A MaxWidth below WL gives 0.
        const int bl = std::max(std::min(MaxWidth, width - md.WR) - md.WL, 0);
        const int bt = std::max(std::min(MaxWidth, height - md.WB) - md.WT, 0);
        const int br = std::max(std::min(MaxWidth, width - md.WL) - md.WR, 0);
        const int bb = std::max(std::min(MaxWidth, height - md.WT) - md.WB, 0);
        FillDCBorder32(cache, in, bl, bt, br, bb, bg);
        win::HDC cacheDC = cache->Canvas()->Handle();
        // When DC is null or the cache's own, the finished pixels stay in the cache and no copy is
        // needed.
        if (DC != nullptr && DC != cacheDC)
            BitBltBorder(DC, R.left, R.top, width, height, cacheDC, R.left, R.top, MaxWidth);
    }
    return inner;
}

// Copies one unscaled piece of a skin image, both rectangles with inclusive ends. With CutRegion,
// pixels of the key colour are left unpainted and their runs are combined into Region, which uses
// the bitmap's coordinates. A null Region still leaves them unpainted but collects nothing.
void CopyMask(int DestX1, int DestY1, int DestX2, int DestY2, int SourceX1, int SourceY1, int SourceX2,
              int SourceY2, fw::TBitmap* Bitmap, win::HRGN Region, const TsMaskData& MaskData,
              bool CutRegion) {
    if (DestX1 < 0 || DestY1 < 0 || DestX2 < 0 || DestY2 < 0 || Bitmap == nullptr ||
        MaskData.Manager == nullptr)
        return;
    if (Bitmap->Width() < 2 || Bitmap->Height() < 2) return;
    fw::TBitmap* src = ImageSource(MaskData);
    if (!scan::Is32(src) || !scan::Is32(Bitmap) || SourceX1 < 0 || SourceY1 < 0) return;
    const bool masked = MaskData.MaskType == 1;
    // The mask lies in the lower half of the image rectangle: at a height of 40, the mask for a
    // source row is 20 rows further down.
    const int maskOffset = masked ? (MaskData.R.bottom - MaskData.R.top) / 2 : 0;
    // Inclusive counts limited to both bitmaps (and the mask rows to the source).
    int rows = std::min({DestY2 - DestY1, Bitmap->Height() - 1 - DestY1,
                         src->Height() - 1 - SourceY1 - maskOffset, SourceY2 - SourceY1}) +
               1;
    int cols = std::min({DestX2 - DestX1, Bitmap->Width() - 1 - DestX1, src->Width() - 1 - SourceX1,
                         SourceX2 - SourceX1}) +
               1;
    // Each limit is a last index minus a first, hence the + 1 above. Rows 5 to 9 in a bitmap 8
    // high give min(4, 2) + 1 = 3 rows: 5, 6 and 7.
    if (rows <= 0 || cols <= 0) return;
    const bool collect = CutRegion && Region != nullptr;
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* s = scan::At(src, SourceX1, SourceY1 + row);
        const std::uint8_t* mrow = scan::At(src, SourceX1, SourceY1 + row + maskOffset);
        std::uint8_t* d = scan::At(Bitmap, DestX1, DestY1 + row);
        // First column of the key run in progress, or -1 outside a run. Collecting runs needs one
        // region call per run instead of one per pixel.
        int start = -1;
        for (int col = 0; col < cols; ++col, s += 4, mrow += 4, d += 4) {
            // The key colour (kKeyPixel: sFuchsia as a pixel) marks transparent pixels.
            const bool key = CutRegion && scan::Value(s) == scan::kKeyPixel;
            if (key) {
                if (start < 0) start = col;
                continue;
            }
            if (start >= 0) {
                if (collect) CombineRun(Region, DestX1 + start, DestY1 + row, DestX1 + col, win::RGN_XOR);
                start = -1;
            }
            if (masked) {
                // The mask byte is the destination's share: 0 gives the source, 255 nearly the
                // destination. With d 200, s 100 and mask 128 the result is (100 * 128 + 25600) >>
                // 8 = 150. The alpha byte stays as it was.
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>(
                        std::clamp(((d[c] - s[c]) * mrow[c] + s[c] * 256) >> 8, 0, 255));
            } else {
                // Without a mask all four bytes are copied, alpha included.
                std::memcpy(d, s, 4);
            }
        }
        if (start >= 0 && collect)
            CombineRun(Region, DestX1 + start, DestY1 + row, DestX1 + cols, win::RGN_DIFF);
    }
}

// Paints a skin border as four corners at original size, four edges and an optional centre.
// Corners may cut Region; edges and centre do not touch it.
void PaintRgnBorder(fw::TBitmap* Bitmap, win::HRGN Region, bool Filling, const TsMaskData& MaskData,
                    int State) {
    if (Bitmap == nullptr || MaskData.Manager == nullptr) return;
    const int W = Bitmap->Width(), H = Bitmap->Height();
    if (W < 2 || H < 2) return;
    fw::TBitmap* src = ImageSource(MaskData);
    // A MaskType of -1 would make the divisor MaskType + 1 below zero.
    if (src == nullptr || MaskData.MaskType < 0) return;
    TsMaskData md = MaskData;
    // An image count below 1 is treated as one image filling the whole bitmap, which also keeps
    // the division by ImageCount valid.
    if (md.ImageCount < 1) {
        md.ImageCount = 1;
        if (md.Bmp) md.R = win::RECT{0, 0, md.Bmp->Width(), md.Bmp->Height()};
    }
    // Border widths shrunk to the bitmap as DrawSkinRect shrinks them.
    int wl = md.WL, wt = md.WT, wr = md.WR, wb = md.WB;
    // For W 11 and two borders of 8, d is 2: the left becomes 6 and the right 8 - 2 - 1 = 5,
    // together 11 again.
    if (W < wl + wr) {
        const int d = (wl + wr - W) / 2;
        wl -= d;
        wr -= d + W % 2;
    }
    if (H < wt + wb) {
        const int d = (wt + wb - H) / 2;
        wt -= d;
        wb -= d + H % 2;
    }
    wl = std::max(wl, 0), wt = std::max(wt, 0), wr = std::max(wr, 0), wb = std::max(wb, 0);
    const int state = std::clamp(State, 0, md.ImageCount - 1);
    // States lie side by side, and a masked image has its mask below. A rectangle 60 wide with
    // three images gives w = 20, so state 2 starts 40 to the right of R.left.
    const int w = (md.R.right - md.R.left) / md.ImageCount, h = (md.R.bottom - md.R.top) / (md.MaskType + 1);
    const int cw = std::max(w - wl - wr, 0), ch = std::max(h - wt - wb, 0);
    const int sx = md.R.left + state * w, sy = md.R.top;
    // StretchBlt would copy colours without applying the mask, so masked images are tiled through
    // CopyMask instead.
    const bool stretch = (md.DrawMode & dmStretch) != 0 && md.MaskType != 1;
    // A whole rectangle cut by the same mask at the same size and state gives the same region: one
    // kept from such a cut is copied rather than cut again run by run (a form's buttons of one size
    // share it). Only the corners cut, so the key holds, with the places, which pixels of the
    // corners' source are the key colour. The pixels are painted all the same.
    win::RECT box{};
    // A region made of several rectangles is not described by its box, so it is cut afresh and not
    // kept.
    const bool wholeRect = Region != nullptr && win::GetRgnBox(Region, &box) == win::SIMPLEREGION;
    std::vector<TsCutRegion>& cuts = GraphicsState().CutRegions;
    std::vector<int> key;
    TsCutRegion* kept = nullptr;
    if (wholeRect) {
        // A fixed group of 18 numbers comes first and the key pixel coordinates follow, so equal
        // vectors mean equal input. The box belongs here because the cut result depends on where
        // the region began.
        key = {md.R.left, md.R.top, md.R.right,    md.R.bottom, md.WL,       md.WT,
               md.WR,     md.WB,    md.ImageCount, md.MaskType, md.DrawMode, state,
               W,         H,        box.left,      box.top,     box.right,   box.bottom};
        const win::RECT corners[4] = {{sx, sy, sx + wl, sy + wt},
                                      {sx, sy + h - wb, sx + wl, sy + h},
                                      {sx + w - wr, sy + h - wb, sx + w, sy + h},
                                      {sx + w - wr, sy, sx + w, sy + wt}};
        for (const win::RECT& c : corners)
            for (int y = std::max<int>(c.top, 0); y < std::min<int>(c.bottom, src->Height()); ++y) {
                const auto* row = static_cast<const std::uint8_t*>(src->ScanLineToRead(y));
                for (int x = std::max<int>(c.left, 0); x < std::min<int>(c.right, src->Width()); ++x)
                    if (scan::Value(row + static_cast<std::ptrdiff_t>(x) * 4) == scan::kKeyPixel) {
                        key.push_back(x);
                        key.push_back(y);
                    }
            }
        for (TsCutRegion& c : cuts)
            if (c.Source == src && c.Key == key) kept = &c;
    }
    // With a kept region CopyMask gets null: it still skips the key pixels, so the painting is
    // identical, but makes no region calls.
    win::HRGN cutInto = kept != nullptr ? nullptr : Region;
    auto piece = [&](int dx1, int dy1, int dx2, int dy2, int sx1, int sy1, int sx2, int sy2, bool cut) {
        // A border of width 0 arrives here with an end one below its start and is dropped.
        if (dx2 < dx1 || dy2 < dy1 || sx2 < sx1 || sy2 < sy1) return;
        CopyMask(dx1, dy1, dx2, dy2, sx1, sy1, sx2, sy2, Bitmap, cutInto, md, cut);
    };
    // After the pieces: the region kept, or the one cut now kept.
    struct Keep {
        fw::TBitmap* src;
        win::HRGN region;
        bool wholeRect;
        TsCutRegion* kept;
        std::vector<TsCutRegion>& cuts;
        std::vector<int>& key;
        // Runs when the function returns, after the last piece has been cut. The locals it refers
        // to are declared before the keep object and so are still alive.
        ~Keep() {
            if (!wholeRect) return;
            if (kept != nullptr) {
                // The kept region's contents are copied into the caller's handle; the list keeps
                // ownership of its own region.
                win::CombineRgn(region, static_cast<win::HRGN>(kept->Region.get()), nullptr, win::RGN_COPY);
                return;
            }
            constexpr std::size_t kKept = 8;
            // At eight entries the one added first goes, whether or not it was used recently.
            if (cuts.size() >= kKept) cuts.erase(cuts.begin());
            // CombineRgn needs an existing region as its destination, so an empty one is created
            // first. The list entry then owns it.
            win::HRGN copy = win::CreateRectRgn(0, 0, 0, 0);
            win::CombineRgn(copy, region, nullptr, win::RGN_COPY);
            cuts.push_back(TsCutRegion{src, std::move(key), std::unique_ptr<void, TsRegionDeleter>(copy)});
        }
    } keep{src, Region, wholeRect, kept, cuts, key};
    // Edges and centre: stretched, or tiled in whole pieces and one shortened piece.
    auto area = [&](int x0, int y0, int x1, int y1, int psx, int psy, int pw, int ph) {
        // Right and bottom are exclusive here, unlike in piece. The check on pw and ph also
        // matters for the loops below, which would not advance with a step of 0.
        if (x1 <= x0 || y1 <= y0 || pw <= 0 || ph <= 0) return;
        if (stretch) {
            win::HDC dc = Bitmap->Canvas()->Handle();
            const int old = win::SetStretchBltMode(dc, win::COLORONCOLOR);
            win::StretchBlt(dc, x0, y0, x1 - x0, y1 - y0, src->Canvas()->Handle(), psx, psy, pw, ph,
                            win::SRCCOPY);
            win::SetStretchBltMode(dc, old);
            return;
        }
        for (int y = y0; y < y1; y += ph)
            for (int x = x0; x < x1; x += pw) {
                // The last tile is shortened to fit: a width of 25 with a piece of 10 gives 10, 10
                // and 5.
                const int tw = std::min(pw, x1 - x), th = std::min(ph, y1 - y);
                piece(x, y, x + tw - 1, y + th - 1, psx, psy, psx + tw - 1, psy + th - 1, false);
            }
    };
    // The corners pass cut as true, so their key pixels stay unpainted; tiles pass false and copy
    // such pixels like others.
    piece(0, 0, wl - 1, wt - 1, sx, sy, sx + wl - 1, sy + wt - 1, true);
    piece(0, H - wb, wl - 1, H - 1, sx, sy + h - wb, sx + wl - 1, sy + h - 1, true);
    // An edge is skipped when the shrunk borders leave no middle part in the source image to
    // repeat.
    if (ch > 0) area(0, wt, wl, H - wb, sx, sy + wt, wl, ch);
    if (cw > 0) area(wl, 0, W - wr, wt, sx + wl, sy, cw, wt);
    if (cw > 0) area(wl, H - wb, W - wr, H, sx + wl, sy + h - wb, cw, wb);
    if (ch > 0) area(W - wr, wt, W, H - wb, sx + w - wr, sy + wt, wr, ch);
    piece(W - wr, H - wb, W - 1, H - 1, sx + w - wr, sy + h - wb, sx + w - 1, sy + h - 1, true);
    piece(W - wr, 0, W - 1, wt - 1, sx + w - wr, sy, sx + w - 1, sy + wt - 1, true);
    // Without Filling or the dmCentre flag the pixels between the borders are left untouched.
    if (Filling && (md.DrawMode & dmCentre) != 0 && cw > 0 && ch > 0)
        area(wl, wt, W - wr, H - wb, sx + wl, sy + wt, cw, ch);
}

}  // namespace skin
