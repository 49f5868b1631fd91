// Span painting: brushes (solid, hatched, pattern) under the binary raster operations.
// Every span write leaves the alpha byte of a 32-bit pixel at 0 (R2_NOP leaves the pixel alone).
#include <algorithm>

#include "platform/gdi/gdi_internal.h"

namespace win::gdi {

// Combines pen `p` and destination `d` bit by bit. The common operations are answered directly.
// For the rest, the four low bits of rop2 - 1 each switch on one pen and destination combination.
// R2_MERGEPEN is 15, so the code is 14 and the last three terms join to p | d. The high byte may
// come out set, so callers mask the result.
std::uint32_t Rop2(int rop2, std::uint32_t p, std::uint32_t d) {
    switch (rop2) {
        case R2_COPYPEN:
            return p;
        case R2_XORPEN:
            return p ^ d;
        case R2_NOT:
            return ~d;
        case R2_NOP:
            return d;
        case R2_BLACK:
            return 0;
        case R2_WHITE:
            return 0xFFFFFFFF;
        default:
            break;
    }
    unsigned code = static_cast<unsigned>(rop2 - 1) & 15u;
    std::uint32_t r = 0;
    if (code & 1) r |= ~p & ~d;
    if (code & 2) r |= ~p & d;
    if (code & 4) r |= p & ~d;
    if (code & 8) r |= p & d;
    return r;
}

namespace {

// The remainder in 0 to m - 1 for positive `m`. C++ gives -3 % 8 as -3, which would index before
// the pattern; this gives 5.
inline int Mod(int a, int m) {
    int r = a % m;
    return r < 0 ? r + m : r;
}

// Whether a pixel lies on a line of the 8 x 8 hatch cell. Masking with 7 also wraps negative
// coordinates correctly: -1 becomes 7.
bool HatchBit(int hatch, int x, int y) {
    x &= 7;
    y &= 7;
    switch (hatch) {
        case HS_HORIZONTAL:
            return y == 7;
        case HS_VERTICAL:
            return x == 7;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            return x == 7 - y;
        case HS_CROSS:
            return x == 7 || y == 7;
        case HS_DIAGCROSS:
            return x == y || x == 7 - y;
        default:
            return false;
    }
}

}  // namespace

// Gathers what the span painters need from the DC and brush. False means there is nothing to paint
// with, as for a null brush or a pattern brush without a bitmap.
bool BrushPaint(DCObj& dc, const BrushObj& brush, int rop2, Paint& out) {
    out = Paint{};
    out.rop2 = rop2;
    // The brush origin is shifted by the DC's device origin, so patterns and hatches line up with
    // coordinates of the target bitmap.
    out.org = {dc.st.brushOrg.x + dc.deviceOrigin.x, dc.st.brushOrg.y + dc.deviceOrigin.y};
    out.textColor = PixelFromColor(dc.st.textColor & 0xFFFFFF);
    out.bkColor = PixelFromColor(dc.st.bkColor & 0xFFFFFF);
    switch (brush.style) {
        case BS_SOLID:
            out.mode = Paint::Mode::Solid;
            out.color = PixelFromColor(BrushColor(dc, brush));
            return true;
        case BS_HATCHED:
            out.mode = Paint::Mode::Hatch;
            out.color = PixelFromColor(BrushColor(dc, brush));
            out.hatch = brush.hatch;
            out.hatchBk = out.bkColor;
            // In transparent background mode PaintSpan leaves the gaps between hatch lines
            // untouched.
            out.hatchOpaque = dc.st.bkMode == OPAQUE;
            return true;
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
        case BS_PATTERN8X8:
            if (!brush.pattern) return false;
            out.mode = Paint::Mode::Pattern;
            // A borrowed pointer: the brush must keep its pattern until painting with `out` is
            // done.
            out.pattern = brush.pattern.get();
            return true;
        default:
            return false;
    }
}

// The brush's colour at one target pixel. It applies neither `rop2` nor `hatchOpaque`; a gap in a
// hatch gives `hatchBk`.
std::uint32_t BrushPixel(const Paint& p, int x, int y) {
    switch (p.mode) {
        case Paint::Mode::Solid:
            return p.color;
        case Paint::Mode::Hatch:
            return HatchBit(p.hatch, x - p.org.x, y - p.org.y) ? p.color : p.hatchBk;
        case Paint::Mode::Pattern: {
            const BitmapObj& pat = *p.pattern;
            int px = Mod(x - p.org.x, pat.width), py = Mod(y - p.org.y, pat.height);
            if (pat.bpp == 1) {
                // One-bit pixels run from the high bit down: px 10 is in byte 1 at shift 5. A set
                // bit takes the background colour and a clear bit the text colour.
                bool one = (pat.Row(py)[px / 8] >> (7 - (px & 7))) & 1;
                return one ? p.bkColor : p.textColor;
            }
            return pat.Get(px, py) & 0xFFFFFF;
        }
        default:
            return p.color;
    }
}

// Paints x0 up to but not including x1 on row `y`. Nothing is clipped here, so the caller must
// keep the span inside the bitmap.
void PaintSpan(BitmapObj& bm, const Paint& p, int y, int x0, int x1) {
    if (x1 <= x0) return;
    if (p.rop2 == R2_NOP) return;
    // The fast path writes whole pixels directly when the colour is constant. Its results must
    // agree with the general loop below.
    if (bm.bpp == 32 && p.mode == Paint::Mode::Solid) {
        std::uint32_t* row = bm.Row32(y);
        std::uint32_t c = p.color & 0xFFFFFF;
        switch (p.rop2) {
            case R2_COPYPEN:
                std::fill(row + x0, row + x1, c);
                return;
            case R2_BLACK:
                std::fill(row + x0, row + x1, 0u);
                return;
            case R2_WHITE:
                std::fill(row + x0, row + x1, 0xFFFFFFu);
                return;
            case R2_NOT:
                for (int x = x0; x < x1; ++x) row[x] = ~row[x] & 0xFFFFFF;
                return;
            case R2_XORPEN:
                for (int x = x0; x < x1; ++x) row[x] = (row[x] ^ c) & 0xFFFFFF;
                return;
            default:
                for (int x = x0; x < x1; ++x) row[x] = Rop2(p.rop2, c, row[x]) & 0xFFFFFF;
                return;
        }
    }
    for (int x = x0; x < x1; ++x) {
        std::uint32_t src;
        switch (p.mode) {
            case Paint::Mode::Solid:
                src = p.color;
                break;
            case Paint::Mode::Hatch: {
                bool on = HatchBit(p.hatch, x - p.org.x, y - p.org.y);
                // Skips the pixel entirely, so the raster operation does not run on transparent
                // gaps either.
                if (!on && !p.hatchOpaque) continue;
                src = on ? p.color : p.hatchBk;
                break;
            }
            case Paint::Mode::Pattern: {
                const BitmapObj& pat = *p.pattern;
                int px = Mod(x - p.org.x, pat.width), py = Mod(y - p.org.y, pat.height);
                if (pat.bpp == 1) {
                    const std::uint8_t* row = pat.Row(py);
                    bool one = (row[px / 8] >> (7 - (px & 7))) & 1;
                    src = one ? p.bkColor : p.textColor;
                } else {
                    src = pat.Get(px, py);
                }
                break;
            }
            default:
                src = p.color;
                break;
        }
        std::uint32_t d = bm.Get(x, y);
        bm.Set(x, y, Rop2(p.rop2, src, d) & 0xFFFFFF);
    }
}

// Paints the part of the region that lies inside the DC's clip. Each band covers rows top to
// bottom - 1, and its entries in `xs` are pairs of left and right edges: with first 4 and count 4
// the spans are xs[4] to xs[5] and xs[6] to xs[7].
void PaintRegion(DCObj& dc, const RegionData& rgn, const Paint& p) {
    BitmapObj* bm = dc.Target();
    if (!bm || rgn.Empty()) return;
    RegionData r = rgn.Intersect(dc.Clip());
    for (const auto& band : r.bands) {
        for (int y = band.top; y < band.bottom; ++y) {
            for (std::uint32_t i = 0; i < band.count; i += 2)
                PaintSpan(*bm, p, y, r.xs[band.first + i], r.xs[band.first + i + 1]);
        }
    }
}

// Cuts the rectangle against each clip band directly, without building a region first. Empty or
// inverted rectangles paint nothing.
void PaintRect(DCObj& dc, const RECT& rc, const Paint& p) {
    BitmapObj* bm = dc.Target();
    if (!bm || rc.left >= rc.right || rc.top >= rc.bottom) return;
    const RegionData& clip = dc.Clip();
    for (const auto& band : clip.bands) {
        if (band.bottom <= rc.top) continue;
        // The bands run from top to bottom, so no later one can reach the rectangle.
        if (band.top >= rc.bottom) break;
        // A band of rows 0 to 10 and a rectangle of rows 5 to 20 leave y0 = 5 and y1 = 10, so rows
        // 5 to 9 are painted.
        int y0 = std::max(band.top, static_cast<int>(rc.top)),
            y1 = std::min(band.bottom, static_cast<int>(rc.bottom));
        for (std::uint32_t i = 0; i < band.count; i += 2) {
            int x0 = std::max(clip.xs[band.first + i], static_cast<int>(rc.left));
            int x1 = std::min(clip.xs[band.first + i + 1], static_cast<int>(rc.right));
            if (x1 <= x0) continue;
            for (int y = y0; y < y1; ++y) PaintSpan(*bm, p, y, x0, x1);
        }
    }
}

}  // namespace win::gdi
