// Cache bitmap fills, the disabled look, corner restoring and 32-bit text.
#include "skin/graphics/cache_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "platform/gdi/gdi.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/scanline.h"

namespace skin {

namespace {

// Edges are exclusive on the right and bottom. A rectangle wholly outside comes back inverted, not
// empty: left 20, right 30 in a width of 8 gives left 20, right 8. Callers therefore test for
// right <= left or use loops that then run zero times.
win::RECT ClipTo(win::RECT r, int w, int h) {
    r.left = std::max<int>(r.left, 0);
    r.top = std::max<int>(r.top, 0);
    r.right = std::min<int>(r.right, w);
    r.bottom = std::min<int>(r.bottom, h);
    return r;
}

// The clamp comes before the cast because converting an out-of-range double to a byte is
// undefined, and a blend outside 0..100 percent can produce one. nearbyint sends ties to the even
// number in the default rounding mode: 100.5 becomes 100, 101.5 becomes 102.
inline std::uint8_t RoundChannel(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

#if defined(__SSE2__)
// One channel's tint as (v * M + K) >> 15, usable only where it matches the rounded results.
struct FixedTint {
    // Stays false on each early return of FixedTintFor, so M and K count only once the whole table
    // has been compared.
    bool Exact = false;
    int M = 0, K = 0;
};

// Scales e and c by 32768 and adds 16384, one half, so that the shift by 15 rounds. Ties go up
// here but to even in RoundChannel, which is why the comparison is needed: with e = 0.5, c = 50
// and v = 101 the sum is 3309568, which shifts to 101, while the table holds 100. Such a tint is
// not Exact and the tables do the work.
FixedTint FixedTintFor(double e, double c, const std::array<std::uint32_t, 256>& table, int shift) {
    FixedTint f;
    if (!(e >= 0 && e < 1 && c >= 0 && c < 256)) return f;
    f.M = static_cast<int>(std::lround(e * 32768));
    f.K = static_cast<int>(std::lround(c * 32768)) + 16384;
    // TintLanes multiplies with signed 16-bit factors, where 32768 would turn into -32768.
    if (f.M > 32767) return f;
    // The table entries already sit at their place in the pixel, so the shift is undone before
    // comparing.
    for (int v = 0; v < 256; ++v)
        if (static_cast<std::uint32_t>((v * f.M + f.K) >> 15) != table[v] >> shift) return f;
    f.Exact = true;
    return f;
}

// Computes one channel for four pixels and puts it back at its bit position. Both v and M fit in
// the low 16 bits of a lane with zeros above, so madd yields the plain 32-bit product v * M. An
// Exact tint keeps the result within 0..255, so nothing spills into the neighbouring channel.
__m128i TintLanes(__m128i px, int shift, const FixedTint& f) {
    const __m128i v = _mm_and_si128(_mm_srli_epi32(px, shift), _mm_set1_epi32(0xFF));
    const __m128i t = _mm_add_epi32(_mm_madd_epi16(v, _mm_set1_epi32(f.M)), _mm_set1_epi32(f.K));
    return _mm_slli_epi32(_mm_srli_epi32(t, 15), shift);
}

// Works in place on quads * 16 bytes; pixels beyond the last full group of four are left to the
// caller. Loads and stores are the unaligned kind because a row segment may start at any pixel.
// All three tints must be Exact.
void TintQuads(std::uint8_t* p, int quads, const FixedTint& b, const FixedTint& g, const FixedTint& r) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int i = 0; i < quads; ++i, p += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(px, alpha), TintLanes(px, 16, r)),
                                         _mm_or_si128(TintLanes(px, 8, g), TintLanes(px, 0, b)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
    }
}
#endif

}  // namespace

// R has exclusive right and bottom edges and may reach outside the bitmap. The fill writes whole
// pixels, so the alpha byte is replaced along with the colour.
void FillRect32(fw::TBitmap* Bitmap, const win::RECT& R, fw::TColor Color) {
    if (Bitmap == nullptr) return;
    TmvFast32 f;
    if (!f.Attach(Bitmap)) return;
    const win::RECT r = ClipTo(R, f.Width(), f.Height());
    // ClipTo can return an inverted rectangle, which must not reach the fill.
    if (r.right <= r.left || r.bottom <= r.top) return;
    std::uint32_t c = SwapColor(Color);
    f.FillRect(r, c);
}

// The four strips share no pixel as long as the widths fit into R. For R = 0,0,10,10 and widths of
// 1 they are 0,0,10,1 on top, 0,1,1,10 left, 1,9,10,10 at the bottom and 9,1,10,9 right: 36
// pixels, each filled once.
void FillDCBorder32(fw::TBitmap* Bitmap, const win::RECT& R, int wl, int wt, int wr, int wb,
                    fw::TColor Color) {
    FillRect32(Bitmap, win::RECT{R.left, R.top, R.right, R.top + wt}, Color);
    FillRect32(Bitmap, win::RECT{R.left, R.top + wt, R.left + wl, R.bottom}, Color);
    FillRect32(Bitmap, win::RECT{R.left + wl, R.bottom - wb, R.right, R.bottom}, Color);
    FillRect32(Bitmap, win::RECT{R.right - wr, R.top + wt, R.right, R.bottom - wb}, Color);
}

// Replaces the alpha byte and keeps the colour: 0xFF102030 with Value 0x80 becomes 0x80102030.
// With KeepKey, a pixel is spared only if all 32 bits equal the key pixel, so the same colour with
// another alpha is still changed.
void FillAlphaRect(fw::TBitmap* Bitmap, const win::RECT& R, std::uint8_t Value, bool KeepKey) {
    if (!scan::Is32(Bitmap)) return;
    const win::RECT r = ClipTo(R, Bitmap->Width(), Bitmap->Height());
    const std::uint32_t alpha = std::uint32_t{Value} << 24;
    // Whole pixels, without a branch: the compiler turns the rows into vector code.
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = scan::At(Bitmap, r.left, y);
        if (p == nullptr) continue;
        for (int x = r.left; x < r.right; ++x, p += 4) {
            const std::uint32_t v = scan::Value(p);
            const std::uint32_t set = (v & 0x00FFFFFFu) | alpha;
            scan::Store(p, KeepKey && v == scan::kKeyPixel ? v : set);
        }
    }
}

// Blend is the percentage of the old colour that stays: 100 changes nothing and 0 replaces the
// colour. An old channel of 100 with a new one of 200 at 50 gives 150. Unlike in FillRect32, the
// right and bottom edges of R are inclusive.
void BlendColorRect(fw::TBitmap* Bitmap, win::RECT R, int Blend, fw::TColor Color) {
    if (!scan::Is32(Bitmap)) return;
    R.left = std::max<int>(R.left, 0);
    R.top = std::max<int>(R.top, 0);
    R.right = std::min<int>(R.right, Bitmap->Width() - 1);
    R.bottom = std::min<int>(R.bottom, Bitmap->Height() - 1);
    // The inclusive rectangle is empty only when left exceeds right or top exceeds bottom; equal
    // edges still mean one column or row.
    if (R.left > R.right || R.top > R.bottom) return;
    const double e = Blend / 100.0;
    const fw::TColor c = fw::ColorToRGB(Color);
    // The colour value carries red in its low byte while a pixel carries blue there, so red ends
    // up in bits 16 to 23 of the tables below.
    const double cr = (1 - e) * static_cast<double>(c & 0xFF),
                 cg = (1 - e) * static_cast<double>((c >> 8) & 0xFF),
                 cb = (1 - e) * static_cast<double>((c >> 16) & 0xFF);
    // A channel's result depends on its old value alone: the 256 results per channel are worked out
    // once, with the same arithmetic and rounding, already in their place in a pixel (the alpha
    // stays).
    std::array<std::uint32_t, 256> tb{}, tg{}, tr{};
    for (int v = 0; v < 256; ++v) {
        tb[v] = RoundChannel(e * v + cb);
        tg[v] = static_cast<std::uint32_t>(RoundChannel(e * v + cg)) << 8;
        tr[v] = static_cast<std::uint32_t>(RoundChannel(e * v + cr)) << 16;
    }
    int x0 = R.left;
#if defined(__SSE2__)
    // Four pixels at a time in fixed point, where that gives every one of the 256 results of each
    // channel exactly (checked here against the tables; else the tables do all the pixels).
    const FixedTint fb = FixedTintFor(e, cb, tb, 0), fg = FixedTintFor(e, cg, tg, 8),
                    fr = FixedTintFor(e, cr, tr, 16);
    // TintQuads writes all three channels at once, so a single inexact one sends the whole
    // rectangle to the tables.
    if (fb.Exact && fg.Exact && fr.Exact) {
        const int quads = (R.right - R.left + 1) / 4;
        for (int y = R.top; y <= R.bottom; ++y) TintQuads(scan::At(Bitmap, R.left, y), quads, fb, fg, fr);
        // The table loop picks up the remainder: a width of 7 makes one group and leaves 3 pixels.
        // If the width divides by four, x0 is R.right + 1 and that loop has nothing to do.
        x0 = R.left + quads * 4;
    }
#endif
    for (int y = R.top; y <= R.bottom; ++y) {
        std::uint8_t* p = scan::At(Bitmap, x0, y);
        for (int x = x0; x <= R.right; ++x, p += 4) {
            std::uint32_t px;
            std::memcpy(&px, p, 4);
            // Each table entry is already shifted into place, so the channels can be joined with
            // OR; the old alpha is carried over.
            px = (px & 0xFF000000u) | tr[(px >> 16) & 0xFF] | tg[(px >> 8) & 0xFF] | tb[px & 0xFF];
            std::memcpy(p, &px, 4);
        }
    }
}

// The two flags can be combined. Greying runs first, so the background or colour blended in
// afterwards keeps its own hue. Parent is needed only when there is neither a ready cache nor a
// usable fallback colour.
void BmpDisabledKind(fw::TBitmap* Bitmap, TsDisabledKind DisabledKind, fw::TControl* Parent,
                     const TCacheInfo& CacheInfo, win::POINT Offset) {
    if (Bitmap == nullptr) return;
    if (DisabledKind & dkGrayed) GrayScale(Bitmap);
    if (DisabledKind & dkBlended) {
        const int W = Bitmap->Width(), H = Bitmap->Height();
        if (CacheInfo.Ready && CacheInfo.Bmp != nullptr) {
            // CacheInfo.X and Y plus Offset locate the bitmap's top left corner within the
            // background cache. The rectangle passed on has inclusive edges, hence the - 1.
            const int x = CacheInfo.X + Offset.x, y = CacheInfo.Y + Offset.y;
            BlendTransRectangle(Bitmap, 0, 0, CacheInfo.Bmp, win::RECT{x, y, x + W - 1, y + H - 1}, 0.4,
                                scan::kKeyPixel);
        } else {
            fw::TColor c = CacheInfo.FallbackColor;
            // sFuchsia serves as the mark for an unset fallback, in which case the control's own
            // colour is asked for.
            if (c == sFuchsia) c = GetControlColor(Parent);
            BlendColorRect(Bitmap, win::RECT{0, 0, W - 1, H - 1}, 50, c);
        }
    }
}

namespace {

// Puts the parent's background back into those corner pixels of the cache where the border mask is
// transparent. The background is either the parent's cache bitmap or one plain colour, as
// GetBGInfo answers. With parentControlOnly a host without a parent control is left alone;
// otherwise its parent window is asked through the handle.
void RestoreCorners(TsCommonData* SkinData, int State, TsCorners Corners, bool parentControlOnly) {
    if (SkinData == nullptr) return;
    TsSkinArrays* m = SkinOf(SkinData->GetSkinManager());
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    fw::TControl* host = SkinData->HostControl;
    if (m == nullptr || !m->IsValidImgIndex(SkinData->BorderMaskIndex) || !scan::Is32(cache) ||
        host == nullptr)
        return;
    TmvBGInfo info;
    if (host->Parent() != nullptr) {
        GetBGInfo(&info, host->Parent(), false);
    } else {
        auto* wc = dynamic_cast<fw::TWinControl*>(host);
        if (parentControlOnly || wc == nullptr || !wc->HandleAllocated()) return;
        win::HWND parent = win::GetParent(wc->Handle());
        if (parent == nullptr) return;
        GetBGInfo(&info, parent, false);
    }
    // A copy, because the defaults filled in below must not alter the skin's shared mask data.
    TsMaskData md = *m->MaskAt(SkinData->BorderMaskIndex);
    // A mask with its own bitmap but no image count is read as three state images side by side
    // covering the whole bitmap.
    if (md.ImageCount == 0 && md.Bmp) {
        md.MaskType = 1;
        md.ImageCount = 3;
        md.R = win::RECT{0, 0, md.Bmp->Width(), md.Bmp->Height()};
    }
    // The clamp of the state further down needs an upper bound of at least 0.
    if (md.ImageCount <= 0) return;
    fw::TBitmap* src = ImageSource(md);
    if (!scan::Is32(src)) return;
    const bool fromCache = info.AnswerKind == btCache && scan::Is32(info.Bmp);
    win::POINT off = info.Offset;
    fw::TColor fill = 0;
    if (info.AnswerKind == btCache) {
        // The offset refers to the parent, so the host's position is added to turn a cache
        // coordinate of the host into one of the parent's cache.
        off.x += host->Left();
        off.y += host->Top();
    } else {
        fill = fw::ColorToRGB(static_cast<fw::TColor>(info.Color));
    }
    // Filling with sFuchsia would write the transparent colour itself into the corners, so a mask
    // of type 0 is left as it is.
    if (!fromCache && md.MaskType == 0 && fill == sFuchsia) return;
    // Out-of-range states use the nearest image: with three images, 5 becomes 2 and -1 becomes 0.
    const int state = std::clamp(State, 0, md.ImageCount - 1);
    const int w = WidthOfImage(md), h = HeightOfImage(md);
    const int cw = w - md.WL - md.WR;
    // The state images lie in one row: with images 20 wide and R.left at 0, state 2 starts at x =
    // 40.
    const int sx = md.R.left + state * w, sy = md.R.top;
    const int W = host->Width(), H = host->Height();
    struct Piece {
        TsCorner corner;
        int srcX, srcY, pw, ph, dstX, dstY;
    };
    // Each entry pairs a corner of the state image with the same corner of the host. Right and
    // bottom pieces are anchored to the far edges: a host 100 wide with WR = 4 gets its right
    // corners at x = 96.
    const Piece pieces[] = {
        {scLeftTop, sx, sy, md.WL, md.WT, 0, 0},
        {scLeftBottom, sx, sy + h - md.WB, md.WL, md.WB, 0, H - md.WB},
        {scRightBottom, sx + md.WL + cw, sy + h - md.WB, md.WR, md.WB, W - md.WR, H - md.WB},
        {scRightTop, sx + md.WL + cw, sy, md.WR, md.WT, W - md.WR, 0},
    };
    const std::uint32_t fillPixel = SwapColor(fill);
    for (const Piece& p : pieces) {
        if ((Corners & p.corner) == 0) continue;
        for (int row = 0; row < p.ph; ++row) {
            const int sY = p.srcY + row, dY = p.dstY + row;
            // The target positions come from the host's size, which need not match the cache's, so
            // both bitmaps are checked for each row and column.
            if (sY < 0 || sY >= src->Height() || dY < 0 || dY >= cache->Height()) continue;
            for (int col = 0; col < p.pw; ++col) {
                const int sX = p.srcX + col, dX = p.dstX + col;
                if (sX < 0 || sX >= src->Width() || dX < 0 || dX >= cache->Width()) continue;
                // Other mask pixels belong to the visible border already painted in the cache and
                // must survive.
                if (scan::Value(scan::At(src, sX, sY)) != scan::kKeyPixel) continue;
                std::uint8_t* d = scan::At(cache, dX, dY);
                if (fromCache) {
                    const int bx = dX + off.x, by = dY + off.y;
                    if (!scan::Inside(info.Bmp, bx, by)) continue;
                    const std::uint8_t* b = scan::At(info.Bmp, bx, by);
                    // Copies blue, green and red only; the cache pixel keeps its alpha. The plain
                    // colour below replaces the whole pixel.
                    d[0] = b[0], d[1] = b[1], d[2] = b[2];
                } else if (info.AnswerKind != btCache) {
                    scan::Store(d, fillPixel);
                }
            }
        }
    }
}

}  // namespace

// Restores all four corners and, unlike the overload with Corners, also serves a host that has no
// parent control but has a window with a parent.
void UpdateCorners(TsCommonData* SkinData, int State) {
    RestoreCorners(SkinData, State, scLeftTop | scLeftBottom | scRightTop | scRightBottom, false);
}

void UpdateCorners(TsCommonData* SkinData, int State, TsCorners Corners) {
    // Without a parent control there is nobody to ask: nothing is restored.
    RestoreCorners(SkinData, State, Corners, true);
}

// Copies source pixels to the places that are transparent. With MaskIndex -1 the destination's own
// pixel decides; otherwise the matching pixel of the mask's corner does, and the destination's
// content is irrelevant. SourcePoint corresponds to the top left of R, whose right and bottom
// edges are exclusive.
void FillTransPixels32(fw::TBitmap* DestBitmap, fw::TBitmap* SourceBitmap, const win::RECT& R,
                       win::POINT SourcePoint, int MaskIndex, TsSkinManager* SkinManager, int Corner) {
    if (!scan::Is32(DestBitmap) || !scan::Is32(SourceBitmap)) return;
    // Limits the copy to what the source holds to the right of SourcePoint: R 10 wide, a source 12
    // wide and SourcePoint.x 5 leave 7 columns. A negative result means no loop pass.
    int cols = std::min<int>(std::max<int>(R.right - R.left, 0), SourceBitmap->Width() - SourcePoint.x);
    int rows = std::min<int>(std::max<int>(R.bottom - R.top, 0), SourceBitmap->Height() - SourcePoint.y);
    const TsMaskData* md = nullptr;
    fw::TBitmap* img = nullptr;
    int tx = 0, ty = 0;
    if (MaskIndex != -1) {
        const TsSkinArrays* skin = SkinOf(SkinManager);
        if (skin == nullptr || !skin->IsValidImgIndex(MaskIndex)) return;
        md = skin->MaskAt(MaskIndex);
        img = ImageSource(*md);
        if (!scan::Is32(img)) return;
        tx = md->R.left;
        ty = md->R.top;
        // Corners 14 and 17 start at the right end of the first state image, 16 and 17 at its
        // bottom; other values keep the top left. With an image width of 20 and WR = 4, tx is
        // R.left + 16.
        if (Corner == 14 || Corner == 17) tx = md->R.left + WidthOfImage(*md) - md->WR;
        if (Corner == 16 || Corner == 17) ty = md->R.top + HeightOfImage(*md) - md->WB;
    }
    for (int row = 0; row < rows; ++row) {
        const int dy = R.top + row, sy = SourcePoint.y + row;
        // Positions outside are skipped one by one instead of moving the start, which keeps
        // destination, source and mask in step.
        if (dy < 0 || dy >= DestBitmap->Height() || sy < 0) continue;
        for (int col = 0; col < cols; ++col) {
            const int dx = R.left + col, sx = SourcePoint.x + col;
            if (dx < 0 || dx >= DestBitmap->Width() || sx < 0) continue;
            std::uint8_t* d = scan::At(DestBitmap, dx, dy);
            std::uint32_t test;
            if (img == nullptr) {
                test = scan::Value(d);
            } else {
                if (!scan::Inside(img, tx + col, ty + row)) continue;
                test = scan::Value(scan::At(img, tx + col, ty + row));
            }
            // Alpha is masked off here, so the transparent colour counts whatever its top byte
            // holds, unlike in RestoreCorners.
            if ((test & 0xFFFFFFu) == sFuchsia) std::memcpy(d, scan::At(SourceBitmap, sx, sy), 4);
        }
    }
}

namespace {

// Draws the text black on white into a scratch bitmap and uses the brightness of each pixel as the
// share of the background that remains. This carries smoothed glyph edges over to any colour. The
// font comes from Bitmap's canvas, so callers select it there beforehand.
void WriteOnce(fw::TBitmap* Bitmap, const std::string& text, const win::RECT& R, win::UINT Flags,
               fw::TColor colour) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    // Rejects empty and inverted rectangles as well as huge ones before a bitmap of that size is
    // created.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
    std::unique_ptr<fw::TBitmap> scratch(CreateBmp32(w, h));
    fw::TCanvas* c = scratch->Canvas();
    c->Brush()->SetStyle(fw::bsSolid);
    c->Brush()->SetColor(fw::clWhite);
    // The white fill needs the solid brush, so it has to happen before the brush is cleared for
    // the text.
    c->FillRect(win::RECT{0, 0, w, h});
    c->Font()->Assign(Bitmap->Canvas()->Font());
    // Set after Assign, so that the colour of the assigned font cannot replace the black the
    // brightness calculation depends on.
    c->Font()->SetColor(fw::clBlack);
    c->Brush()->SetStyle(fw::bsClear);
    win::SetBkMode(c->Handle(), win::TRANSPARENT);
    win::RECT tr{0, 0, w, h};
    win::DrawTextA(c->Handle(), text.c_str(), static_cast<int>(text.size()), &tr, Flags);
    const fw::TColor rgb = fw::ColorToRGB(colour);
    const int cr = static_cast<int>(rgb & 0xFF), cg = static_cast<int>((rgb >> 8) & 0xFF),
              cb = static_cast<int>((rgb >> 16) & 0xFF);
    for (int y = 0; y < h; ++y) {
        const int dy = R.top + y;
        if (dy < 0 || dy >= Bitmap->Height()) continue;
        const std::uint8_t* s = scan::At(scratch.get(), 0, y);
        for (int x = 0; x < w; ++x, s += 4) {
            const int dx = R.left + x;
            if (dx < 0 || dx >= Bitmap->Width()) continue;
            const std::uint32_t v = scan::Value(s);
            // White, with alpha 0 or 255, means no text here. Skipping it matters: the formula
            // below would darken the background slightly and the pixel would become opaque.
            if (v == 0x00FFFFFFu || v == 0xFFFFFFFFu) continue;
            // 0 is solid text and 255 bare background. With m = 128, a background of 200 and a
            // text colour of 100, the result is (100 * 128 + 25600) >> 8 = 150; with m = 0 it is
            // exactly the text colour. The sum cannot go negative, since m stays below 256.
            const int m = (s[0] + s[1] + s[2]) / 3;
            std::uint8_t* d = scan::At(Bitmap, dx, dy);
            d[0] = static_cast<std::uint8_t>(((d[0] - cb) * m + cb * 256) >> 8);
            d[1] = static_cast<std::uint8_t>(((d[1] - cg) * m + cg * 256) >> 8);
            d[2] = static_cast<std::uint8_t>(((d[2] - cr) * m + cr * 256) >> 8);
            d[3] = 255;
        }
    }
}

}  // namespace

// An invalid SkinIndex falls back to the colour of the bitmap's font, without an outline. The
// second property set is taken only for Hot text in a section whose States is above 0. Nothing is
// drawn if no skin is available.
void WriteText32(fw::TBitmap* Bitmap, const std::string* Text, bool Enabled, const win::RECT& R,
                 win::UINT Flags, int SkinIndex, bool Hot, TsSkinManager* SkinManager,
                 bool /*UseZeroTerminated*/) {
    if (Text == nullptr || !scan::Is32(Bitmap)) return;
    TsSkinArrays* m = SkinOf(ManagerOrDefault(SkinManager));
    if (m == nullptr) return;
    if (!m->IsValidSkinIndex(SkinIndex)) {
        WriteOnce(Bitmap, *Text, R, Flags, Bitmap->Canvas()->Font()->Color());
        return;
    }
    const TsGeneralData& sec = *m->SectionAt(SkinIndex);
    const TsFontColor& fc = sec.Props[(Hot && sec.States > 0) ? 1 : 0].FontColor;
    if (Enabled) {
        auto moved = [&](int dx, int dy) {
            return win::RECT{R.left + dx, R.top + dy, R.right + dx, R.bottom + dy};
        };
        // The outline consists of copies shifted by one pixel, each in its own colour, with -1
        // meaning none. They come before the main text, which then covers their overlap.
        if (fc.Left != -1) WriteOnce(Bitmap, *Text, moved(-1, 0), Flags, fc.Left);
        if (fc.Top != -1) WriteOnce(Bitmap, *Text, moved(0, -1), Flags, fc.Top);
        if (fc.Right != -1) WriteOnce(Bitmap, *Text, moved(1, 0), Flags, fc.Right);
        if (fc.Bottom != -1) WriteOnce(Bitmap, *Text, moved(0, 1), Flags, fc.Bottom);
    }
    WriteOnce(Bitmap, *Text, R, Flags, fc.Color);
}

// ---- Copying the cache to the screen ----

namespace {

fw::TWinControl* AsWindowed(fw::TControl* c) {
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
}

// Rectangles that merely touch do not intersect: 0..10 and 10..20 share no pixel.
bool Intersects(const win::RECT& a, const win::RECT& b) {
    win::RECT r{};
    return win::IntersectRect(&r, &a, &b) != 0;
}

// The copy shared by both cache copies: the clip is limited to Target, `exclude` takes the
// children out of it, then the cache is copied.
template <class Exclude>
void CopyCache(TsCommonData* SkinData, const win::RECT& Source, const win::RECT& Target, win::HDC DC,
               bool FixCorners, Exclude&& exclude) {
    if (SkinData == nullptr || SkinData->CacheBitmap == nullptr || DC == nullptr) return;
    // Corner restoring writes into the cache, so it has to precede the copy.
    if (FixCorners) UpdateCorners(SkinData, 0);
    // Saved before the clip is narrowed, so that RestoreDC removes both the Target limit and
    // whatever exclude() cut out.
    const int saved = win::SaveDC(DC);
    win::IntersectClipRect(DC, Target.left, Target.top, Target.right, Target.bottom);
    exclude();
    // The size is taken from Target; of Source only the left and top count.
    win::BitBlt(DC, Target.left, Target.top, Target.right - Target.left, Target.bottom - Target.top,
                SkinData->CacheBitmap->Canvas()->Handle(), Source.left, Source.top, win::SRCCOPY);
    win::RestoreDC(DC, saved);
}

}  // namespace

// Collects the children that must not be painted over and cuts them from the clip. ShiftX and
// ShiftY move child bounds into DC coordinates. A null Control cuts nothing, so the full Target is
// copied.
void CopyWinControlCache(fw::TWinControl* Control, TsCommonData* SkinData, const win::RECT& Source,
                         const win::RECT& Target, win::HDC DC, bool FixCorners, int ShiftX, int ShiftY) {
    CopyCache(SkinData, Source, Target, DC, FixCorners, [&] {
        if (Control == nullptr) return;
        const bool designing = Control->HasState(fw::csDesigning);
        std::vector<win::RECT> cut;
        for (int i = 0; i < Control->ControlCount(); ++i) {
            fw::TControl* child = Control->Controls(i);
            const bool windowed = AsWindowed(child) != nullptr;
            // With StdTransparency, children without a window are not cut out, so the cache is
            // copied beneath them.
            if (!windowed && CoreState().StdTransparency) continue;
            if (child->InheritsFrom("TsSplitter") || !child->Visible()) continue;
            win::RECT r = child->BoundsRect();
            win::OffsetRect(&r, ShiftX, ShiftY);
            if (!Intersects(r, Target)) continue;
            // A windowed child that does not paint opaquely shows what is copied here.
            if (!designing && windowed && (child->ControlStyle() & fw::csOpaque) == 0) continue;
            cut.push_back(r);
        }
        ExcludeClipRects(DC, cut);
    });
}

// The counterpart for a bare window handle: it walks the direct child windows in z-order and skips
// hidden ones. A null Handle cuts nothing.
void CopyHwndCache(win::HWND Handle, TsCommonData* SkinData, const win::RECT& Source, const win::RECT& Target,
                   win::HDC DC, bool FixCorners, int ShiftX, int ShiftY) {
    CopyCache(SkinData, Source, Target, DC, FixCorners, [&] {
        if (Handle == nullptr) return;
        win::RECT own{};
        win::GetWindowRect(Handle, &own);
        std::vector<win::RECT> cut;
        for (win::HWND child = win::GetTopWindow(Handle); child != nullptr;
             child = win::GetWindow(child, win::GW_HWNDNEXT)) {
            if (!win::IsWindowVisible(child)) continue;
            win::RECT r{};
            win::GetWindowRect(child, &r);
            // Converts from screen coordinates to those of the parent window's outer corner. The
            // shift is subtracted here, whereas CopyWinControlCache adds it: a parent at 100, a
            // child at 130 and ShiftX = 5 give 25.
            win::OffsetRect(&r, -own.left - ShiftX, -own.top - ShiftY);
            const auto style = static_cast<win::DWORD>(win::GetWindowLong(child, win::GWL_STYLE));
            const auto exStyle = static_cast<win::DWORD>(win::GetWindowLong(child, win::GWL_EXSTYLE));
            // A child is cut out whole unless its three lowest style bits are all set and it has
            // no client edge.
            if ((style & 7) != 7 || (exStyle & win::WS_EX_CLIENTEDGE) != 0) {
                cut.push_back(r);
                continue;
            }
            // A group box: only its frame is kept; its inside gets the background.
            TsSkinArrays* skin = SkinOf(DefaultManager);
            // Without a skin the frame sizes are unknown; nothing is cut and the cache covers the
            // child's whole area.
            if (skin == nullptr) continue;
            const int caption = static_cast<int>(SendAMessage(child, SKC_GETCAPTIONHEIGHT, 0));
            const int mask = skin->GetMaskIndex("GROUPBOX", "BORDERSMASK");
            // Zero widths make the side and bottom strips empty, so an invalid mask leaves just
            // the caption strip protected.
            int wl = 0, wr = 0, wb = 0;
            if (skin->IsValidImgIndex(mask)) {
                wl = skin->MaskWidthLeft(mask);
                wr = skin->MaskWidthRight(mask);
                wb = skin->MaskWidthBottom(mask);
            }
            // For bounds 10,10,110,60, a caption of 15 and widths of 2, the area from 12,25 to
            // 108,58 stays open for the background. The strips overlap at the corners, which does
            // no harm when excluding from a clip.
            cut.push_back(win::RECT{r.left, r.top, r.right, r.top + caption});
            cut.push_back(win::RECT{r.left, r.top, r.left + wl, r.bottom});
            cut.push_back(win::RECT{r.right - wr, r.top, r.right, r.bottom});
            cut.push_back(win::RECT{r.left, r.bottom - wb, r.right, r.bottom});
        }
        ExcludeClipRects(DC, cut);
    });
}

}  // namespace skin
