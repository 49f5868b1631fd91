/*
 * Paints and prepares bitmaps and device contexts: plain and border copies, clipping around child
 * controls, channel copies, nine-part template painting, button glyphs and grey tints.
 * ExcludeControls gathers rectangles and leaves the clipping to ExcludeClipRects.
 * PaintControlByTemplate copies its corners through Piece and sends edges and centre through
 * ByMode, which stretches with Piece or repeats with Tile. DrawGlyphEx works on a private 32-bit
 * copy of the glyph, which it may grey with GrayScale before handing it to the blending routines.
 * No state is kept here between calls; two routines read settings from CoreState.
 */
#include "skin/graphics/fills.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/imglist.h"
#include "platform/gdi/gdi.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/scanline.h"

namespace skin {

using scan::At;
using scan::Is32;
using scan::Value;

// ---- Device-context fills and strips ----

void BitBltCopy(win::HDC DestDC, int X, int Y, int Width, int Height, win::HDC SourceDC, int SourceX,
                int SourceY) {
    win::BitBlt(DestDC, X, Y, Width, Height, SourceDC, SourceX, SourceY, win::SRCCOPY);
}

void BitBltCopy(win::HDC DestDC, int X, int Y, int Width, int Height, win::HBITMAP Source, int SourceX,
                int SourceY) {
    win::BitBltFromBitmap(DestDC, X, Y, Width, Height, Source, SourceX, SourceY);
}

namespace {

// The four border strips of a Width x Height area, each copied from the same place of Source.
template <class SourceT>
void CopyBorder(win::HDC DestDC, int X, int Y, int Width, int Height, SourceT Source, int SourceX,
                int SourceY, int BorderWidth) {
    // Source and destination move by the same dx, dy, so each strip lands where it lay in the
    // source.
    auto strip = [&](int dx, int dy, int w, int h) {
        BitBltCopy(DestDC, X + dx, Y + dy, w, h, Source, SourceX + dx, SourceY + dy);
    };
    // The strips meet without overlapping: the left one takes both left corners, the top one the
    // top right corner, the right one the bottom right corner. For 10 x 8 with a border of 2 they
    // are 2 x 8, 8 x 2, 2 x 6 and 6 x 2, together 56 pixels, which is the area less the 6 x 4
    // inside.
    strip(0, 0, BorderWidth, Height);
    strip(BorderWidth, 0, Width - BorderWidth, BorderWidth);
    strip(Width - BorderWidth, BorderWidth, BorderWidth, Height - BorderWidth);
    strip(BorderWidth, Height - BorderWidth, Width - 2 * BorderWidth, BorderWidth);
}

}  // namespace

void BitBltBorder(win::HDC DestDC, int X, int Y, int Width, int Height, win::HDC SourceDC, int SourceX,
                  int SourceY, int BorderWidth) {
    CopyBorder(DestDC, X, Y, Width, Height, SourceDC, SourceX, SourceY, BorderWidth);
}

void BitBltBorder(win::HDC DestDC, int X, int Y, int Width, int Height, win::HBITMAP Source, int SourceX,
                  int SourceY, int BorderWidth) {
    CopyBorder(DestDC, X, Y, Width, Height, Source, SourceX, SourceY, BorderWidth);
}

void ExcludeClipRects(win::HDC DC, const std::vector<win::RECT>& Rects) {
    // Also the way out when the combined region can't be built. The clip is not touched before
    // that region exists, so starting over here cuts nothing twice.
    auto oneByOne = [&] {
        for (const win::RECT& r : Rects) win::ExcludeClipRect(DC, r.left, r.top, r.right, r.bottom);
    };
    // One or two rectangles are cut directly; building a region starts at three.
    if (Rects.size() <= 2) return oneByOne();
    // The rectangles in device coordinates, each put the right way round first as ExcludeClipRect
    // does, taken out of the clip as one region.
    std::vector<char> data(sizeof(win::RGNDATAHEADER) + Rects.size() * sizeof(win::RECT));
    // The block is a header followed directly by the rectangles, the layout ExtCreateRegion reads;
    // three rectangles take 32 + 3 * 16 = 80 bytes.
    win::RGNDATAHEADER header{};
    header.dwSize = sizeof header;
    header.iType = win::RDH_RECTANGLES;
    header.nCount = static_cast<win::DWORD>(Rects.size());
    std::memcpy(data.data(), &header, sizeof header);
    char* out = data.data() + sizeof header;
    for (const win::RECT& r : Rects) {
        win::POINT corners[2] = {{std::min(r.left, r.right), std::min(r.top, r.bottom)},
                                 {std::max(r.left, r.right), std::max(r.top, r.bottom)}};
        // ExcludeClipRect takes logical coordinates but a region selected into the clip is read in
        // device units, so the corners are converted first. Without this a shifted or scaled
        // origin would cut the wrong place.
        if (!win::LPtoDP(DC, corners, 2)) return oneByOne();
        const win::RECT d{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        std::memcpy(out, &d, sizeof d);
        out += sizeof d;
    }
    win::HRGN area = win::ExtCreateRegion(nullptr, static_cast<win::DWORD>(data.size()),
                                          reinterpret_cast<const win::RGNDATA*>(data.data()));
    if (area == nullptr) return oneByOne();
    // The clip works with a copy of the region, so the handle can be deleted right after.
    win::ExtSelectClipRgn(DC, area, win::RGN_DIFF);
    win::DeleteObject(area);
}

void ExcludeControls(win::HDC DC, fw::TWinControl* Control, TmvCtrlType, int OffsetX, int OffsetY) {
    // With StdTransparency set, nothing is cut out and the parent paints beneath its graphic
    // children as well.
    if (CoreState().StdTransparency || Control == nullptr) return;
    std::vector<win::RECT> cut;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* child = Control->Controls(i);
        // Only visible graphic children count; windowed children are left in the clip, and so are
        // splitters, which are recognised by class name.
        if (child == nullptr || !child->Is<fw::TGraphicControl>() || !child->Visible() ||
            child->InheritsFrom("TsSplitter"))
            continue;
        // The bounds are relative to Control; the offsets carry them to where Control lies in DC.
        const win::RECT b = child->BoundsRect();
        cut.push_back(win::RECT{b.left + OffsetX, b.top + OffsetY, b.right + OffsetX, b.bottom + OffsetY});
    }
    ExcludeClipRects(DC, cut);
}

// ---- Channels ----

void CopyImage(fw::TBitmap* Bitmap, fw::TCustomImageList* ImageList, int Index) {
    if (Bitmap == nullptr || ImageList == nullptr) return;
    Bitmap->SetSize(ImageList->Width(), ImageList->Height());
    // A list without a background colour gets sFuchsia, so the pixels its image leaves open show
    // that colour. The fill has to come before the draw, which goes on top of it.
    const fw::TColor back =
        ImageList->BkColor() == fw::clNone ? static_cast<fw::TColor>(sFuchsia) : ImageList->BkColor();
    Bitmap->Canvas()->Brush()->SetColor(back);
    Bitmap->Canvas()->FillRect(win::RECT{0, 0, Bitmap->Width(), Bitmap->Height()});
    ImageList->Draw(Bitmap->Canvas(), 0, 0, Index, true);
}

void CopyChannel32(fw::TBitmap* Bitmap1, fw::TBitmap* Bitmap2, int Channel) {
    // Channel is the byte offset within a pixel: 0 blue, 1 green, 2 red, 3 alpha. Another value
    // would reach into neighbouring pixels.
    if (!Is32(Bitmap1) || !Is32(Bitmap2) || Channel < 0 || Channel > 3) return;
    // Only the area common to both bitmaps is copied; the rest of a larger Bitmap1 keeps its
    // values.
    const int w = std::min(Bitmap1->Width(), Bitmap2->Width());
    const int h = std::min(Bitmap1->Height(), Bitmap2->Height());
    for (int y = 0; y < h; ++y) {
        auto* d = static_cast<std::uint8_t*>(Bitmap1->ScanLine(y));
        const auto* s = static_cast<const std::uint8_t*>(Bitmap2->ScanLine(y));
        for (int x = 0; x < w; ++x) d[4 * x + Channel] = s[4 * x + Channel];
    }
}

void CopyChannel(fw::TBitmap* Bitmap32, fw::TBitmap* Bitmap8, int Channel, bool From32) {
    // The 8-bit side is addressed as one byte per pixel, so another format is refused instead of
    // being read with the wrong step.
    if (!Is32(Bitmap32) || Bitmap8 == nullptr || Bitmap8->PixelFormat() != fw::pf8bit || Channel < 0 ||
        Channel > 3)
        return;
    const int w = std::min(Bitmap32->Width(), Bitmap8->Width());
    const int h = std::min(Bitmap32->Height(), Bitmap8->Height());
    for (int y = 0; y < h; ++y) {
        auto* p32 = static_cast<std::uint8_t*>(Bitmap32->ScanLine(y));
        auto* p8 = static_cast<std::uint8_t*>(Bitmap8->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            // From32 takes the channel out into the 8-bit bitmap; otherwise the 8-bit values are
            // put into that channel and the other three bytes stay.
            if (From32)
                p8[x] = p32[4 * x + Channel];
            else
                p32[4 * x + Channel] = p8[x];
        }
    }
}

// ---- Templates ----

namespace {

// Copies (stretch false) or stretches the source area over the destination area; empty areas paint
// nothing.
void Piece(win::HDC dst, int dx, int dy, int dw, int dh, win::HDC src, int sx, int sy, int sw, int sh,
           bool stretch) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (stretch)
        win::StretchBlt(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, win::SRCCOPY);
    else
        win::BitBlt(dst, dx, dy, dw, dh, src, sx, sy, win::SRCCOPY);
}

// Covers the destination area with copies of a source piece, starting at its top-left, the last
// copies in each direction shortened. Copies wholly outside the limits (the destination bitmap's
// size) are not made, so a huge area costs no more than the bitmap.
void Tile(const win::SIZE& limits, win::HDC dst, int dx, int dy, int dw, int dh, win::HDC src, int sx, int sy,
          int sw, int sh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // Whole copies above or left of the bitmap are skipped in steps of the piece size, which keeps
    // the pattern in phase. With dy -25 and sh 10 the first row starts at 20, so it is painted
    // from -5 and still covers row 0.
    const int firstY = dy >= 0 ? 0 : (-dy / sh) * sh, firstX = dx >= 0 ? 0 : (-dx / sw) * sw;
    for (int y = firstY; y < dh && dy + y < limits.cy; y += sh)
        for (int x = firstX; x < dw && dx + x < limits.cx; x += sw)
            Piece(dst, dx + x, dy + y, std::min(sw, dw - x), std::min(sh, dh - y), src, sx, sy,
                  std::min(sw, dw - x), std::min(sh, dh - y), false);
}

// Paints one edge or the centre by its mode: 1 stretches, 0 tiles, anything else paints nothing.
void ByMode(int mode, const win::SIZE& limits, win::HDC dst, int dx, int dy, int dw, int dh, win::HDC src,
            int sx, int sy, int sw, int sh) {
    if (mode == 1)
        Piece(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, true);
    else if (mode == 0)
        Tile(limits, dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
}

}  // namespace

void PaintControlByTemplate(fw::TBitmap* DestBitmap, fw::TBitmap* SourceBitmap, const win::RECT& DestRect,
                            const win::RECT& SourceRect, const win::RECT& BorderWidths,
                            const win::RECT& MaxBorderWidths, const win::RECT& EdgeModes, int CenterMode,
                            bool PaintCenter) {
    if (DestBitmap == nullptr || SourceBitmap == nullptr) return;
    win::HDC dst = DestBitmap->Canvas()->Handle();
    win::HDC src = SourceBitmap->Canvas()->Handle();
    // This mode drops surplus lines when shrinking instead of merging them, so stretching creates
    // no mixed colours.
    win::SetStretchBltMode(dst, win::COLORONCOLOR);
    const win::RECT& A = BorderWidths;
    const win::RECT& D = DestRect;
    const win::RECT& S = SourceRect;
    // The limited widths say how deep each border is really painted, while the full widths in A
    // still decide where edges and centre begin.
    const int cl = std::min(A.left, MaxBorderWidths.left), cr = std::min(A.right, MaxBorderWidths.right);
    const int ct = std::min(A.top, MaxBorderWidths.top), cb = std::min(A.bottom, MaxBorderWidths.bottom);

    // Corners: the full border width for the limited height, then the limited width for the rest.
    Piece(dst, D.left, D.top, A.left, ct, src, S.left, S.top, A.left, ct, false);
    if (ct != A.top)
        Piece(dst, D.left, D.top + ct, cl, A.top - ct, src, S.left, S.top + ct, cl, A.top - ct, false);
    // Lower corners are measured up from the bottom edge: the full-width piece lies on the edge
    // itself and the narrow one above it.
    Piece(dst, D.left, D.bottom - cb, A.left, cb, src, S.left, S.bottom - cb, A.left, cb, false);
    if (cb != A.bottom)
        Piece(dst, D.left, D.bottom - A.bottom, cl, A.bottom - cb, src, S.left, S.bottom - A.bottom, cl,
              A.bottom - cb, false);
    Piece(dst, D.right - A.right, D.top, A.right, ct, src, S.right - A.right, S.top, A.right, ct, false);
    if (ct != A.top)
        Piece(dst, D.right - cr, D.top + ct, cr, A.top - ct, src, S.right - cr, S.top + ct, cr, A.top - ct,
              false);
    Piece(dst, D.right - A.right, D.bottom - cb, A.right, cb, src, S.right - A.right, S.bottom - cb, A.right,
          cb, false);
    if (cb != A.bottom)
        Piece(dst, D.right - cr, D.bottom - A.bottom, cr, A.bottom - cb, src, S.right - cr,
              S.bottom - A.bottom, cr, A.bottom - cb, false);

    // A source no larger than its two borders has no middle; the size becomes 0, and Piece and
    // Tile then paint nothing. A source 30 wide with borders of 8 has 14 left, which tiled over a
    // destination 100 wide gives 84 / 14 = 6 copies.
    const int cx = std::max<int>(0, S.right - S.left - A.right - A.left);
    const int cy = std::max<int>(0, S.bottom - S.top - A.bottom - A.top);
    const int innerW = D.right - D.left - A.left - A.right, innerH = D.bottom - D.top - A.top - A.bottom;
    const win::SIZE limits{DestBitmap->Width(), DestBitmap->Height()};

    // Edges lie between the corners at full border width but are only as deep as the limited
    // width, in source and destination alike.
    ByMode(EdgeModes.left, limits, dst, D.left, D.top + A.top, cl, innerH, src, S.left, S.top + A.top, cl,
           cy);
    ByMode(EdgeModes.top, limits, dst, D.left + A.left, D.top, innerW, ct, src, S.left + A.left, S.top, cx,
           ct);
    ByMode(EdgeModes.right, limits, dst, D.right - cr, D.top + A.top, cr, innerH, src, S.right - cr,
           S.top + A.top, cr, cy);
    ByMode(EdgeModes.bottom, limits, dst, D.left + A.left, D.bottom - cb, innerW, cb, src, S.left + A.left,
           S.bottom - cb, cx, cb);
    if (PaintCenter)
        ByMode(CenterMode, limits, dst, D.left + A.left, D.top + A.top, innerW, innerH, src, S.left + A.left,
               S.top + A.top, cx, cy);
}

// ---- Button glyphs ----

void DrawGlyphEx(fw::TBitmap* Glyph, fw::TBitmap* DestBitmap, const win::RECT& R, int NumGlyphs, bool Enabled,
                 TsDisabledGlyphKind DisabledGlyphKind, int State, int Blend, bool Down, bool) {
    if (Glyph == nullptr || !Is32(DestBitmap) || Glyph->Width() < 1 || Glyph->Height() < 1) return;
    // Greying and the format change are made on this copy, so the caller's glyph stays as it is.
    auto work = std::make_unique<fw::TBitmap>();
    work->Assign(Glyph);
    work->SetPixelFormat(fw::pf32bit);
    const int W = work->Width(), H = work->Height();
    // The transparent colour is taken from the bottom left pixel of the picture, or of a cell when
    // x is the cell's first column.
    auto bottomLeft = [&](int x) { return Value(At(work.get(), x, H - 1)); };
    // Blending by Blend applies in state 0 only; a Blend of 30 gives a weight of 0.3.
    const bool blendedLook = State == 0 && Blend >= 1;
    const double weight = Blend / 100.0;

    if (NumGlyphs <= 1) {
        // Right and bottom are inclusive here, hence the - 1.
        const win::RECT whole{0, 0, W - 1, H - 1};
        std::uint32_t trans = bottomLeft(0);
        if (Enabled) {
            if (blendedLook)
                BlendTransRectangle(DestBitmap, R.left, R.top, work.get(), whole, weight, scan::kKeyPixel);
            else
                CopyTransBitmaps(DestBitmap, work.get(), R.left, R.top, TsColor::FromC(SwapColor(trans)));
            return;
        }
        if ((DisabledGlyphKind & dgGrayed) != 0) {
            GrayScale(work.get());
            // Greying changes the transparent pixels too, so the key must be read again: red 255,
            // green 0, blue 255 turns into 170 in all three, and the old key would no longer
            // match.
            trans = bottomLeft(0);
        }
        if ((DisabledGlyphKind & dgBlended) != 0)
            BlendTransRectangle(DestBitmap, R.left, R.top, work.get(), whole, 0.5, trans);
        else
            CopyTransBitmaps(DestBitmap, work.get(), R.left, R.top, TsColor::FromC(SwapColor(trans)));
        return;
    }

    // The division rounds down: a strip 50 wide with 3 glyphs has cells of 16, and its last 2
    // columns are not used.
    const int cellWidth = W / NumGlyphs;
    if (cellWidth < 1) return;
    // The format is asked of Glyph and not of the copy, which is 32-bit by now. A hot cell of 0
    // means that the hot state shares the normal picture.
    const int hotCell = (Glyph->PixelFormat() == fw::pf4bit || CoreState().mvOldGlyphsOrder) ? 0 : 1;
    // Cell 0 serves state 0 and every disabled state.
    int cell = 0;
    if (Enabled && State == 1) {
        cell = hotCell;
    } else if (Enabled && State == 2) {
        // A pressed button uses cell 2, or cell 3 while Down. A strip too short for that falls
        // back to the hot cell: with 2 glyphs in the newer order, that is cell 1.
        const int pressed = Down ? 3 : 2;
        cell = pressed < NumGlyphs ? pressed : std::min(hotCell, NumGlyphs - 1);
    }
    // Inclusive edges again: cell 2 of width 16 covers columns 32 to 47.
    const win::RECT cellRect{cell * cellWidth, 0, cell * cellWidth + cellWidth - 1, H - 1};
    const TCacheInfo ci = MakeCacheInfo(DestBitmap);
    if (Enabled) {
        CopyTransRectA(DestBitmap, work.get(), R.left, R.top, cellRect,
                       SwapColor(bottomLeft(cell * cellWidth)), ci);
    } else if (!blendedLook) {
        // A disabled glyph takes its key from the first cell, the one it is drawn from.
        CopyTransRectA(DestBitmap, work.get(), R.left, R.top, cellRect, SwapColor(bottomLeft(0)), ci);
    } else {
        // In a strip, Blend changes the disabled look only; enabled cells are copied at full
        // strength.
        BlendTransRectangle(DestBitmap, R.left, R.top, work.get(), cellRect, weight, scan::kKeyPixel);
    }
}

// ---- Whole-bitmap tints ----

namespace {

// Calls f on every pixel of a 32-bit bitmap.
template <class F>
void ForEachPixel(fw::TBitmap* Bitmap, F&& f) {
    if (!Is32(Bitmap)) return;
    for (int y = 0; y < Bitmap->Height(); ++y) {
        // The address is fetched anew for each row, so nothing is assumed about how rows follow
        // one another in memory.
        std::uint8_t* p = At(Bitmap, 0, y);
        for (int x = 0; x < Bitmap->Width(); ++x, p += 4) f(p);
    }
}

inline void GreyPixel(std::uint8_t* p) {
    // The sum is formed as an int, so it can't overflow a byte; 30, 60 and 120 all become 70. The
    // alpha byte p[3] is not touched.
    p[0] = p[1] = p[2] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
}

}  // namespace

void GrayScale(fw::TBitmap* Bitmap) {
    ForEachPixel(Bitmap, GreyPixel);
}

void GrayScaleTrans(fw::TBitmap* Bitmap, std::uint32_t TransColor) {
    ForEachPixel(Bitmap, [&](std::uint8_t* p) {
        // Pixels of the transparent colour are left out so that they still match TransColor when
        // the bitmap is drawn with that key later.
        if (Value(p) != TransColor) GreyPixel(p);
    });
}

}  // namespace skin
