// Blits: BitBlt, StretchBlt, PatBlt, MaskBlt, AlphaBlend, GradientFill, TransparentBlt and the DIB
// blits. Source and destination are clipped to both bitmaps and to the destination's clip.
//
// Alpha bytes of 32-bit pixels: raster operations that use the source work on all four bytes (the
// pattern's alpha is 0), so SRCCOPY copies alpha; operations without a source are fills and write
// alpha 0. AlphaBlend blends all four bytes.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/gdi_internal.h"
#include "platform/sys/optional_entries.h"

namespace win::gdi {
// Draws rectangles of pixels into a device context's bitmap, taken from another bitmap, a brush or
// a colour gradient. Entry points resolve their handles under the lock, convert positions to
// surface coordinates and fill BlitArgs for DoBlit (same-size copies) or StretchArgs for DoStretch
// (scaling, colour keys, blending); MaskBlt and GradientFill run their own pixel loops. Every
// write passes through the ForClipped helpers, which hand out only spans inside the destination's
// clip, while SourceReader translates between monochrome and colour. The DIB functions turn their
// bits into a bitmap, select it into a temporary DC and call BitBlt or StretchBlt.
std::shared_ptr<BitmapObj> BitmapFromDib(const BITMAPINFO* info, const void* bits, UINT usage, UINT start,
                                         UINT lines);

namespace {

// Bit i of a raster code is the result for pattern = bit 2, source = bit 1 and destination = bit 0
// of i. The source matters when the entries with source 1 (bits 2, 3, 6, 7) differ from those with
// source 0. For 0xCC that compares 0x33 with 0x00, so the source is used; for 0x5A both sides give
// 0x12, so it is not.
inline bool UsesSource(std::uint8_t code) {
    return ((code >> 2) & 0x33) != (code & 0x33);
}
// The high nibble holds the results for pattern 1, the low nibble those for pattern 0. 0xF0 has F
// against 0 and needs a pattern; 0xCC has C against C and does not.
inline bool UsesPattern(std::uint8_t code) {
    return ((code >> 4) & 0x0F) != (code & 0x0F);
}

// Applies the code's truth table to all 32 bits at once. The cases are shortcuts that must give
// exactly what the loop below gives. For 0xB8, bits 3, 4, 5 and 7 are set, which reduces to the
// pattern where the source is 0 and the destination where it is 1.
inline std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    switch (code) {
        case 0xCC:
            return s;
        case 0xEE:
            return s | d;
        case 0x88:
            return s & d;
        case 0x66:
            return s ^ d;
        case 0x44:
            return s & ~d;
        case 0x33:
            return ~s;
        case 0x11:
            return ~(s | d);
        case 0xC0:
            return p & s;
        case 0xBB:
            return ~s | d;
        case 0xF0:
            return p;
        case 0x5A:
            return p ^ d;
        case 0x55:
            return ~d;
        case 0x00:
            return 0;
        case 0xFF:
            return 0xFFFFFFFF;
        case 0xAA:
            return d;
        case 0xB8:
            return (p & ~s) | (d & s);
        case 0xE2:
            return (d & ~s) | (p & s);
        default:
            break;
    }
    std::uint32_t r = 0;
    // Each set bit of the code adds one product term: bit 6 (binary 110) contributes p & s & ~d.
    // The eight terms are disjoint, so OR joins them without interference.
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// Calls fn(y, x0, x1) for every clipped span of the destination rectangle (surface coordinates).
template <typename Fn>
void ForClipped(DCObj& dc, const RECT& rc, Fn&& fn) {
    if (rc.left >= rc.right || rc.top >= rc.bottom) return;
    const RegionData& clip = dc.Clip();
    for (const auto& band : clip.bands) {
        if (band.bottom <= rc.top) continue;
        // Bands are taken to be sorted from top to bottom, so the first one that starts below the
        // rectangle ends the search.
        if (band.top >= rc.bottom) break;
        int y0 = std::max(band.top, static_cast<int>(rc.top)),
            y1 = std::min(band.bottom, static_cast<int>(rc.bottom));
        // A band's x values are stored as pairs of left and right edge, and count is the number of
        // values, not of pairs; hence the step of 2.
        for (std::uint32_t i = 0; i < band.count; i += 2) {
            int x0 = std::max(clip.xs[band.first + i], static_cast<int>(rc.left));
            int x1 = std::min(clip.xs[band.first + i + 1], static_cast<int>(rc.right));
            if (x1 <= x0) continue;
            for (int y = y0; y < y1; ++y) fn(y, x0, x1);
        }
    }
}

// Calls fn(y, x0, x1) for the same spans as ForClipped, row by row: from the top row down, or from
// the bottom row up when upwards is set; each row's spans left to right, or right to left when
// rightToLeft is set.
template <typename Fn>
void ForClippedRows(DCObj& dc, const RECT& rc, bool upwards, Fn&& fn, bool rightToLeft = false) {
    if (rc.left >= rc.right || rc.top >= rc.bottom) return;
    const RegionData& clip = dc.Clip();
    // The lambda skips a band outside the rectangle but never ends the walk, because the bands may
    // be visited in either direction and a skipped one can come before those that matter.
    auto band = [&](const RegionData::Band& b) {
        if (b.bottom <= rc.top || b.top >= rc.bottom) return;
        const int y0 = std::max(b.top, static_cast<int>(rc.top)),
                  y1 = std::min(b.bottom, static_cast<int>(rc.bottom));
        // The index i is that of a span's left edge within the band; the right edge follows it. A
        // span that clipping leaves empty produces no call.
        auto span = [&](int y, std::uint32_t i) {
            const int x0 = std::max(clip.xs[b.first + i], static_cast<int>(rc.left));
            const int x1 = std::min(clip.xs[b.first + i + 1], static_cast<int>(rc.right));
            if (x1 > x0) fn(y, x0, x1);
        };
        auto row = [&](int y) {
            if (rightToLeft)
                for (std::uint32_t i = b.count; i >= 2; i -= 2) span(y, i - 2);
            else
                for (std::uint32_t i = 0; i < b.count; i += 2) span(y, i);
        };
        // Both the rows inside a band and the bands themselves have to be reversed for upwards.
        // Reversing only one of them would break the row order that ForClippedInCopyOrder depends
        // on.
        if (upwards)
            for (int y = y1 - 1; y >= y0; --y) row(y);
        else
            for (int y = y0; y < y1; ++y) row(y);
    };
    if (upwards)
        for (auto b = clip.bands.rbegin(); b != clip.bands.rend(); ++b) band(*b);
    else
        for (const auto& b : clip.bands) band(b);
}

// A copy within one bitmap whose source lies (offx, offy) from its destination, done in place:
// calls fn(y, x0, x1, leftwards) for the clipped spans of rc in an order in which every pixel is
// read as a source before it is written as a destination, as memmove does. Rows run away from the
// source's side (from the top when the source lies lower, from the bottom when it lies higher); on
// one row the spans, and the pixels of each (fn's leftwards), run from the left when the source
// lies to the right and from the right when it lies to the left.
template <typename Fn>
void ForClippedInCopyOrder(DCObj& dc, const RECT& rc, int offx, int offy, Fn&& fn) {
    // The direction along a row matters only when source and destination share that row. With offx
    // = -3 and offy = 0, pixel x reads x - 3, so x has to be written before x - 3 is; that means
    // working from the right. With a different source row, the row order alone is enough.
    const bool leftwards = offy == 0 && offx < 0;
    ForClippedRows(
        dc, rc, offy < 0, [&](int y, int x0, int x1) { fn(y, x0, x1, leftwards); }, leftwards);
}

// Source pixel converter: colours of a monochrome source become the destination DC's text (0) and
// background (1) colours; a colour source into a monochrome destination gives white where the
// pixel equals the source DC's background colour.
struct SourceReader {
    // Borrowed, not owned: the bitmap must outlive the reader. Setup has to run before Get.
    const BitmapObj* bm = nullptr;
    // Both stay false when the two bitmaps are both monochrome or both coloured, and pixels then
    // pass through unchanged.
    bool monoToColor = false, colorToMono = false;
    // Colours in pixel form. The first two come from the destination DC and serve monoToColor;
    // srcBk comes from the source side and serves colorToMono.
    std::uint32_t text = 0, bk = 0, srcBk = 0;

    // The source's background colour is passed on its own, since the source may be a bitmap that
    // no DC holds.
    void Setup(const BitmapObj* src, const BitmapObj* dst, const DCObj& dstDc, COLORREF srcDcBk) {
        bm = src;
        monoToColor = src->bpp == 1 && dst->bpp != 1;
        colorToMono = src->bpp != 1 && dst->bpp == 1;
        text = PixelFromColor(dstDc.st.textColor & 0xFFFFFF);
        bk = PixelFromColor(dstDc.st.bkColor & 0xFFFFFF);
        srcBk = PixelFromColor(srcDcBk & 0xFFFFFF);
    }
    std::uint32_t Get(int x, int y) const {
        if (monoToColor) {
            // The leftmost pixel is the top bit of its byte. Pixel x = 10 lies in byte 1 at shift
            // 7 - 2 = 5.
            bool one = (bm->Row(y)[x / 8] >> (7 - (x & 7))) & 1;
            return one ? bk : text;
        }
        std::uint32_t v = bm->Get(x, y);
        // The alpha byte is masked off first; otherwise a pixel of the background colour with a
        // non-zero alpha would not match.
        if (colorToMono) return (v & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;
        return v;
    }
};

// A copy of a bitmap's area, for a stretch within one bitmap (a source pixel may be read for
// destination pixels on both sides of it, so no order of work can do without one).
std::shared_ptr<BitmapObj> CopyArea(const BitmapObj& src, int& sx, int& sy, int w, int h) {
    int x0 = std::max(sx, 0), y0 = std::max(sy, 0);
    int x1 = std::min(sx + w, src.width), y1 = std::min(sy + h, src.height);
    // A source area wholly outside the bitmap gives null, just as a failed allocation does.
    // DoStretch draws nothing in either case.
    if (x1 <= x0 || y1 <= y0) return nullptr;
    // The copy has the full size of the source, although only some rows are filled. That keeps
    // source coordinates valid for both bitmaps, so DoStretch can swap one for the other without
    // adjusting its positions.
    auto copy = MakeBitmap(src.width, src.height, src.bpp, true, true);
    if (!copy) return nullptr;
    copy->palette = src.palette;
    // Whole rows are copied, but only those the area touches. The rows above and below hold no
    // source pixels and must not be read.
    for (int y = y0; y < y1; ++y) std::memcpy(copy->Row(y), src.Row(y), static_cast<std::size_t>(src.stride));
    return copy;
}

// Input of DoBlit, which also uses it as working storage: d, sx and sy are narrowed there when the
// operation reads a source. The pointers are borrowed for the length of the call.
struct BlitArgs {
    DCObj* dst;
    DCObj* src;  // may be null when the operation has no source or srcBitmap gives it
    RECT d;      // destination rectangle (surface coordinates, normalised)
    int sx, sy;  // source position of d's top-left (surface coordinates of the source)
    std::uint8_t code;
    BitmapObj* srcBitmap = nullptr;  // the source when no DC holds it (sx, sy: bitmap coordinates)
};

// Runs a same-size raster operation. It narrows the rectangle to the source, prepares the brush,
// then picks the cheapest fitting loop: in-place work for one bitmap, row copies for a 32-bit
// SRCCOPY, or Rop3 for each pixel. Having nothing to draw is not reported; the callers return TRUE
// regardless.
void DoBlit(BlitArgs& a) {
    BitmapObj* D = a.dst->Target();
    if (!D) return;
    bool needS = UsesSource(a.code), needP = UsesPattern(a.code);
    const BitmapObj* S = nullptr;
    if (needS) {
        if (a.srcBitmap != nullptr)
            S = a.srcBitmap;
        else if (a.src != nullptr)
            S = a.src->Source();
        // An operation that reads the source cannot go on without a bitmap. Operations that ignore
        // the source never reach this test and keep S null.
        if (!S) return;
        // Restrict the destination to where the source exists.
        int offx = a.d.left - a.sx, offy = a.d.top - a.sy;
        // Moving a destination edge inwards moves the source start by the same amount. With d.left
        // = 10 and sx = -3 the offset is 13, so d.left becomes 13 and sx becomes 0; the three
        // columns with no source stay untouched.
        a.d.left = std::max(a.d.left, offx);
        a.d.top = std::max(a.d.top, offy);
        a.d.right = std::min(a.d.right, S->width + offx);
        a.d.bottom = std::min(a.d.bottom, S->height + offy);
        a.sx = a.d.left - offx;
        a.sy = a.d.top - offy;
        if (a.d.left >= a.d.right || a.d.top >= a.d.bottom) return;
    }
    Paint brush;
    bool haveBrush = needP && a.dst->st.brush && BrushPaint(*a.dst, *a.dst->st.brush, R2_COPYPEN, brush);
    if (needP && !haveBrush) {
        // A null brush paints nothing where the pattern matters.
        if (a.dst->st.brush && a.dst->st.brush->style == BS_NULL) return;
        // With no brush selected, or with one BrushPaint cannot supply, the pattern counts as
        // solid 0. The null brush has already returned above.
        brush.mode = Paint::Mode::Solid;
        brush.color = 0;
    }
    SourceReader reader;
    // A bitmap read without a DC reads as through a fresh one.
    if (S) reader.Setup(S, D, *a.dst, a.src != nullptr ? a.src->st.bkColor : kDefaultBkColor);
    // From here on the offsets are source minus destination, the opposite sign of those in the
    // block above. Adding them to a destination pixel gives its source pixel.
    const int offx = a.sx - a.d.left, offy = a.sy - a.d.top;
    const bool fast32 = S && S->bpp == 32 && D->bpp == 32;
    // D is not null here, so this also implies that the operation has a source; without one, S is
    // null and cannot match.
    if (S == D) {
        // Within one bitmap the copy is done in place, in an order that reads every pixel before
        // it is written: no copy of the source is needed, whatever the operation and the depth.
        const bool copy32 = fast32 && a.code == 0xCC;
        // One bitmap has one depth, so the reader converts nothing in this branch and the values
        // it returns are the stored pixels.
        ForClippedInCopyOrder(*a.dst, a.d, offx, offy, [&](int y, int x0, int x1, bool leftwards) {
            const int ys = y + offy;
            if (copy32) {
                // memmove covers overlap inside a span. Overlap between rows, or between the spans
                // of one row, is covered only by the order in which ForClippedInCopyOrder delivers
                // them.
                std::memmove(D->Row32(y) + x0, D->Row32(ys) + x0 + offx,
                             static_cast<std::size_t>(x1 - x0) * 4);
                return;
            }
            const int first = leftwards ? x1 - 1 : x0, step = leftwards ? -1 : 1;
            for (int n = x1 - x0, x = first; n > 0; --n, x += step) {
                const std::uint32_t s = reader.Get(x + offx, ys);
                const std::uint32_t p = needP ? BrushPixel(brush, x, y) : 0;
                const std::uint32_t r = Rop3(a.code, p, s, D->Get(x, y));
                // This branch always has a source, so a 32-bit pixel keeps all four result bytes.
                // Other depths have no alpha byte, and the top byte is dropped.
                D->Set(x, y, D->bpp == 32 ? r : (r & 0xFFFFFF));
            }
        });
        return;
    }
    if (fast32 && a.code == 0xCC) {
        // A plain copy between two bitmaps: rows in the order the source's lie in memory.
        ForClippedRows(*a.dst, a.d, !S->topDown, [&](int y, int x0, int x1) {
            std::memcpy(D->Row32(y) + x0,
                        reinterpret_cast<const std::uint32_t*>(S->Row(y + offy)) + x0 + offx,
                        static_cast<std::size_t>(x1 - x0) * 4);
        });
        return;
    }
    ForClipped(*a.dst, a.d, [&](int y, int x0, int x1) {
        int ys = y + offy;
        if (D->bpp == 32) {
            std::uint32_t* drow = D->Row32(y);
            // The pointer is shifted by offx, so indexing it with the destination x gives the
            // source pixel directly. It is null unless both bitmaps have 32 bits, and then the
            // reader is used instead.
            const std::uint32_t* srow =
                fast32 ? reinterpret_cast<const std::uint32_t*>(S->Row(ys)) + offx : nullptr;
            for (int x = x0; x < x1; ++x) {
                // needS is tested first because S and the reader's bitmap are null for fills.
                std::uint32_t s = needS ? (srow ? srow[x] : reader.Get(x + offx, ys)) : 0;
                std::uint32_t p = needP ? BrushPixel(brush, x, y) : 0;
                std::uint32_t r = Rop3(a.code, p, s, drow[x]);
                // Inverting operations such as 0x55 or 0xFF would set the top byte as well. For
                // operations without a source the mask brings the alpha back to 0.
                drow[x] = needS ? r : (r & 0xFFFFFF);
            }
            return;
        }
        for (int x = x0; x < x1; ++x) {
            std::uint32_t s = needS ? reader.Get(x + offx, ys) : 0;
            std::uint32_t p = needP ? BrushPixel(brush, x, y) : 0;
            D->Set(x, y, Rop3(a.code, p, s, D->Get(x, y)) & 0xFFFFFF);
        }
    });
}

// ---------------------------------------------------------------------------------------------------
// Stretching

struct StretchArgs {
    DCObj* dst;
    DCObj* src;
    // Together with the source sizes, the signs decide the mirroring: an axis is flipped only when
    // exactly one of its two sizes is negative. DoStretch works on copies and leaves these fields
    // alone.
    int dx, dy, dw, dh;  // destination (surface), sizes may be negative (mirror)
    int sx, sy, sw, sh;  // source (surface)
    std::uint8_t code;
    int mode;
    // Compared with the low 24 bits of a pixel, which can never equal 0xFFFFFFFF, so the marker
    // cannot clash with a real colour.
    std::uint32_t transparent;  // TransparentBlt key (0xFFFFFFFF: none)
    // When set, blend decides the result for each pixel in place of the raster code. AlphaBlend
    // still passes 0xCC as the code, so no pattern is prepared.
    bool alpha = false;
    BLENDFUNCTION blend{};
};

// Rounded a * b / 255 without a division, for operands from 0 to 255. With 100 and 100, t is
// 10128, t >> 8 is 39 and (10128 + 39) >> 8 is 39, where the exact quotient is 39.2.
inline std::uint32_t Mul8(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

// Premultiplied source-over with a constant alpha, the classic two-channels-at-once arithmetic.
inline std::uint32_t OverPixel(std::uint32_t s, std::uint32_t d, std::uint32_t ca) {
    // RB picks bytes 0 and 2, leaving each a 16-bit field. The largest product plus HALF is 255 *
    // 255 + 128 = 65153, so no field carries into its neighbour. The alpha and green bytes are
    // shifted down by 8 and treated the same way.
    constexpr std::uint32_t RB = 0x00FF00FF, HALF = 0x00800080, PLUS1 = 0x10000100;
    // The constant alpha scales all four source bytes, alpha included, so the pixel stays
    // premultiplied and the destination's share below follows from the reduced alpha.
    if (ca != 255) {
        std::uint32_t rb = (s & RB) * ca + HALF;
        rb = ((rb + ((rb >> 8) & RB)) >> 8) & RB;
        std::uint32_t ag = ((s >> 8) & RB) * ca + HALF;
        ag = ((ag + ((ag >> 8) & RB)) >> 8) & RB;
        s = rb | (ag << 8);
    }
    std::uint32_t ia = 255 - (s >> 24);
    std::uint32_t rb = (d & RB) * ia + HALF;
    rb = ((rb + ((rb >> 8) & RB)) >> 8) & RB;
    std::uint32_t ag = ((d >> 8) & RB) * ia + HALF;
    ag = ((ag + ((ag >> 8) & RB)) >> 8) & RB;
    std::uint32_t t = rb + (s & RB);
    // Clamps both fields to 255 without a branch. A sum of 200 + 100 = 300 sets bit 8, so the
    // subtraction leaves 0xFF in the low byte and the OR forces 255. Without a carry, the
    // constant's low bytes are 0 and change nothing. Sums can pass 255 when a source colour is
    // larger than its alpha.
    t |= PLUS1 - ((t >> 8) & RB);
    rb = t & RB;
    t = ag + ((s >> 8) & RB);
    t |= PLUS1 - ((t >> 8) & RB);
    ag = t & RB;
    return rb | (ag << 8);
}

// Constant-alpha mix of every byte: d + (s - d) * ca / 255, rounded as Mul8.
inline std::uint32_t MixPixel(std::uint32_t s, std::uint32_t d, std::uint32_t ca) {
    std::uint32_t out = 0;
    // The alpha byte is mixed like the colour bytes. For s = 200, d = 100 and ca = 128 the terms
    // are 100 and 50, giving 150.
    for (int k = 0; k < 32; k += 8) {
        std::uint32_t sc = (s >> k) & 255, dc = (d >> k) & 255;
        std::uint32_t v = Mul8(sc, ca) + Mul8(dc, 255 - ca);
        out |= std::min<std::uint32_t>(v, 255) << k;
    }
    return out;
}

#if defined(__SSE2__)
// x * a / 255 with the same rounding as Mul8, on 16-bit lanes.
inline __m128i MulLanes(__m128i x, __m128i a) {
    // A lane needs all 16 bits, read as unsigned: 255 * 255 + 128 = 65153, and adding the high
    // byte, 254, gives 65407. The shifts must therefore be logical, not arithmetic.
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Alpha of each pixel (16-bit lanes, pixels 0..1 of the register) repeated over its four lanes.
inline __m128i AlphaLanes(__m128i px16) {
    // After widening, a pixel takes four lanes with alpha in the highest, lane 3. Each shuffle
    // handles one half of the register, which is one pixel.
    __m128i a = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
}

// Four pixels at a time; the same arithmetic as OverPixel.
void OverRowSse2(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca) {
    // Each block is loaded, widened to 16-bit lanes in two halves, scaled and packed again. Loads
    // and stores are the unaligned kind, since a span can start at any pixel.
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(0xFF),
                  cav = _mm_set1_epi16(static_cast<short>(ca));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // The shortcuts hold only for a full constant alpha. With a smaller one, an opaque source
        // pixel still lets the destination through.
        if (ca == 255) {
            // The colour bytes are masked to zero on both sides and always compare equal, so only
            // the alpha bytes decide. Their mask bits are 3, 7, 11 and 15, hence 0x8888: when all
            // four are set, the pixels are opaque and are simply stored.
            int alphaBits = _mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_and_si128(sv, _mm_set1_epi32(static_cast<int>(0xFF000000u))),
                               _mm_set1_epi32(static_cast<int>(0xFF000000u))));
            if ((alphaBits & 0x8888) == 0x8888) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
                continue;
            }
            // Four pixels that are zero in every byte add nothing and leave the destination at
            // full weight, so the block needs no write. Testing alpha alone would be wrong, as a
            // pixel with alpha 0 can still add colour.
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sv, zero)) == 0xFFFF) continue;
        }
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
        if (ca != 255) {
            slo = MulLanes(slo, cav);
            shi = MulLanes(shi, cav);
        }
        __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
        // The destination's weight comes from the source alpha after the constant alpha was
        // applied, so the scaling above has to come first.
        dlo = MulLanes(dlo, _mm_sub_epi16(ff, AlphaLanes(slo)));
        dhi = MulLanes(dhi, _mm_sub_epi16(ff, AlphaLanes(shi)));
        // The saturating add does the work of the clamp in OverPixel.
        __m128i res = _mm_adds_epu8(_mm_packus_epi16(slo, shi), _mm_packus_epi16(dlo, dhi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), res);
    }
    // The last one to three pixels, or the whole of a shorter span, go through the scalar version,
    // which must round identically to avoid a visible seam.
    for (; i < n; ++i) d[i] = OverPixel(s[i], d[i], ca);
}
#endif

// Blends one contiguous run with per-pixel alpha. Both variants have to give the same pixels; the
// scalar one has the same opaque and all-zero shortcuts, tested for each pixel instead of for
// blocks of four.
void OverRow(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca) {
#if defined(__SSE2__)
    OverRowSse2(d, s, n, ca);
#else
    if (ca == 255) {
        for (int i = 0; i < n; ++i) {
            std::uint32_t sv = s[i];
            std::uint32_t a = sv >> 24;
            if (a == 255)
                d[i] = sv;
            else if (sv != 0)
                d[i] = OverPixel(sv, d[i], 255);
        }
        return;
    }
    for (int i = 0; i < n; ++i) d[i] = OverPixel(s[i], d[i], ca);
#endif
}

// Resampling taps of one axis for HALFTONE: a box average when shrinking, linear interpolation
// between the two nearest source pixels when enlarging. Weights of each output sum to 256; source
// positions stay inside the source rectangle and the bitmap.
struct Taps {
    // Output i owns the entries from start[i] up to, not including, start[i + 1]. Equal values
    // mean that the output has no source pixel.
    std::vector<std::uint32_t> start;  // per output index, into index/weight; one extra at the end
    std::vector<int> index;
    std::vector<std::uint32_t> weight;
};

// Builds taps for count outputs beginning at position from, which is the visible part of the full
// extent d0, dn. Positions are measured against the full extent, so clipping does not shift the
// image. s0 and sn give the source extent, limit the bitmap's size on this axis; dn and sn must be
// positive.
Taps MakeTaps(int from, int count, int d0, int dn, int s0, int sn, bool flip, int limit) {
    Taps t;
    t.start.reserve(static_cast<std::size_t>(count) + 1);
    // Inclusive range of readable source positions: the source extent cut to the bitmap. If they
    // do not meet, hi is less than lo and every output stays empty.
    long long lo = std::max<long long>(s0, 0),
              hi = std::min<long long>(static_cast<long long>(s0) + sn, limit) - 1;
    for (int i = 0; i < count; ++i) {
        // Recorded before any of the early exits below, so start keeps one entry per output even
        // when that output gets no taps.
        t.start.push_back(static_cast<std::uint32_t>(t.index.size()));
        long long idx = static_cast<long long>(from) + i - d0;
        long long k = flip ? dn - 1 - idx : idx;
        if (hi < lo) continue;
        if (sn <= dn) {
            // Maps pixel centre to pixel centre. With sn = 2 and dn = 4, output 1 lands at 1.5 * 2
            // / 4 - 0.5 = 0.25, which gives weight 192 to pixel 0 and 64 to pixel 1. With equal
            // sizes the result is whole and a single tap of 256 remains.
            double c = s0 + (k + 0.5) * static_cast<double>(sn) / dn - 0.5;
            double fl = std::floor(c);
            auto w1 = static_cast<std::uint32_t>(std::lround((c - fl) * 256));
            // Near the border one neighbour lies outside. In the same example output 0 lands at
            // -0.25; both taps are clamped to pixel 0 and their weights, 64 and 192, still add up
            // to 256.
            long long i0 = std::clamp(static_cast<long long>(fl), lo, hi),
                      i1 = std::clamp(static_cast<long long>(fl) + 1, lo, hi);
            t.index.push_back(static_cast<int>(i0));
            t.weight.push_back(256 - w1);
            if (w1) {
                t.index.push_back(static_cast<int>(i1));
                t.weight.push_back(w1);
            }
        } else {
            // When shrinking, output k averages source pixels a0 up to, not including, a1. With sn
            // = 10 and dn = 4, output 1 takes pixels 2 to 4. Each box starts where the previous
            // one ends, so no pixel is skipped or counted twice.
            long long a0 = s0 + static_cast<long long>((static_cast<__int128>(k) * sn) / dn);
            long long a1 = s0 + static_cast<long long>((static_cast<__int128>(k + 1) * sn) / dn);
            a0 = std::max(a0, lo);
            a1 = std::min(a1, hi + 1);
            long long n = a1 - a0;
            if (n <= 0) continue;
            if (n > 65536) {  // an absurd shrink: sample evenly instead of summing everything
                // 256 evenly spaced samples of weight 1 keep the required sum of 256.
                for (int j = 0; j < 256; ++j) {
                    t.index.push_back(static_cast<int>(a0 + n * j / 256));
                    t.weight.push_back(1);
                }
                continue;
            }
            for (long long j = 0; j < n; ++j) {
                t.index.push_back(static_cast<int>(a0 + j));
                // Taking differences of running totals spreads the rounding so the sum is exactly
                // 256. For n = 3 the weights are 85, 85 and 86; plain division would give 255 and
                // darken the result slightly.
                t.weight.push_back(static_cast<std::uint32_t>(256 * (j + 1) / n - 256 * j / n));
            }
        }
    }
    // The extra entry closes the range of the last output.
    t.start.push_back(static_cast<std::uint32_t>(t.index.size()));
    return t;
}

// Scales, mirrors, keys or blends the source rectangle into the destination. Sizes are first made
// positive, then each visible row and column gets its source index, and each clipped span is drawn
// by the first loop whose conditions fit. The general loop at the end handles the remaining depths
// and operations, so a faster loop must give the same pixels.
void DoStretch(StretchArgs& a) {
    BitmapObj* D = a.dst->Target();
    const BitmapObj* S = a.src ? a.src->Source() : nullptr;
    if (!D || !S || a.dw == 0 || a.dh == 0 || a.sw == 0 || a.sh == 0) return;
    // Mirroring: a negative size on one side flips that axis.
    bool flipX = (a.dw < 0) != (a.sw < 0), flipY = (a.dh < 0) != (a.sh < 0);
    int dx = a.dx, dw = a.dw, dy = a.dy, dh = a.dh, sx = a.sx, sw = a.sw, sy = a.sy, sh = a.sh;
    // A negative extent counts back from the pixel at the origin: (x, -w) covers x - w + 1 .. x.
    auto mirror = [](int& x, int& w) {
        // An origin of 10 with size -4 becomes 7 with size 4, covering 7 to 10. INT_MIN has no
        // positive counterpart in an int and becomes INT_MAX. The flip flags were taken before
        // this, while the signs were still there.
        if (w < 0) {
            x = ClampCoord(static_cast<long long>(x) + w + 1);
            w = w == INT_MIN ? INT_MAX : -w;
        }
    };
    mirror(dx, dw);
    mirror(dy, dh);
    mirror(sx, sw);
    mirror(sy, sh);
    // Owns the copy made below. S points into it for the rest of the function, so it must live as
    // long as the drawing does.
    std::shared_ptr<BitmapObj> keep;
    if (S == D) {
        int csx = sx, csy = sy;
        keep = CopyArea(*S, csx, csy, sw, sh);
        if (!keep) return;
        S = keep.get();
    }
    // Only the part of the destination inside the clip box is mapped.
    RECT rc{dx, dy, ClampCoord(static_cast<long long>(dx) + dw), ClampCoord(static_cast<long long>(dy) + dh)};
    RECT cb = a.dst->Clip().Box();
    RECT vis;
    // Skipping an empty intersection also guarantees that the maps below have at least one entry
    // and non-negative sizes.
    if (!IntersectRect(&vis, &rc, &cb)) return;
    // Source column/row for each visible destination column/row (nearest; -1 outside the source).
    std::vector<int> xmap(static_cast<std::size_t>(vis.right - vis.left)),
        ymap(static_cast<std::size_t>(vis.bottom - vis.top));
    auto mapAxis = [](std::vector<int>& map, int from, int d0, int n, int s0, int sn, bool flip, int limit) {
        for (std::size_t i = 0; i < map.size(); ++i) {
            long long idx = static_cast<long long>(from) + static_cast<long long>(i) - d0;
            long long k = flip ? n - 1 - idx : idx;
            // Takes the source pixel under the centre of destination pixel k, in whole numbers.
            // With sn = 3 and n = 6, the pixels 0 to 5 read sources 0, 0, 1, 1, 2, 2. The 128-bit
            // type keeps the product from overflowing for extreme sizes.
            long long v = s0 + static_cast<long long>((static_cast<__int128>(2 * k + 1) * sn) /
                                                      (2 * static_cast<__int128>(n)));
            // Only the bitmap's bounds need a test, because k from 0 to n - 1 always falls inside
            // the source extent.
            map[i] = (v >= 0 && v < limit) ? static_cast<int>(v) : -1;
        }
    };
    mapAxis(xmap, vis.left, dx, dw, sx, sw, flipX, S->width);
    mapAxis(ymap, vis.top, dy, dh, sy, sh, flipY, S->height);
    // Averaging makes sense only for a plain copy of 32-bit pixels. Blending, colour keys, other
    // raster codes and other depths use the nearest pixel even when the mode is HALFTONE.
    bool halftone = a.mode == HALFTONE && !a.alpha && a.transparent == 0xFFFFFFFFu && a.code == 0xCC &&
                    S->bpp == 32 && D->bpp == 32;
    Taps xTaps, yTaps;
    // HALFTONE works in two passes: source rows resampled horizontally (a few cached), then mixed.
    std::size_t visW = static_cast<std::size_t>(vis.right - vis.left);
    // Running sums for one destination row, four channels per visible column. It is allocated once
    // and reset for each span.
    std::vector<std::uint32_t> acc;
    struct CachedRow {
        int src = -1;
        std::vector<std::uint32_t> values;  // 4 channel sums per visible column
    };
    // Neighbouring destination rows often need the same source rows; enlarging mixes at most two
    // at a time. Keeping a few resampled rows avoids repeating the horizontal pass.
    std::array<CachedRow, 4> cache;
    std::size_t nextSlot = 0;
    // Returns the source row resampled to the visible columns, with each channel scaled by 256.
    // The pointer is good until its slot is reused, so the caller consumes it before asking for
    // another row.
    auto Resampled = [&](int srcRow) -> const std::uint32_t* {
        for (CachedRow& c : cache)
            if (c.src == srcRow) return c.values.data();
        // Slots are replaced in turn, the oldest first. The row is computed over the full visible
        // width, not just the current span, so that other spans of the same destination row can
        // share it.
        CachedRow& c = cache[nextSlot++ % cache.size()];
        c.src = srcRow;
        c.values.assign(visW * 4, 0);
        const auto* srow = reinterpret_cast<const std::uint32_t*>(S->Row(srcRow));
        for (std::size_t i = 0; i < visW; ++i) {
            std::uint32_t* out = &c.values[i * 4];
            for (std::uint32_t t = xTaps.start[i]; t < xTaps.start[i + 1]; ++t) {
                std::uint32_t v = srow[xTaps.index[t]], w = xTaps.weight[t];
                out[0] += (v & 255) * w;
                out[1] += ((v >> 8) & 255) * w;
                out[2] += ((v >> 16) & 255) * w;
                out[3] += (v >> 24) * w;
            }
        }
        return c.values.data();
    };
    if (halftone) {
        xTaps = MakeTaps(vis.left, vis.right - vis.left, dx, dw, sx, sw, flipX, S->width);
        yTaps = MakeTaps(vis.top, vis.bottom - vis.top, dy, dh, sy, sh, flipY, S->height);
        acc.assign(visW * 4, 0);
    }
    SourceReader reader;
    reader.Setup(S, D, *a.dst, a.src->st.bkColor);
    bool needP = UsesPattern(a.code);
    Paint brush;
    if (needP && !(a.dst->st.brush && BrushPaint(*a.dst, *a.dst->st.brush, R2_COPYPEN, brush))) {
        brush.mode = Paint::Mode::Solid;
        brush.color = 0;
    }
    ForClipped(*a.dst, vis, [&](int y, int x0, int x1) {
        int ys = ymap[static_cast<std::size_t>(y - vis.top)];
        // A destination row whose source row lies outside the bitmap is left as it was.
        if (ys < 0) return;
        if (halftone) {
            std::size_t yi = static_cast<std::size_t>(y - vis.top);
            std::uint32_t* drow = D->Row32(y);
            std::size_t first = static_cast<std::size_t>(x0 - vis.left),
                        last = static_cast<std::size_t>(x1 - vis.left);
            // 32768 is half of 65536, the combined scale of both weight passes, so the final shift
            // by 16 rounds to nearest. The largest sum, 255 * 65536 + 32768, still fits 32 bits.
            std::fill(acc.begin() + static_cast<std::ptrdiff_t>(first * 4),
                      acc.begin() + static_cast<std::ptrdiff_t>(last * 4), 32768u);
            for (std::uint32_t j = yTaps.start[yi]; j < yTaps.start[yi + 1]; ++j) {
                const std::uint32_t* h = Resampled(yTaps.index[j]);
                std::uint32_t w = yTaps.weight[j];
                for (std::size_t k = first * 4; k < last * 4; ++k) acc[k] += h[k] * w;
            }
            for (std::size_t i = first; i < last; ++i) {
                const std::uint32_t* c = &acc[i * 4];
                drow[vis.left + static_cast<int>(i)] =
                    (c[0] >> 16) | ((c[1] >> 16) << 8) | ((c[2] >> 16) << 16) | ((c[3] >> 16) << 24);
            }
            return;
        }
        if (D->bpp == 32 && S->bpp == 32 && (a.alpha || a.code == 0xCC)) {
            std::uint32_t* drow = D->Row32(y);
            const auto* srow = reinterpret_cast<const std::uint32_t*>(S->Row(ys));
            // With equal widths and no flip, neighbouring columns map to neighbouring source
            // pixels. If both ends of the span are inside the source, everything between them is
            // too, and the run can be blended without the column map.
            if (a.alpha && xmap[static_cast<std::size_t>(x0 - vis.left)] >= 0 &&
                xmap[static_cast<std::size_t>(x1 - 1 - vis.left)] >= 0 && !flipX && sw == dw) {
                const std::uint32_t* s = srow + xmap[static_cast<std::size_t>(x0 - vis.left)];
                if (a.blend.AlphaFormat & AC_SRC_ALPHA)
                    OverRow(drow + x0, s, x1 - x0, a.blend.SourceConstantAlpha);
                else
                    for (int x = x0; x < x1; ++x)
                        drow[x] = MixPixel(s[x - x0], drow[x], a.blend.SourceConstantAlpha);
                return;
            }
            for (int x = x0; x < x1; ++x) {
                int xs = xmap[static_cast<std::size_t>(x - vis.left)];
                if (xs < 0) continue;
                std::uint32_t s = srow[xs];
                if (a.alpha) {
                    drow[x] = (a.blend.AlphaFormat & AC_SRC_ALPHA)
                                  ? OverPixel(s, drow[x], a.blend.SourceConstantAlpha)
                                  : MixPixel(s, drow[x], a.blend.SourceConstantAlpha);
                } else if (a.transparent == 0xFFFFFFFFu || (s & 0xFFFFFF) != a.transparent) {
                    // A copied pixel keeps its alpha byte; the key comparison above ignores that
                    // byte.
                    drow[x] = s;
                }
            }
            return;
        }
        if (D->bpp == 32 && S->bpp == 24 && a.code == 0xCC && !a.alpha && a.transparent == 0xFFFFFFFFu) {
            // A photo's 24-bit pixels copied as they are (alpha byte 0), without a look-up per pixel.
            std::uint32_t* drow = D->Row32(y);
            const std::uint8_t* srow = S->Row(ys);
            for (int x = x0; x < x1; ++x) {
                int xs = xmap[static_cast<std::size_t>(x - vis.left)];
                if (xs < 0) continue;
                // Three bytes per pixel, lowest channel first, matching the byte order of a 32-bit
                // pixel. Assembling them by hand avoids reading a fourth byte that belongs to the
                // next pixel.
                const std::uint8_t* p = srow + static_cast<std::ptrdiff_t>(xs) * 3;
                drow[x] =
                    p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
            }
            return;
        }
        for (int x = x0; x < x1; ++x) {
            int xs = xmap[static_cast<std::size_t>(x - vis.left)];
            if (xs < 0) continue;
            std::uint32_t s = reader.Get(xs, ys);
            if (a.alpha) {
                std::uint32_t d = D->Get(x, y);
                D->Set(x, y,
                       (a.blend.AlphaFormat & AC_SRC_ALPHA) ? OverPixel(s, d, a.blend.SourceConstantAlpha)
                                                            : MixPixel(s, d, a.blend.SourceConstantAlpha));
                continue;
            }
            if (a.transparent != 0xFFFFFFFFu) {
                // The key is compared with the stored source pixel, not with the reader's value,
                // which may already be translated to the destination's colours. The translated
                // value is what gets written.
                if ((S->Get(xs, ys) & 0xFFFFFF) == a.transparent) continue;
                D->Set(x, y, s);
                continue;
            }
            std::uint32_t p = needP ? BrushPixel(brush, x, y) : 0;
            D->Set(x, y, Rop3(a.code, p, s, D->Get(x, y)));
        }
    });
}

}  // namespace
}  // namespace win::gdi

namespace win {

using namespace gdi;

namespace {

// A negative size counts from the other edge, on both sides of a copy.
void FromTheOtherEdge(int& at, int& sourceAt, int& size) {
    // With at = 10 and size = -4 the result is 6 with size 4, covering 6 to 9. The source moves by
    // the same amount, so nothing is mirrored. This differs by one pixel from the rule in
    // DoStretch, which would cover 7 to 10.
    if (size >= 0) return;
    at = ClampCoord(static_cast<long long>(at) + size);
    sourceAt = ClampCoord(static_cast<long long>(sourceAt) + size);
    size = size == INT_MIN ? INT_MAX : -size;
}

// The destination of a copy in surface coordinates.
RECT DestinationRect(const DCObj& dst, int x, int y, int width, int height) {
    // Only the origin is shifted to the surface. The size is added in 64 bits and clamped, so a
    // huge width cannot wrap round and turn the rectangle inside out. A negative size must have
    // gone through FromTheOtherEdge first.
    return RECT{dst.SX(x), dst.SY(y), ClampCoord(static_cast<long long>(dst.SX(x)) + width),
                ClampCoord(static_cast<long long>(dst.SY(y)) + height)};
}

}  // namespace

BOOL BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, DWORD rop) {
    // Several functions below call this one while holding their own guard, so the lock has to
    // allow nesting on the same thread.
    Guard g(Mutex());
    auto dst = FindDC(hdst);
    if (!dst) return FALSE;
    // The raster code sits in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    auto code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    DCObj* src = nullptr;
    // The source handle is looked up only when the operation reads it. PatBlt relies on this, as
    // it passes a null handle.
    if (UsesSource(code)) {
        src = FindDC(hsrc);
        if (!src) return FALSE;
    }
    // Must come before the rectangle and the source position are computed, since it changes both
    // origins and the size.
    FromTheOtherEdge(x, xSrc, width);
    FromTheOtherEdge(y, ySrc, height);
    BlitArgs a{dst,
               src,
               DestinationRect(*dst, x, y, width, height),
               src ? src->SX(xSrc) : 0,
               src ? src->SY(ySrc) : 0,
               code};
    DoBlit(a);
    return TRUE;
}

// A plain copy from a bitmap that need not be selected into any DC. The source position is used
// directly as bitmap coordinates, without a DC's shift, and a colour source drawn to a monochrome
// bitmap is compared with the default background colour.
BOOL BitBltFromBitmap(HDC hdst, int x, int y, int width, int height, HBITMAP hsrc, int xSrc, int ySrc) {
    Guard g(Mutex());
    DCObj* dst = FindDC(hdst);
    BitmapObj* src = FindBitmap(hsrc);
    if (!dst || !src) return FALSE;
    FromTheOtherEdge(x, xSrc, width);
    FromTheOtherEdge(y, ySrc, height);
    BlitArgs a{dst, nullptr, DestinationRect(*dst, x, y, width, height), xSrc, ySrc, 0xCC, src};
    DoBlit(a);
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    auto code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    // Operations that need a source are refused, because there is no source to give them.
    if (UsesSource(code)) return FALSE;
    return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
    Guard g(Mutex());
    auto dst = FindDC(hdst);
    if (!dst) return FALSE;
    auto code = static_cast<std::uint8_t>((rop >> 16) & 0xFF);
    // Without a source the source size has no meaning, so the call becomes a plain fill.
    if (!UsesSource(code)) return PatBlt(hdst, x, y, width, height, rop);
    auto src = FindDC(hsrc);
    if (!src) return FALSE;
    // Equal positive sizes need no scaling, and DoBlit can then work in place where DoStretch
    // would copy the source first. Equal negative sizes stay with DoStretch, whose rule for what a
    // negative extent covers differs by one pixel.
    if (width == srcWidth && height == srcHeight && width > 0 && height > 0)
        return BitBlt(hdst, x, y, width, height, hsrc, xSrc, ySrc, rop);
    StretchArgs a{dst,           src,           dst->SX(x), dst->SY(y), width, height,
                  src->SX(xSrc), src->SY(ySrc), srcWidth,   srcHeight,  code,  dst->st.stretchMode,
                  0xFFFFFFFFu};
    DoStretch(a);
    return TRUE;
}

BOOL MaskBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, HBITMAP mask,
             int xMask, int yMask, DWORD rop4) {
    Guard g(Mutex());
    // Without a mask every pixel uses the foreground code; the mask removes the background code
    // from the top byte.
    if (!mask) return BitBlt(hdst, x, y, width, height, hsrc, xSrc, ySrc, rop4 & 0xFFFFFF);
    auto dst = FindDC(hdst);
    auto m = Find<BitmapObj>(mask, Kind::Bitmap);
    if (!dst || !m || m->bpp != 1) return FALSE;
    // Mask bit 1 selects fore, bit 0 selects back. With 0xAACC0020 the source is copied where the
    // mask is 1 and the destination is kept where it is 0.
    auto fore = static_cast<std::uint8_t>((rop4 >> 16) & 0xFF),
         back = static_cast<std::uint8_t>((rop4 >> 24) & 0xFF);
    DCObj* src = nullptr;
    // One code that reads the source is enough to require it, even if the mask never selects that
    // code.
    if (UsesSource(fore) || UsesSource(back)) {
        src = FindDC(hsrc);
        if (!src) return FALSE;
    }
    BitmapObj* D = dst->Target();
    const BitmapObj* S = src ? src->Source() : nullptr;
    if (!D || (src && !S) || width <= 0 || height <= 0) return FALSE;
    int sx0 = src ? src->SX(xSrc) : 0, sy0 = src ? src->SY(ySrc) : 0;
    Paint brush;
    if (!(dst->st.brush && BrushPaint(*dst, *dst->st.brush, R2_COPYPEN, brush))) brush.color = 0;
    SourceReader reader;
    // S is null when neither code reads the source; the reader then stays unset and the loop below
    // never calls it.
    if (S) reader.Setup(S, D, *dst, src->st.bkColor);
    int dx0 = dst->SX(x), dy0 = dst->SY(y);
    RECT rc{dx0, dy0, ClampCoord(static_cast<long long>(dx0) + width),
            ClampCoord(static_cast<long long>(dy0) + height)};
    // Within one bitmap the pixels are worked in place, each read before it is written.
    // Only the side the source lies on counts (far coordinates would overflow a difference).
    const auto side = [&](int from, int to) { return S == D ? (from > to) - (from < to) : 0; };
    ForClippedInCopyOrder(*dst, rc, side(sx0, dx0), side(sy0, dy0),
                          [&](int yy, int x0, int x1, bool leftwards) {
                              const int first = leftwards ? x1 - 1 : x0, step = leftwards ? -1 : 1;
                              for (int n = x1 - x0, xx = first; n > 0; --n, xx += step) {
                                  long long mx = static_cast<long long>(xMask) + xx - dx0,
                                            my = static_cast<long long>(yMask) + yy - dy0;
                                  // Pixels outside the mask bitmap count as 0 and take the
                                  // background code. Inside, the top bit of a byte is the leftmost
                                  // pixel.
                                  bool bit = mx >= 0 && my >= 0 && mx < m->width && my < m->height &&
                                             ((m->Row(static_cast<int>(my))[mx / 8] >> (7 - (mx & 7))) & 1);
                                  std::uint8_t code = bit ? fore : back;
                                  std::uint32_t s = 0;
                                  if (UsesSource(code)) {
                                      long long sx = static_cast<long long>(sx0) + xx - dx0,
                                                sy = static_cast<long long>(sy0) + yy - dy0;
                                      // The source test is made for each pixel, unlike DoBlit's
                                      // narrowing of the rectangle: where the selected code
                                      // ignores the source, the pixel must be drawn even if the
                                      // source ends before it.
                                      if (sx < 0 || sy < 0 || sx >= S->width || sy >= S->height) continue;
                                      s = reader.Get(static_cast<int>(sx), static_cast<int>(sy));
                                  }
                                  std::uint32_t p = UsesPattern(code) ? BrushPixel(brush, xx, yy) : 0;
                                  std::uint32_t r = Rop3(code, p, s, D->Get(xx, yy));
                                  // The alpha rule follows the code chosen for this pixel, so one
                                  // call can keep alpha where the source is used and write 0
                                  // elsewhere.
                                  D->Set(xx, yy, UsesSource(code) ? r : (r & 0xFFFFFF));
                              }
                          });
    return TRUE;
}

BOOL AlphaBlend(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                int srcHeight, BLENDFUNCTION blend) {
    Guard g(Mutex());
    auto dst = FindDC(hdst);
    auto src = FindDC(hsrc);
    if (!dst || !src || blend.BlendOp != AC_SRC_OVER) return FALSE;
    // Mirroring is not offered here: negative sizes fail, whereas StretchBlt accepts them.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    const BitmapObj* S = src->Source();
    // Per-pixel alpha needs a source with an alpha byte. A constant alpha alone works with the
    // other depths.
    if (!S || ((blend.AlphaFormat & AC_SRC_ALPHA) && S->bpp != 32)) return FALSE;
    // An empty rectangle counts as success, but only after the handles and the blend settings have
    // been checked.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
    // COLORONCOLOR selects nearest-pixel scaling, so blending does not depend on the destination
    // DC's stretch mode.
    StretchArgs a{dst,           src,      dst->SX(x), dst->SY(y), width,        height,     src->SX(xSrc),
                  src->SY(ySrc), srcWidth, srcHeight,  0xCC,       COLORONCOLOR, 0xFFFFFFFFu};
    a.alpha = true;
    a.blend = blend;
    if (width == srcWidth && height == srcHeight) {
        // Clip the destination to where the source exists, so that the row fast path applies.
        int offx = a.dx - a.sx, offy = a.dy - a.sy;
        int l = std::max(a.dx, offx), t = std::max(a.dy, offy);
        int r = std::min(ClampCoord(static_cast<long long>(a.dx) + width), S->width + offx);
        int b = std::min(ClampCoord(static_cast<long long>(a.dy) + height), S->height + offy);
        if (r <= l || b <= t) return TRUE;
        // Destination and source shrink by the same amounts, which keeps the sizes equal and each
        // pixel paired with the same source pixel. With dx = 10 and sx = -2 the offset is 12, so
        // dx becomes 12 and sx becomes 0.
        a.dx = l;
        a.dy = t;
        a.dw = a.sw = r - l;
        a.dh = a.sh = b - t;
        a.sx = l - offx;
        a.sy = t - offy;
    }
    DoStretch(a);
    return TRUE;
}

BOOL TransparentBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT transparentColor) {
    Guard g(Mutex());
    auto dst = FindDC(hdst);
    auto src = FindDC(hsrc);
    if (!dst || !src || width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0) return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return TRUE;
    // The last value is the colour key, converted to pixel form because DoStretch compares it with
    // stored pixels. The raster code is a plain copy and the mode rules out averaging, which would
    // blend key-coloured pixels into their neighbours.
    StretchArgs a{dst,
                  src,
                  dst->SX(x),
                  dst->SY(y),
                  width,
                  height,
                  src->SX(xSrc),
                  src->SY(ySrc),
                  srcWidth,
                  srcHeight,
                  0xCC,
                  COLORONCOLOR,
                  PixelFromColor(transparentColor & 0xFFFFFF)};
    DoStretch(a);
    return TRUE;
}

namespace {

// Interpolates 16-bit channels and keeps the high byte. From 0 to 0xFF00 at 1 of 4 steps, v is
// 16320 and the result 63. The caller has to make sure that den is not 0.
std::uint32_t GradChannel(int c0, int c1, long long num, long long den) {
    long long v = c0 + (static_cast<long long>(c1) - c0) * num / den;
    return static_cast<std::uint32_t>(std::clamp<long long>(v, 0, 0xFFFF) >> 8);
}

}  // namespace

BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
    BitmapObj* D = dc->Target();
    if (!D) return FALSE;
    POINT s = dc->Shift();
    if (mode == GRADIENT_FILL_TRIANGLE) {
        const auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
        // All indices are checked before anything is drawn, so a bad one fails the call without
        // leaving a partly painted mesh.
        for (ULONG i = 0; i < meshCount; ++i) {
            if (tris[i].Vertex1 >= vertexCount || tris[i].Vertex2 >= vertexCount ||
                tris[i].Vertex3 >= vertexCount)
                return FALSE;
        }
        for (ULONG i = 0; i < meshCount; ++i) {
            const TRIVERTEX* v[3] = {&vertices[tris[i].Vertex1], &vertices[tris[i].Vertex2],
                                     &vertices[tris[i].Vertex3]};
            double x[3], y[3];
            for (int k = 0; k < 3; ++k) {
                x[k] = static_cast<double>(v[k]->x) + s.x;
                y[k] = static_cast<double>(v[k]->y) + s.y;
            }
            // Twice the signed area; the sign tells the winding. Zero means the corners lie on one
            // line, and skipping that case also avoids dividing by zero below.
            double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            if (area == 0) continue;
            RECT box{ClampCoord(static_cast<long long>(std::floor(std::min({x[0], x[1], x[2]})))),
                     ClampCoord(static_cast<long long>(std::floor(std::min({y[0], y[1], y[2]})))),
                     ClampCoord(static_cast<long long>(std::ceil(std::max({x[0], x[1], x[2]})))),
                     ClampCoord(static_cast<long long>(std::ceil(std::max({y[0], y[1], y[2]}))))};
            ForClipped(*dc, box, [&](int yy, int x0, int x1) {
                // Pixels are tested at their centres, half a unit in from the corner.
                double py = yy + 0.5;
                for (int xx = x0; xx < x1; ++xx) {
                    double px = xx + 0.5;
                    // Each weight is the area of the triangle formed by the pixel centre and the
                    // two opposite corners, as a share of the whole. Dividing by the signed area
                    // makes inside weights positive for either winding, so the vertex order does
                    // not matter.
                    double w0 = ((x[1] - px) * (y[2] - py) - (x[2] - px) * (y[1] - py)) / area;
                    double w1 = ((x[2] - px) * (y[0] - py) - (x[0] - px) * (y[2] - py)) / area;
                    double w2 = 1.0 - w0 - w1;
                    // A negative weight puts the centre outside the triangle. A weight of exactly
                    // 0, on an edge, is still drawn, so where two triangles share that edge the
                    // later one wins.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // Takes a pointer to a member so that one lambda serves all four channels. The
                    // clamp absorbs small rounding errors before the 16-bit value is cut to its
                    // high byte.
                    auto ch = [&](COLOR16 TRIVERTEX::*c) {
                        double val = w0 * (v[0]->*c) + w1 * (v[1]->*c) + w2 * (v[2]->*c);
                        return static_cast<std::uint32_t>(std::clamp(val, 0.0, 65535.0)) >> 8;
                    };
                    D->Set(xx, yy,
                           (ch(&TRIVERTEX::Alpha) << 24) | (ch(&TRIVERTEX::Red) << 16) |
                               (ch(&TRIVERTEX::Green) << 8) | ch(&TRIVERTEX::Blue));
                }
            });
        }
        return TRUE;
    }
    const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < meshCount; ++i) {
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) return FALSE;
    }
    for (ULONG i = 0; i < meshCount; ++i) {
        // Copied by value, so the swap below leaves the caller's vertices alone.
        TRIVERTEX a = vertices[rects[i].UpperLeft], b = vertices[rects[i].LowerRight];
        // The colours stay attached to their vertices when the corners come in reverse order.
        if (mode == GRADIENT_FILL_RECT_H ? a.x > b.x : a.y > b.y) std::swap(a, b);
        // The swap orders the vertices only along the gradient's axis. The other axis may still be
        // reversed, hence the minimum and maximum on both.
        RECT rc{ClampCoord(static_cast<long long>(std::min(a.x, b.x)) + s.x),
                ClampCoord(static_cast<long long>(std::min(a.y, b.y)) + s.y),
                ClampCoord(static_cast<long long>(std::max(a.x, b.x)) + s.x),
                ClampCoord(static_cast<long long>(std::max(a.y, b.y)) + s.y)};
        bool horizontal = mode == GRADIENT_FILL_RECT_H;
        long long den =
            horizontal ? (static_cast<long long>(b.x) - a.x) : (static_cast<long long>(b.y) - a.y);
        long long start = horizontal ? static_cast<long long>(a.x) + s.x : static_cast<long long>(a.y) + s.y;
        // No extent along the gradient means an empty rectangle, and GradChannel would divide by
        // zero.
        if (den <= 0) continue;
        // The first pixel gets exactly the first vertex's colour, while the second one's is
        // approached but not reached, because the far edge is exclusive. Over 4 pixels from 0 to
        // 0xFF00 the channel runs 0, 63, 127, 191.
        auto colorAt = [&](int pos) {
            long long num = pos - start;
            return (GradChannel(a.Alpha, b.Alpha, num, den) << 24) |
                   (GradChannel(a.Red, b.Red, num, den) << 16) |
                   (GradChannel(a.Green, b.Green, num, den) << 8) | GradChannel(a.Blue, b.Blue, num, den);
        };
        ForClipped(*dc, rc, [&](int yy, int x0, int x1) {
            if (!horizontal) {
                // In a vertical gradient the whole row has one colour, so it is computed once per
                // span.
                std::uint32_t c = colorAt(yy);
                if (D->bpp == 32)
                    std::fill(D->Row32(yy) + x0, D->Row32(yy) + x1, c);
                else
                    for (int xx = x0; xx < x1; ++xx) D->Set(xx, yy, c);
                return;
            }
            for (int xx = x0; xx < x1; ++xx) D->Set(xx, yy, colorAt(xx));
        });
    }
    return TRUE;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !info || !bits) return 0;
    auto bm = BitmapFromDib(info, bits, usage, startScan, lines);
    if (!bm) return 0;
    // Unsigned sizes are capped at 2^30 so that they cannot turn negative as an int, which BitBlt
    // would take as counting from the other edge.
    int w = static_cast<int>(std::min<DWORD>(width, 1u << 30)),
        h = static_cast<int>(std::min<DWORD>(height, 1u << 30));
    bool bottomUp = info->bmiHeader.biHeight > 0;
    // For a bottom-up DIB ySrc counts from the lowest row, but the bitmap is addressed from the
    // top. With a height of 100, ySrc = 10 and h = 30, the area starts at row 60.
    int top = bottomUp ? ClampCoord(static_cast<long long>(bm->height) - ySrc - h) : ySrc;
    // The decoded bitmap is given a handle and selected into a temporary DC, so that the ordinary
    // BitBlt path handles clipping and colour conversion.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP hb = static_cast<HBITMAP>(AddObject(bm));
    SelectObject(mem, hb);
    BitBlt(hdc, xDest, yDest, w, h, mem, xSrc, top, SRCCOPY);
    // The DC goes first, as the bitmap is still selected into it; only then is the bitmap's handle
    // released.
    DeleteDC(mem);
    DeleteObject(hb);
    // Reports the number of scan lines passed in, not how many ended up visible.
    return static_cast<int>(lines);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    Guard g(Mutex());
    auto dc = FindDC(hdc);
    if (!dc || !info || !bits) return 0;
    auto bm = BitmapFromDib(info, bits, usage, 0, 0x7FFFFFFF);
    if (!bm) return 0;
    bool bottomUp = info->bmiHeader.biHeight > 0;
    int top = bottomUp ? ClampCoord(static_cast<long long>(bm->height) - ySrc - srcHeight) : ySrc;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP hb = static_cast<HBITMAP>(AddObject(bm));
    SelectObject(mem, hb);
    // Equal sizes go to BitBlt even when both are negative; StretchBlt would send those to
    // DoStretch, which places negative extents one pixel differently.
    if (destWidth == srcWidth && destHeight == srcHeight)
        BitBlt(hdc, xDest, yDest, destWidth, destHeight, mem, xSrc, top, rop);
    else
        StretchBlt(hdc, xDest, yDest, destWidth, destHeight, mem, xSrc, top, srcWidth, srcHeight, rop);
    DeleteDC(mem);
    DeleteObject(hb);
    // The local shared pointer keeps the bitmap alive after its handle is deleted, so its height
    // can still be read here.
    return bm->height;
}

namespace {
// Each entry ties an export name of msimg32.dll to the function defined above. The DLL and
// function names are plain strings that the compiler cannot check, so renaming a function here
// does not change the name it is looked up by.
const optional::Provider kAlphaBlendEntry{"msimg32.dll", "AlphaBlend", optional::AsFarProc(&AlphaBlend)};
const optional::Provider kGradientFillEntry{"msimg32.dll", "GradientFill",
                                            optional::AsFarProc(&GradientFill)};
const optional::Provider kTransparentBltEntry{"msimg32.dll", "TransparentBlt",
                                              optional::AsFarProc(&TransparentBlt)};
}  // namespace

}  // namespace win
