#include "skin/graphics/blending.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/fast32.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/scanline.h"

namespace skin {

using scan::At;
using scan::Is32;
using scan::kKeyPixel;
using scan::Value;

std::unique_ptr<fw::TBitmap> CreateBmp24(int width, int height) {
    return CreateBmp32(width, height);
}

std::unique_ptr<fw::TBitmap> CreateBmpLike(fw::TBitmap* bitmap) {
    auto result = std::make_unique<fw::TBitmap>();
    result->SetWidth(bitmap->Width());
    result->SetHeight(bitmap->Height());
    result->SetPixelFormat(bitmap->PixelFormat());
    return result;
}

namespace {

inline std::uint8_t Byte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

// The background under a destination pixel, read from the cache bitmap of a Ready cache info.
enum class BackgroundHit { Found, SkipPixel, EndRow };

BackgroundHit BackgroundAt(const TCacheInfo& ci, int x, int y, std::uint8_t rgb[3]) {
    fw::TBitmap* bmp = ci.Bmp;
    const int bx = ci.X + x, by = ci.Y + y;
    if (bmp == nullptr || by < 0 || bx >= bmp->Width()) return BackgroundHit::EndRow;
    if (by >= bmp->Height() || bx < 0) return BackgroundHit::SkipPixel;
    if (bmp->PixelFormat() == fw::pf32bit) {
        const std::uint8_t* p = scan::AtToRead(bmp, bx, by);
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
    } else {
        const fw::TColor c = bmp->Canvas()->Pixel(bx, by);
        rgb[0] = static_cast<std::uint8_t>(c >> 16), rgb[1] = static_cast<std::uint8_t>(c >> 8),
        rgb[2] = static_cast<std::uint8_t>(c);
    }
    return BackgroundHit::Found;
}

// The tinted grey of a source pixel for the disabled look (B, G, R order).
inline void GreyTint(const std::uint8_t* s, fw::TColor tint, int v[3]) {
    const int g = (s[0] + s[1] + s[2]) / 3;
    const int tintBGR[3] = {static_cast<int>((tint >> 16) & 0xFF), static_cast<int>((tint >> 8) & 0xFF),
                            static_cast<int>(tint & 0xFF)};
    for (int c = 0; c < 3; ++c) v[c] = std::min(255, (g * tintBGR[c] + 127) / 255);
}

// One axis of a copy: n pixels from source position s to destination position d.
struct Span {
    int d, s, n;
};

// The span limited to [0, dLimit) in the destination and [0, sLimit) in the source; both ends move
// together, so every pixel left keeps its source. Nothing is left when n <= 0.
Span ClipSpan(int d, int s, int n, int dLimit, int sLimit) {
    if (d < 0) s -= d, n += d, d = 0;
    if (s < 0) d -= s, n += s, s = 0;
    return {d, s, std::min({n, dLimit - d, sLimit - s})};
}

// The area an alpha copy works on: DstRect and SrcRect aligned at their top-left corners, limited
// to the part inside both bitmaps.
struct CopyArea {
    int dx, dy, sx, sy, w, h;
    bool Empty() const { return w <= 0 || h <= 0; }
};

CopyArea ClipCopyArea(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst,
                      fw::TBitmap* Src) {
    const Span x = ClipSpan(DstRect.left, SrcRect.left,
                            std::min(DstRect.right - DstRect.left, SrcRect.right - SrcRect.left),
                            Dst->Width(), Src->Width());
    const Span y = ClipSpan(DstRect.top, SrcRect.top,
                            std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top),
                            Dst->Height(), Src->Height());
    return CopyArea{x.d, y.d, x.s, y.s, x.n, y.n};
}

// The rows of an image with its mask in its own lower half that a copy of the source rows
// [sy, sy + h) of a source srcHeight rows tall reads: the mask of source row sy + i lies maskOffset rows
// lower, the offset limited so that the last row's mask is at most the image's last row; only the rows
// [first, last) have their mask inside the image.
struct MaskRows {
    int maskOffset, first, last;
    bool Empty() const { return first >= last; }
};

MaskRows MaskRowsOf(int sy, int h, const win::RECT& MaskRect, int srcHeight) {
    const int maskOffset = std::min<int>((MaskRect.bottom - MaskRect.top) / 2, srcHeight - sy - h);
    const int firstMask = sy + maskOffset;
    return MaskRows{maskOffset, std::max(0, -firstMask), std::min(h, srcHeight - firstMask)};
}

// The per-pixel rules of a copy through an image's mask rows, set up once per call and then
// applied to row segments: a pixel under a black mask takes the source's colour bytes, others mix
// through the mask, and the key pixel is left, given the fallback colour or taken from the
// background, as CopyByMask describes.
class MaskRowCopy {
public:
    // The background is the caller's, attached here when keys take it: the rules themselves never
    // have their address taken, so they stay in registers through the pixel stores.
    MaskRowCopy(const TCacheInfo& ci, bool updateTrans, TmvFast32& background)
        : background_(background),
          ready_(ci.Ready),
          updateTrans_(updateTrans),
          useBackground_(ci.Ready && updateTrans && Is32(ci.Bmp) && background.AttachToRead(ci.Bmp)),
          backgroundX_(ci.X),
          backgroundY_(ci.Y),
          fallback_(SwapColor(ci.FallbackColor)),
          // Over a ready background the alpha becomes opaque; otherwise it stays the destination's.
          alphaSet_(ci.Ready ? 0xFF000000u : 0u),
          alphaKept_(ci.Ready ? 0u : 0xFF000000u) {}

    // Copies w pixels from s (their mask at m) to d, which is destination pixel (x, y). A key pixel
    // whose background lies right of or above the cache ends the segment. Inlined in the row loops:
    // a strip of narrow pieces copies many short segments, and a call each costs more than a row's
    // own set-up.
    [[gnu::always_inline]] void operator()(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d,
                                           int w, int x, int y) const {
        int col = 0;
#if defined(__SSE2__)
        // Four pixels at a time. Per colour channel mix (s, d, m) = (s * (256 - m) + d * m) shr 8,
        // whose two products sum to at most 255 * 256: exact in 16-bit lanes. A block under a wholly
        // black mask is the source's colour bytes without the products. Keys keep the destination;
        // a block with a key whose pixel is then written goes pixel by pixel.
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), key = _mm_set1_epi32(static_cast<int>(kKeyPixel));
        const __m128i set = _mm_set1_epi32(static_cast<int>(alphaSet_)),
                      kept = _mm_set1_epi32(static_cast<int>(alphaKept_));
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
        for (; col + 4 <= w; col += 4) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + col * 4));
            const __m128i mv =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + col * 4)), rgb);
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + col * 4));
            const __m128i isKey = _mm_cmpeq_epi32(sv, key);
            if (updateTrans_ && _mm_movemask_epi8(isKey) != 0) {
                if (!Pixels(s, m, d, col, col + 4, x, y)) return;
                continue;
            }
            __m128i colour = sv;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(mv, zero)) != 0xFFFF) {
                const __m128i mLo = _mm_unpacklo_epi8(mv, zero), mHi = _mm_unpackhi_epi8(mv, zero);
                const __m128i lo = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), _mm_sub_epi16(full, mLo)),
                                  _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), mLo)),
                    8);
                const __m128i hi = _mm_srli_epi16(
                    _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), _mm_sub_epi16(full, mHi)),
                                  _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), mHi)),
                    8);
                colour = _mm_packus_epi16(lo, hi);
            }
            const __m128i result =
                _mm_or_si128(_mm_and_si128(colour, rgb), _mm_or_si128(set, _mm_and_si128(dv, kept)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + col * 4),
                             _mm_or_si128(_mm_and_si128(isKey, dv), _mm_andnot_si128(isKey, result)));
        }
#endif
        Pixels(s, m, d, col, w, x, y);
    }

    // Whether a key can end a segment early (keys taken from the background): only then does a
    // pixel's result depend on where its segment starts.
    bool EndsSegments() const {
        return useBackground_;
    }

private:
    // The pixels [from, to) of the segment one by one; false when a key ended the segment.
    [[gnu::always_inline]] bool Pixels(const std::uint8_t* s, const std::uint8_t* m, std::uint8_t* d,
                                       int from, int to, int x, int y) const {
        for (int col = from; col < to; ++col) {
            const std::uint8_t* sp = s + col * 4;
            const std::uint8_t* mp = m + col * 4;
            std::uint8_t* dp = d + col * 4;
            if (Value(sp) == kKeyPixel) {
                if (!updateTrans_) continue;
                if (!ready_) {
                    scan::Store(dp, fallback_);
                    continue;
                }
                if (!useBackground_) continue;
                const int bx = backgroundX_ + x + col, by = backgroundY_ + y;
                if (by < 0 || bx >= background_.Width()) return false;
                if (by >= background_.Height() || bx < 0) continue;
                const std::uint8_t* b = background_.PixelAddress(bx, by);
                dp[0] = b[0], dp[1] = b[1], dp[2] = b[2], dp[3] = 255;
                continue;
            }
            for (int c = 0; c < 3; ++c) dp[c] = MixByte(sp[c], dp[c], mp[c]);
            if (ready_) dp[3] = 255;
        }
        return true;
    }

    const TmvFast32& background_;
    bool ready_, updateTrans_, useBackground_;
    int backgroundX_, backgroundY_;
    std::uint32_t fallback_, alphaSet_, alphaKept_;
};

// The first of the pieces laid every `step` from `start` that may reach past coordinate 0; the
// ones before it lie wholly before 0.
int FirstPieceFrom(int start, int step) {
    return start >= 0 ? start : start + (-start) / step * step;
}

// The inclusive source rectangle of the keyed copies, clipped to the source; a negative start moves
// the destination position by the same amount.
struct KeyedArea {
    int x, y;     // destination of the rectangle's first pixel
    win::RECT r;  // inclusive, inside the source
};

KeyedArea ClipKeyedArea(fw::TBitmap* Src, int X, int Y, const win::RECT& R) {
    KeyedArea k{X, Y, R};
    if (k.r.left < 0) k.x -= k.r.left, k.r.left = 0;
    if (k.r.top < 0) k.y -= k.r.top, k.r.top = 0;
    k.r.right = std::min<int>(k.r.right, Src->Width() - 1);
    k.r.bottom = std::min<int>(k.r.bottom, Src->Height() - 1);
    return k;
}

// Calls f(source pixel, destination pixel, destination x, destination y) for every pixel of a
// keyed area that lies inside the destination.
template <class F>
void ForKeyedArea(fw::TBitmap* Dst, fw::TBitmap* Src, const KeyedArea& k, F&& f) {
    for (int sy = k.r.top; sy <= k.r.bottom; ++sy) {
        const int dy = k.y + sy - k.r.top;
        if (dy < 0) continue;
        if (dy >= Dst->Height()) break;
        const int first = std::max<int>(k.r.left, k.r.left - k.x);  // k.r.left - k.x: source column at x 0
        const int last = std::min<int>(k.r.right, k.r.left + Dst->Width() - 1 - k.x);
        if (first > last) continue;
        const std::uint8_t* s = At(Src, first, sy);
        std::uint8_t* d = At(Dst, k.x + first - k.r.left, dy);
        for (int sx = first; sx <= last; ++sx, s += 4, d += 4) f(s, d, k.x + sx - k.r.left, dy);
    }
}

}  // namespace

void CopyBmp32(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
               const TCacheInfo& CI, bool UpdateTrans, fw::TColor GrayedColor, int Blend, bool Reflected) {
    if (Src == nullptr || !Is32(Dst)) return;
    Src->SetPixelFormat(fw::pf32bit);
    const CopyArea area = ClipCopyArea(DstRect, SrcRect, Dst, Src);
    if (area.Empty()) return;
    const int dx = area.dx, dy = area.dy, sx = area.sx, sy = area.sy, w = area.w, h = area.h;
    const bool grey = GrayedColor != fw::clNone;
    const bool ready = CI.Ready;

    for (int row = 0; row < h; ++row) {
        const std::uint8_t* s = At(Src, sx, sy + row);
        std::uint8_t* d = At(Dst, dx, dy + row);
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            if (ready && Value(s) == kKeyPixel) {
                if (!UpdateTrans) continue;
                std::uint8_t rgb[3];
                const BackgroundHit b = BackgroundAt(CI, dx + col, dy + row, rgb);
                if (b == BackgroundHit::EndRow) break;
                if (b == BackgroundHit::Found) d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2];
                continue;
            }
            const int a = (100 - Blend) * s[3] / 100;
            if (grey) {
                int v[3];
                GreyTint(s, GrayedColor, v);
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>(d[c] + (((v[c] - d[c]) * a) >> 8));
            } else {
                for (int c = 0; c < 3; ++c) d[c] = MixByte(d[c], s[c], a);
                if (ready && Blend == 0) d[3] = std::max(d[3], s[3]);
            }
        }
    }

    if (!Reflected) return;
    const int half = Src->Height() / 2;
    const int rows = std::min(Dst->Height() - DstRect.bottom - 1, half - 1);
    if (rows <= 0) return;
    const int fadeStep = 255 / half;
    int fade = 255;
    for (int i = 1; i <= rows; ++i, fade -= fadeStep) {
        const int destRow = DstRect.bottom + i, sourceRow = SrcRect.bottom - 1 - i;
        if (destRow < 0 || destRow >= Dst->Height() || sourceRow < 0 || sourceRow >= Src->Height()) continue;
        const std::uint8_t* s = At(Src, sx, sourceRow);
        std::uint8_t* d = At(Dst, dx, destRow);
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            if (Value(s) == kKeyPixel) continue;
            const int alpha = Blend == 0 ? s[3] / 3 : (100 - Blend) * s[3] / 300;
            const int weight = std::max(0, alpha * fade / 255);
            int v[3] = {s[0], s[1], s[2]};
            if (grey) GreyTint(s, GrayedColor, v);
            for (int c = 0; c < 3; ++c) d[c] = MixByte(d[c], v[c], weight);
        }
    }
}

void CopyByMask(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
                const TCacheInfo& CI, bool UpdateTrans) {
    if (!Is32(Dst) || !Is32(Src)) return;
    const CopyArea area = ClipCopyArea(DstRect, SrcRect, Dst, Src);
    if (area.Empty()) return;
    for (int row = 0; row < area.h; ++row) {
        const std::uint8_t* s = At(Src, area.sx, area.sy + row);
        std::uint8_t* d = At(Dst, area.dx, area.dy + row);
        for (int col = 0; col < area.w; ++col, s += 4, d += 4) {
            if (CI.Ready && Value(s) == kKeyPixel) {
                if (!UpdateTrans) continue;
                std::uint8_t rgb[3];
                const BackgroundHit b = BackgroundAt(CI, area.dx + col, area.dy + row, rgb);
                if (b == BackgroundHit::EndRow) break;
                if (b == BackgroundHit::Found) d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2], d[3] = 255;
                continue;
            }
            for (int c = 0; c < 3; ++c) d[c] = MixByte(d[c], s[c], s[3]);
            if (s[3] > 0) d[3] = static_cast<std::uint8_t>(d[3] + s[3] * (255 - d[3]) / 255);
        }
    }
}

void CopyByMask(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
                const TCacheInfo& CI, bool UpdateTrans, const win::RECT& MaskRect) {
    if (!Is32(Dst) || !Is32(Src)) return;
    const CopyArea area = ClipCopyArea(DstRect, SrcRect, Dst, Src);
    if (area.Empty()) return;
    TmvFast32 background;
    const MaskRowCopy copy(CI, UpdateTrans, background);
    const MaskRows rows = MaskRowsOf(area.sy, area.h, MaskRect, Src->Height());
    if (rows.Empty()) return;
    const scan::Rows s(Src), d(Dst);
    const std::ptrdiff_t maskStep = static_cast<std::ptrdiff_t>(rows.maskOffset) * s.step;
    for (int row = rows.first; row < rows.last; ++row) {
        const std::uint8_t* sp = s.Row(area.sy + row) + area.sx * 4;
        copy(sp, sp + maskStep, d.Row(area.dy + row) + area.dx * 4, area.w, area.dx, area.dy + row);
    }
}

namespace {

// Pieces narrower than this are laid out side by side before a tiled copy; wider ones are copied
// where they lie. The layout keeps every source row of the piece up to this many pixels of source
// and as many of mask, and lays out each row again beyond it.
constexpr int kNarrowPiece = 64;
constexpr std::int64_t kLaidOutPixels = std::int64_t{1} << 18;

// Whether each piece's destination columns start where the previous piece's end.
template <class Columns>
bool Adjoining(const Columns& columns) {
    for (std::size_t i = 1; i < columns.size(); ++i)
        if (columns[i - 1].x + columns[i - 1].n != columns[i].x) return false;
    return true;
}

}  // namespace

void CopyByMaskTiled(const win::RECT& DstRect, const win::RECT& PieceRect, fw::TBitmap* Dst, fw::TBitmap* Src,
                     const TCacheInfo& CI, bool UpdateTrans, const win::RECT& MaskRect,
                     const win::RECT& Keep) {
    if (!Is32(Dst) || !Is32(Src)) return;
    const int pw = PieceRect.right - PieceRect.left, ph = PieceRect.bottom - PieceRect.top;
    if (pw <= 0 || ph <= 0) return;
    // Every piece is clipped as a call of its own would clip it. Its columns are the same on every
    // row of the strip: they are kept as byte offsets into a row.
    const int dstW = Dst->Width(), dstH = Dst->Height(), srcW = Src->Width(), srcH = Src->Height();
    struct Column {
        std::ptrdiff_t sOffset, dOffset;
        int x, n;  // destination column of the first pixel, pixel count
    };
    std::vector<Column> columns;
    for (int x = FirstPieceFrom(DstRect.left, pw); x < DstRect.right && x < dstW; x += pw) {
        const Span c = ClipSpan(x, PieceRect.left, std::min(pw, DstRect.right - x), dstW, srcW);
        if (c.n > 0) columns.push_back(Column{std::ptrdiff_t{c.s} * 4, std::ptrdiff_t{c.d} * 4, c.d, c.n});
    }
    if (columns.empty()) return;
    // The rows of each band of pieces. The mask offset depends on the band's height after clipping,
    // so a shortened last band may read its mask rows further down than the whole ones.
    struct Band {
        Span rows;
        MaskRows mask;
    };
    std::vector<Band> bands;
    for (int y = FirstPieceFrom(DstRect.top, ph); y < DstRect.bottom && y < dstH; y += ph) {
        const Span r = ClipSpan(y, PieceRect.top, std::min(ph, DstRect.bottom - y), dstH, srcH);
        if (r.n <= 0) continue;
        const MaskRows m = MaskRowsOf(r.s, r.n, MaskRect, srcH);
        if (!m.Empty()) bands.push_back(Band{r, m});
    }
    if (bands.empty()) return;
    TmvFast32 background;
    const MaskRowCopy copy(CI, UpdateTrans, background);
    const scan::RowsToRead s(Src);
    const scan::Rows d(Dst);
    const bool keeps = Keep.left < Keep.right && Keep.top < Keep.bottom;
    // A row through Keep visits only the pieces that reach left of it and those that reach right of
    // it: a texture of small pieces behind a kept client area would otherwise walk every piece of
    // every row to copy nothing.
    const auto leftEnd = std::partition_point(columns.begin(), columns.end(),
                                              [&](const Column& c) { return c.x < Keep.left; });
    const auto rightBegin = std::partition_point(columns.begin(), columns.end(),
                                                 [&](const Column& c) { return c.x + c.n <= Keep.right; });
    if (pw < kNarrowPiece && columns.size() > 1 && !copy.EndsSegments() && Adjoining(columns)) {
        // Narrow pieces side by side, and no pixel's result depends on where its segment starts: each
        // source row is laid out once as the whole row of pieces, with its mask row, and every band's
        // row is copied as one segment rather than one short segment per piece.
        const int left = columns.front().x, width = columns.back().x + columns.back().n - left;
        const int slots = std::int64_t{ph} * width <= kLaidOutPixels ? ph : 1;
        const auto laid = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(2) * slots * width);
        std::vector<int> rowOf(static_cast<std::size_t>(slots), -1),
            maskOf(static_cast<std::size_t>(slots), -1);
        auto layOut = [&](std::uint32_t* out, const std::uint8_t* from) {
            for (const Column& c : columns)
                std::memcpy(out + (c.x - left), from + c.sOffset, std::size_t(c.n) * 4);
        };
        for (const Band& band : bands)
            for (int row = band.mask.first; row < band.mask.last; ++row) {
                const int y = band.rows.d + row, sy = band.rows.s + row;
                const auto slot = static_cast<std::size_t>((sy - PieceRect.top) % slots);
                std::uint32_t* sLaid = laid.get() + slot * 2 * width;
                std::uint32_t* mLaid = sLaid + width;
                if (rowOf[slot] != sy) layOut(sLaid, s.Row(sy)), rowOf[slot] = sy, maskOf[slot] = -1;
                if (maskOf[slot] != band.mask.maskOffset)
                    layOut(mLaid, s.Row(sy + band.mask.maskOffset)), maskOf[slot] = band.mask.maskOffset;
                const auto* sp = reinterpret_cast<const std::uint8_t*>(sLaid);
                const auto* mp = reinterpret_cast<const std::uint8_t*>(mLaid);
                std::uint8_t* dRow = d.Row(y);
                auto part = [&](int from, int to) {
                    if (from >= to) return;
                    const std::ptrdiff_t o = std::ptrdiff_t{from - left} * 4;
                    copy(sp + o, mp + o, dRow + std::ptrdiff_t{from} * 4, to - from, from, y);
                };
                if (!keeps || y < Keep.top || y >= Keep.bottom) {
                    part(left, left + width);
                } else {
                    part(left, std::min<int>(left + width, Keep.left));
                    part(std::max<int>(left, Keep.right), left + width);
                }
            }
        return;
    }
    for (const Band& band : bands) {
        const std::ptrdiff_t maskStep = static_cast<std::ptrdiff_t>(band.mask.maskOffset) * s.step;
        for (int row = band.mask.first; row < band.mask.last; ++row) {
            const int y = band.rows.d + row;
            const std::uint8_t* sRow = s.Row(band.rows.s + row);
            std::uint8_t* dRow = d.Row(y);
            if (!keeps || y < Keep.top || y >= Keep.bottom) {
                for (const Column& c : columns) {
                    const std::uint8_t* sp = sRow + c.sOffset;
                    copy(sp, sp + maskStep, dRow + c.dOffset, c.n, c.x, y);
                }
                continue;
            }
            // A row through Keep: each piece's columns left and right of it.
            auto part = [&](const Column& c, int from, int to) {
                if (from >= to) return;
                const std::ptrdiff_t o = std::ptrdiff_t{from - c.x} * 4;
                const std::uint8_t* sp = sRow + c.sOffset + o;
                copy(sp, sp + maskStep, dRow + c.dOffset + o, to - from, from, y);
            };
            for (auto c = columns.begin(); c != leftEnd; ++c)
                part(*c, c->x, std::min<int>(c->x + c->n, Keep.left));
            for (auto c = rightBegin; c != columns.end(); ++c)
                part(*c, std::max<int>(c->x, Keep.right), c->x + c->n);
        }
    }
}

// ---- Shadows ----

namespace {

// Copies a w x h area between device contexts.
void BlitArea(win::HDC dst, int dx, int dy, int w, int h, win::HDC src, int sx, int sy) {
    win::BitBlt(dst, dx, dy, w, h, src, sx, sy, win::SRCCOPY);
}

inline fw::TColor Grey(int g) {
    const auto v = static_cast<fw::TColor>(std::clamp(g, 0, 255));
    return v | (v << 8) | (v << 16);
}

}  // namespace

void FadeRect(fw::TCanvas* Canvas, const win::RECT& SrcRect, win::HDC DstDC, win::POINT DstPoint,
              int Transparency, fw::TColor Color, int Blur, TsShadowingShape Shape, int Radius) {
    if (Canvas == nullptr) return;
    const int W = SrcRect.right - SrcRect.left, H = SrcRect.bottom - SrcRect.top;
    if (W <= 0 || H <= 0) return;
    win::HDC srcDC = Canvas->Handle();
    const int savedSrc = win::SaveDC(srcDC);
    const int savedDst = win::SaveDC(DstDC);
    if (Transparency == 0) {
        FillDC(DstDC, win::RECT{DstPoint.x, DstPoint.y, DstPoint.x + W, DstPoint.y + H}, Color);
    } else if (Transparency == 100) {
        BlitArea(DstDC, DstPoint.x, DstPoint.y, W, H, srcDC, SrcRect.left, SrcRect.top);
    } else {
        std::unique_ptr<fw::TBitmap> b(CreateBmp32(W, H));
        std::unique_ptr<fw::TBitmap> m(CreateBmp32(W, H));
        BlitArea(b->Canvas()->Handle(), 0, 0, W, H, srcDC, SrcRect.left, SrcRect.top);
        Blur = std::min({W / 2, H / 2, Blur});
        const int base = Transparency * 255 / 100;
        const double step = (255 - base) / static_cast<double>(Blur + 1);
        fw::TCanvas* mc = m->Canvas();
        mc->Brush()->SetStyle(fw::bsSolid);
        mc->Pen()->SetStyle(fw::psClear);
        for (int i = 0; i <= Blur; ++i) {
            mc->Brush()->SetColor(Grey(static_cast<int>(std::nearbyint(step * (Blur - i))) + base));
            if (Shape == ssEllipse)
                mc->Ellipse(i, i, W - i, H - i);
            else
                mc->RoundRect(i, i, W - i + 1, H - i + 1, Radius + Blur, Radius + Blur);
        }
        BlendBmpByMask(b.get(), m.get(), TsColor::FromC(fw::ColorToRGB(Color)));
        BlitArea(DstDC, DstPoint.x, DstPoint.y, W, H, b->Canvas()->Handle(), 0, 0);
    }
    win::RestoreDC(DstDC, savedDst);
    win::RestoreDC(srcDC, savedSrc);
}

void FadeBmp(fw::TBitmap* Bitmap, const win::RECT& R, int Transparency, TsColor Color, int Blur, int Radius) {
    if (Bitmap == nullptr) return;
    const int W = R.right - R.left, H = R.bottom - R.top;
    if (W <= 0 || H <= 0) return;
    std::unique_ptr<fw::TBitmap> b(CreateBmp32(W, H));
    std::unique_ptr<fw::TBitmap> m(CreateBmp32(W, H));
    BlitArea(b->Canvas()->Handle(), 0, 0, W, H, Bitmap->Canvas()->Handle(), R.left, R.top);
    Blur = std::min({W / 2, H / 2, Blur});
    Radius = std::min({W / 2, H / 2, Radius});
    const int base = Transparency * 255 / 100;
    const double step = (255 - base) / static_cast<double>(Blur + 1);
    fw::TCanvas* mc = m->Canvas();
    mc->Brush()->SetStyle(fw::bsSolid);
    mc->Brush()->SetColor(Grey(255));
    mc->FillRect(win::RECT{0, 0, W, H});
    mc->Pen()->SetStyle(fw::psClear);
    for (int i = 0; i <= Blur; ++i) {
        mc->RoundRect(i, i, W - i, H - i, Radius, Radius);
        mc->Brush()->SetColor(Grey(static_cast<int>(std::nearbyint((Blur - i) * step)) + base));
    }
    mc->RoundRect(Blur, Blur, W - Blur, H - Blur, Blur, Blur);
    BlendBmpByMask(b.get(), m.get(), Color);
    BlitArea(Bitmap->Canvas()->Handle(), R.left, R.top, W, H, b->Canvas()->Handle(), 0, 0);
}

// ---- Mixing ----

void BlendBmpByMask(fw::TBitmap* Bitmap, fw::TBitmap* Mask, TsColor Color) {
    if (!Is32(Bitmap) || !Is32(Mask) || Bitmap->Width() != Mask->Width() ||
        Bitmap->Height() != Mask->Height())
        return;
    const int colour[3] = {Color.B, Color.G, Color.R};
    for (int y = 0; y < Bitmap->Height(); ++y) {
        std::uint8_t* p = At(Bitmap, 0, y);
        const std::uint8_t* m = At(Mask, 0, y);
        for (int x = 0; x < Bitmap->Width(); ++x, p += 4, m += 4)
            for (int c = 0; c < 3; ++c) p[c] = MixByte(colour[c], p[c], m[c]);
    }
}

void PremultiplyAlpha(fw::TBitmap* Bitmap) {
    if (!Is32(Bitmap)) return;
    const int width = Bitmap->Width(), height = Bitmap->Height();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = At(Bitmap, 0, y);
        for (int x = 0; x < width; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
        }
    }
}

void BlendTransRectangle(fw::TBitmap* Dst, int X, int Y, fw::TBitmap* Src, const win::RECT& R, double Blend,
                         std::uint32_t TransColor) {
    if (!Is32(Dst) || !Is32(Src)) return;
    ForKeyedArea(Dst, Src, ClipKeyedArea(Src, X, Y, R),
                 [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
                     if (Value(s) == TransColor) return;
                     for (int c = 0; c < 3; ++c) d[c] = Byte(s[c] - (s[c] - d[c]) * Blend);
                 });
}

void BlendTransBitmap(fw::TBitmap* Bitmap, double Blend, TsColor Color) {
    if (!Is32(Bitmap)) return;
    const int colour[3] = {Color.B, Color.G, Color.R};
    for (int y = 0; y < Bitmap->Height(); ++y) {
        std::uint8_t* p = At(Bitmap, 0, y);
        for (int x = 0; x < Bitmap->Width(); ++x, p += 4) {
            if (Value(p) == kKeyPixel) continue;
            for (int c = 0; c < 3; ++c) p[c] = Byte((p[c] - colour[c]) * Blend + colour[c]);
        }
    }
}

void SumBitmaps(fw::TBitmap* Dst, fw::TBitmap* Src, TsColor Weight) {
    if (!Is32(Dst) || !Is32(Src) || Dst->Width() != Src->Width() || Dst->Height() != Src->Height()) return;
    TmvFastSum32 sum;
    if (!sum.Attach(Src, Dst)) return;
    sum.Weight = Weight.R;
    sum.BlendBitmaps();
}

void SumBmpRect(fw::TBitmap* Dst, fw::TBitmap* Src, std::uint8_t Weight, const win::RECT& SrcRect,
                win::POINT DstPoint) {
    if (!Is32(Dst) || !Is32(Src)) return;
    win::RECT r = SrcRect;
    int x = DstPoint.x, y = DstPoint.y;
    if (x < 0) r.left -= x, x = 0;
    if (y < 0) r.top -= y, y = 0;
    if (r.left < 0) x -= r.left, r.left = 0;
    if (r.top < 0) y -= r.top, r.top = 0;
    const int w = std::min<int>({r.right, Src->Width()}) - r.left;
    const int h = std::min<int>({r.bottom, Src->Height()}) - r.top;
    const int cw = std::min(w, Dst->Width() - x), ch = std::min(h, Dst->Height() - y);
    if (cw <= 0 || ch <= 0 || r.left >= Src->Width() || r.top >= Src->Height()) return;
    TmvFastSum32 sum;
    if (!sum.Attach(Src, Dst)) return;
    sum.Weight = Weight;
    sum.SrcRect = win::RECT{r.left, r.top, r.left + cw, r.top + ch};
    sum.DestRect = win::RECT{x, y, x + cw, y + ch};
    sum.BlendBitmapsRect();
}

void SumBitmapsByMask(fw::TBitmap* Output, fw::TBitmap* Source1, fw::TBitmap* Source2, fw::TBitmap* Mask,
                      std::uint16_t Weight) {
    if (!Is32(Output) || !Is32(Source1) || !Is32(Source2)) return;
    const int w = Source1->Width(), h = Source1->Height();
    auto sameSize = [&](fw::TBitmap* b) { return b->Width() == w && b->Height() == h; };
    if (!sameSize(Source2) || !sameSize(Output) || (Mask != nullptr && (!Is32(Mask) || !sameSize(Mask))))
        return;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* o = At(Output, 0, y);
        const std::uint8_t* s1 = At(Source1, 0, y);
        const std::uint8_t* s2 = At(Source2, 0, y);
        const std::uint8_t* m = Mask != nullptr ? At(Mask, 0, y) : nullptr;
        for (int x = 0; x < w; ++x, o += 4, s1 += 4, s2 += 4) {
            for (int c = 0; c < 3; ++c) o[c] = MixByte(s2[c], s1[c], m != nullptr ? m[c] : Weight);
            if (m != nullptr) m += 4;
        }
    }
}

namespace {

// R limited to the area common to all the given bitmaps; false when nothing is left.
bool ClipToAll(win::RECT& r, std::initializer_list<fw::TBitmap*> bitmaps) {
    r.left = std::max<int>(r.left, 0);
    r.top = std::max<int>(r.top, 0);
    for (fw::TBitmap* b : bitmaps) {
        r.right = std::min<int>(r.right, b->Width());
        r.bottom = std::min<int>(r.bottom, b->Height());
    }
    return r.left < r.right && r.top < r.bottom;
}

// Calls f(first, second, mask) with the pixel addresses of every pixel of R (same coordinates in all
// three bitmaps), unless First is smaller than R's size; R is limited to the bitmaps.
template <class F>
void ForMaskedRect(fw::TBitmap* First, fw::TBitmap* Second, fw::TBitmap* Mask, const win::RECT& R, F&& f) {
    if (!Is32(First) || !Is32(Second) || !Is32(Mask)) return;
    if (First->Width() < R.right - R.left || First->Height() < R.bottom - R.top) return;
    win::RECT r = R;
    if (!ClipToAll(r, {First, Second, Mask})) return;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* p = At(First, r.left, y);
        const std::uint8_t* s = At(Second, r.left, y);
        const std::uint8_t* m = At(Mask, r.left, y);
        for (int x = r.left; x < r.right; ++x, p += 4, s += 4, m += 4) f(p, s, m);
    }
}

}  // namespace

void SumByMask(fw::TBitmap* Bitmap1, fw::TBitmap* Bitmap2, fw::TBitmap* Mask, const win::RECT& R) {
    ForMaskedRect(Bitmap1, Bitmap2, Mask, R,
                  [](std::uint8_t* p, const std::uint8_t* s, const std::uint8_t* m) {
                      for (int c = 0; c < 3; ++c) p[c] = MixByte(s[c], p[c], m[c]);
                  });
}

void SumByMaskWith32(fw::TBitmap* Dst, fw::TBitmap* Src, fw::TBitmap* Mask, const win::RECT& R) {
    ForMaskedRect(Dst, Src, Mask, R, [](std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m) {
        const int mask = m[2];
        if (mask == 255) return;
        const int a = mask == 0 ? s[3] : ((255 - mask) * s[3]) >> 8;
        for (int c = 0; c < 3; ++c) d[c] = MixByte(d[c], s[c], a);
    });
}

// ---- Keyed copies ----

void CopyTransBitmaps(fw::TBitmap* Dst, fw::TBitmap* Src, int X, int Y, TsColor TransColor) {
    if (!Is32(Dst) || Src == nullptr) return;
    const bool source32 = Src->PixelFormat() == fw::pf32bit;
    if (!source32) Src->SetPixelFormat(fw::pf24bit);
    const std::uint32_t key = source32 ? SwapColor(TransColor.C()) : (TransColor.C() & 0x00FFFFFFu);
    const int x0 = std::max(0, -X), y0 = std::max(0, -Y);
    const int x1 = std::min(Src->Width(), Dst->Width() - X), y1 = std::min(Src->Height(), Dst->Height() - Y);
    for (int y = y0; y < y1; ++y) {
        const auto* line = static_cast<const std::uint8_t*>(Src->ScanLine(y));
        std::uint8_t* d = At(Dst, X + x0, Y + y);
        for (int x = x0; x < x1; ++x, d += 4) {
            if (source32) {
                const std::uint32_t v = Value(line + 4 * x);
                if (v != key) scan::Store(d, v | 0xFF000000u);
            } else {
                const std::uint8_t* s = line + 3 * x;
                const std::uint32_t v = s[0] + s[1] * 256u + s[2] * 65536u;
                if (v != key) scan::Store(d, v | 0xFF000000u);
            }
        }
    }
}

void CopyTransRect(fw::TBitmap* Dst, fw::TBitmap* Src, int X, int Y, const win::RECT& R,
                   fw::TColor TransColor, const TCacheInfo& CI, bool UpdateTrans) {
    if (!Is32(Dst) || !Is32(Src)) return;
    const std::uint32_t key = SwapColor(TransColor);
    const KeyedArea area = ClipKeyedArea(Src, X, Y, R);
    if (UpdateTrans && CI.Ready && CI.Bmp != nullptr) {
        const bool intoCache = Dst == CI.Bmp;
        int endedRow = -1;
        ForKeyedArea(Dst, Src, area, [&](const std::uint8_t* s, std::uint8_t* d, int x, int y) {
            if (y == endedRow) return;
            const std::uint32_t v = Value(s);
            if (v != key) {
                scan::Store(d, v | 0xFF000000u);
                return;
            }
            if (intoCache) return;
            std::uint8_t rgb[3];
            const BackgroundHit b = BackgroundAt(CI, x, y, rgb);
            if (b == BackgroundHit::EndRow)
                endedRow = y;
            else if (b == BackgroundHit::Found)
                d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2], d[3] = 255;
        });
    } else if (CI.Ready) {
        ForKeyedArea(Dst, Src, area, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
            if (Value(s) != key) std::memcpy(d, s, 4);
        });
    } else {
        const std::uint32_t fallback = SwapColor(CI.FallbackColor) | 0xFF000000u;
        ForKeyedArea(Dst, Src, area, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
            if (Value(s) != key)
                std::memcpy(d, s, 4);
            else
                scan::Store(d, fallback);
        });
    }
}

void CopyTransRectA(fw::TBitmap* Dst, fw::TBitmap* Src, int X, int Y, const win::RECT& R,
                    fw::TColor TransColor, const TCacheInfo&) {
    if (!Is32(Dst) || !Is32(Src)) return;
    const std::uint32_t key = SwapColor(TransColor) & 0x00FFFFFFu;
    ForKeyedArea(Dst, Src, ClipKeyedArea(Src, X, Y, R),
                 [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
                     if (Value(s) != key) std::memcpy(d, s, 4);
                 });
}

fw::TBitmap* MakeRotated90(fw::TBitmap*& Bmp, bool Clockwise, bool FreeSource) {
    fw::TBitmap* result = nullptr;
    if (Is32(Bmp)) {
        const int W = Bmp->Width(), H = Bmp->Height();
        result = CreateBmp32(H, W).release();
        if (W >= 2 && H >= 2) {
            for (int y = 0; y < H; ++y) {
                const std::uint8_t* s = At(Bmp, 0, y);
                for (int x = 0; x < W; ++x, s += 4) {
                    if (Clockwise)
                        std::memcpy(At(result, H - 1 - y, x), s, 4);
                    else
                        std::memcpy(At(result, y, W - 1 - x), s, 4);
                }
            }
        }
    }
    if (FreeSource) {
        std::unique_ptr<fw::TBitmap> source(Bmp);  // the caller handed the source over
        Bmp = nullptr;
        source.reset();
    }
    return result;
}

}  // namespace skin
