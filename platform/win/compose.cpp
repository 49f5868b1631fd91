// Top-level surfaces, layered windows, the composed virtual screen and what the presenter reads.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QORVEL_BLEND_AVX2 1
#include <immintrin.h>
#endif

#include "platform/gdi/surface_dc.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/internal.h"
#include "platform/win/presenter.h"

namespace win {
namespace detail {
namespace {

struct ComposeState {
    Region dirty;
    std::function<void()> listener;
    // The desktop surface: the composed screen, used by GetDC(0) and as an overlay while held.
    HBITMAP desktop = nullptr;
    std::uint32_t* desktopBits = nullptr;
    int desktopW = 0;
    int desktopH = 0;
    int desktopDCs = 0;
    // Whether a screen DC held now has been drawn on or read: until then the desktop surface is
    // neither composed nor shown as an overlay.
    bool desktopUsed = false;
    // Screen changes counted, and the count the desktop surface was last composed at: a screen DC
    // taken while nothing changed composes nothing.
    std::uint64_t changes = 0;
    std::uint64_t composedAt = ~std::uint64_t{0};
    // Counts the texts that top-level windows may have been given.
    std::uint64_t titles = 0;
};

ComposeState& C() {
    static ComposeState* c = new ComposeState;
    return *c;
}

HBITMAP MakeSurface(int w, int h, std::uint32_t** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = std::max(1, w);
    bi.bmiHeader.biHeight = -std::max(1, h);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<std::uint32_t*>(p);
    return bmp;
}

// (x + 127) / 255 of the two channels in bits 0-7 and 16-23 at once, each below 65536 (a channel
// times an alpha): with t = x + 128 it is (t + t / 256) / 256, exact over that range.
inline std::uint32_t Div255Pair(std::uint32_t x) {
    const std::uint32_t t = x + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The two channels of a pair each kept at most 255 (each below 512).
inline std::uint32_t SaturatePair(std::uint32_t v) {
    const std::uint32_t over = (v >> 8) & 0x00010001u;
    return (v | (over * 0xFFu)) & 0x00FF00FFu;
}

inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, unsigned alpha /*0..255, premultiplied src*/,
                           unsigned constAlpha) {
    // src is premultiplied; each channel is (s * ca + 127) / 255 + (d * (255 - a * ca) + 127) / 255,
    // at most 255, with a * ca rounded the same way.
    // The common pixels of shadows and rounded corners first: nothing drawn leaves dst, an opaque
    // pixel drawn whole replaces it (the sums below give exactly these).
    if (alpha == 0 && (src & 0x00FFFFFF) == 0) return dst & 0x00FFFFFF;
    if (alpha == 255 && constAlpha == 255) return src & 0x00FFFFFF;
    const unsigned keep = 255 - (alpha * constAlpha + 127) / 255;
    const std::uint32_t redBlue =
        SaturatePair(Div255Pair((src & 0x00FF00FFu) * constAlpha) + Div255Pair((dst & 0x00FF00FFu) * keep));
    const std::uint32_t green =
        SaturatePair(Div255Pair(((src >> 8) & 0xFFu) * constAlpha) + Div255Pair(((dst >> 8) & 0xFFu) * keep));
    return redBlue | (green << 8);
}

}  // namespace

void NotifyWindowListChanged() {
    if (C().listener) C().listener();
}

void NoteTopLevelText() {
    ++C().titles;
    NotifyWindowListChanged();
}

namespace {

// Adds the part of r on the screen to the changed area; false when none of it is on the screen.
// The listener is the caller's to tell.
bool AddScreenDirty(const RECT& r, const RECT& screen) {
    const RECT clipped = RectIntersect(r, screen);
    if (RectEmpty(clipped)) return false;
    ++C().changes;
    C().dirty.Union(clipped);
    if (C().dirty.Rects().size() > 64) C().dirty = Region(C().dirty.Bounds());
    return true;
}

}  // namespace

void MarkScreenDirty(const RECT& r) {
    if (RectEmpty(r)) return;
    SIZE s = GetScreenSize();
    if (AddScreenDirty(r, RECT{0, 0, s.cx, s.cy}) && C().listener) C().listener();
}

void MarkScreenDirty(const Region& area, POINT offset) {
    constexpr int kFar = 1 << 30;
    MarkScreenDirty(area, POINT{0, 0}, RECT{-kFar, -kFar, kFar, kFar}, offset);
}

void MarkScreenDirty(const Region& area, POINT move, const RECT& within, POINT offset) {
    if (area.Empty()) return;
    SIZE s = GetScreenSize();
    const RECT screen{0, 0, s.cx, s.cy};
    bool any = false;
    // Rectangle by rectangle as MarkScreenDirty adds them, so that the dirty region comes out the same.
    for (const RECT& r : area.Rects()) {
        const RECT part = RectIntersect(RectOffset(r, move.x, move.y), within);
        if (RectEmpty(part)) continue;
        any |= AddScreenDirty(RectOffset(part, offset.x, offset.y), screen);
    }
    if (any && C().listener) C().listener();
}

void MarkSurfaceChanged(Wnd* top) {
    static std::uint64_t changes = 0;
    top->surfaceVersion = ++changes;
}

void EnsureSurface(Wnd* top) {
    int w = std::max(1, static_cast<int>(top->window.right - top->window.left));
    int h = std::max(1, static_cast<int>(top->window.bottom - top->window.top));
    if (top->surface && top->surfaceW == w && top->surfaceH == h) return;
    std::uint32_t* bits = nullptr;
    HBITMAP bmp = MakeSurface(w, h, &bits);
    if (!bmp || !bits) return;
    // A new DIB section is zero-filled already.
    if (top->surface && top->surfaceBits) {
        // Keep what was painted where it still fits.
        int cw = std::min(w, top->surfaceW), ch = std::min(h, top->surfaceH);
        for (int y = 0; y < ch; ++y)
            std::memcpy(
                bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
                top->surfaceBits + static_cast<std::size_t>(y) * static_cast<std::size_t>(top->surfaceW),
                static_cast<std::size_t>(cw) * 4);
        DeleteObject(top->surface);
    }
    top->surface = bmp;
    top->surfaceBits = bits;
    top->surfaceW = w;
    top->surfaceH = h;
    MarkSurfaceChanged(top);
}

void ReleaseSurface(Wnd* w) {
    if (w->surface) DeleteObject(w->surface);
    w->surface = nullptr;
    w->surfaceBits = nullptr;
    w->surfaceW = w->surfaceH = 0;
    MarkSurfaceChanged(w);
}

namespace {

// Composes the screen area `area` (out: its width x height words) from the desktop colour and the
// top-level windows bottom first, up to (without) `stopAt` when that is given. With `only` (screen
// coordinates) just those parts of the area are composed; the rest of `out` is left as it is.
void ComposeArea(std::uint32_t* out, const RECT& area, const std::vector<presenter::TopLevelView>& views,
                 HWND stopAt, const Region* only = nullptr) {
    const int aw = area.right - area.left, ah = area.bottom - area.top;
    std::uint32_t desk = GetSysColor(COLOR_DESKTOP);
    std::uint32_t deskPix = ((desk & 0xFF) << 16) | (desk & 0xFF00) | ((desk >> 16) & 0xFF);
    if (only == nullptr) {
        std::fill(out, out + static_cast<std::size_t>(aw) * static_cast<std::size_t>(ah), deskPix);
    } else {
        for (const RECT& q : only->Rects())
            for (int y = q.top; y < q.bottom; ++y) {
                std::uint32_t* row = out +
                                     static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(aw) +
                                     (q.left - area.left);
                std::fill(row, row + (q.right - q.left), deskPix);
            }
    }
    for (const auto& v : views) {
        if (v.hwnd == stopAt && stopAt != nullptr) break;
        if (!v.pixels) continue;
        RECT r = RectIntersect(v.screenRect, area);
        if (RectEmpty(r)) continue;
        Region part(r);
        if (only != nullptr) part.Intersect(*only);
        if (v.hasRegion) {
            // Only the region's rectangles that reach into the part (a window's region may hold many).
            Region shape;
            for (const RECT& q : v.region) {
                const RECT onScreen = RectOffset(q, v.screenRect.left, v.screenRect.top);
                if (!RectEmpty(RectIntersect(onScreen, r))) shape.Union(onScreen);
            }
            part.Intersect(shape);
        }
        std::uint32_t key = ((v.colorKey & 0xFF) << 16) | (v.colorKey & 0xFF00) | ((v.colorKey >> 16) & 0xFF);
        for (const RECT& q : part.Rects()) {
            for (int y = q.top; y < q.bottom; ++y) {
                const std::uint32_t* src =
                    v.pixels +
                    static_cast<std::size_t>(y - v.screenRect.top) * static_cast<std::size_t>(v.stride) +
                    (q.left - v.screenRect.left);
                std::uint32_t* dst = out +
                                     static_cast<std::size_t>(y - area.top) * static_cast<std::size_t>(aw) +
                                     (q.left - area.left);
                int n = q.right - q.left;
                if (!v.perPixelAlpha && v.constantAlpha == 255 && !v.colorKeyed) {
                    for (int i = 0; i < n; ++i) dst[i] = src[i] & 0x00FFFFFF;
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    std::uint32_t p = src[i];
                    if (v.colorKeyed && (p & 0x00FFFFFF) == key) continue;
                    unsigned a = v.perPixelAlpha ? (p >> 24) : 255;
                    dst[i] = Blend(dst[i], p & 0x00FFFFFF, a, v.constantAlpha) & 0x00FFFFFF;
                }
            }
        }
    }
}

void ComposeInto(std::uint32_t* out, int sw, int sh) {
    ComposeArea(out, RECT{0, 0, sw, sh}, presenter::VisibleTopLevels(), nullptr);
}

}  // namespace

HDC DesktopDC() {
    ComposeState& c = C();
    SIZE s = GetScreenSize();
    if (!c.desktop || c.desktopW != s.cx || c.desktopH != s.cy) {
        if (c.desktop) DeleteObject(c.desktop);
        // Sparse: most screen DCs only measure text or are handed on, and the screen is composed
        // into it only when one is drawn on or read.
        c.desktop = CreateSparseSurface(s.cx, s.cy, &c.desktopBits);
        c.desktopW = s.cx;
        c.desktopH = s.cy;
        c.composedAt = ~std::uint64_t{0};
    }
    if (!c.desktop || !c.desktopBits) return nullptr;
    HDC dc = CreateSurfaceDC(c.desktop, POINT{0, 0}, nullptr);
    if (!dc) return nullptr;
    // The screen is composed when the DC is first drawn on or read, not when it is taken: a screen
    // DC taken only to be handed on (UpdateLayeredWindow's screen DC, a fade frame) costs nothing.
    SetSurfaceDCBeforeFirstUse(dc, [] {
        ComposeState& state = C();
        if (!state.desktopUsed && state.composedAt != state.changes) {
            ComposeInto(state.desktopBits, state.desktopW, state.desktopH);
            state.composedAt = state.changes;
        }
        state.desktopUsed = true;
    });
    ++c.desktopDCs;
    RegisterDesktopDC(dc);
    return dc;
}

void ReleaseDesktopDC(HDC dc) {
    ComposeState& c = C();
    DeleteDC(dc);
    if (c.desktopDCs > 0) --c.desktopDCs;
    if (!c.desktopUsed) return;  // nothing drawn: the screen is as it was
    MarkScreenDirty(RECT{0, 0, c.desktopW, c.desktopH});
    // What was drawn through the screen DC stays on the composed screen, as drawing on the screen
    // does, until a window changes.
    if (c.desktopDCs == 0) {
        c.composedAt = c.changes;
        c.desktopUsed = false;
    }
}

}  // namespace detail

using namespace detail;

namespace presenter {

std::vector<TopLevelView> VisibleTopLevels() {
    std::vector<TopLevelView> out;
    std::vector<HWND> tops = TopLevels();
    out.reserve(tops.size());
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Wnd* w = Find(*it);
        if (!w || !((w->style & WS_VISIBLE) || w->styleHidden)) continue;
        EnsureSurface(w);
        TopLevelView v;
        v.hwnd = w->handle;
        v.screenRect = w->window;
        v.pixels = w->surfaceBits;
        v.width = w->surfaceW;
        v.height = w->surfaceH;
        v.stride = w->surfaceW;
        v.contentVersion = w->surfaceVersion;
        if (w->exStyle & WS_EX_LAYERED) {
            if (w->layeredByUpdate) {
                v.perPixelAlpha = (w->layeredFlags & ULW_ALPHA) != 0;
                v.constantAlpha = w->layeredAlpha;
                v.colorKeyed = (w->layeredFlags & ULW_COLORKEY) != 0;
            } else {
                v.constantAlpha = (w->layeredFlags & LWA_ALPHA) ? w->layeredAlpha : 255;
                v.colorKeyed = (w->layeredFlags & LWA_COLORKEY) != 0;
            }
            v.colorKey = w->layeredKey;
            v.clickThrough = (w->exStyle & WS_EX_TRANSPARENT) != 0;
        }
        v.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
        if (w->hasWindowRgn) {
            v.hasRegion = true;
            v.region = w->windowRgnArea.Rects();
        }
        out.push_back(std::move(v));
    }
    return out;
}

namespace {

// The parts of a window with per-pixel alpha that show, in window coordinates: where its pixels
// are not fully transparent, within its region. Rows with the same runs join into one rectangle,
// so that a shadow frame is a handful of rectangles. Only the pixels within the region are looked
// at.
Region ShownPart(const presenter::TopLevelView& v) {
    auto hidden = [](std::uint32_t p) { return (p >> 24) == 0; };
    Region shown;
    std::vector<RECT> open;  // the runs of the rows above, still growing downwards
    std::vector<std::pair<int, int>> runs;
    auto flush = [&] {
        for (const RECT& r : open) shown.Union(r);
        open.clear();
    };
    auto scan = [&](const RECT& within) {
        for (int y = within.top; y < within.bottom; ++y) {
            const std::uint32_t* row =
                v.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(v.stride);
            runs.clear();
            for (int x = within.left; x < within.right;) {
                while (x < within.right && hidden(row[x])) ++x;
                const int from = x;
                while (x < within.right && !hidden(row[x])) ++x;
                if (x > from) runs.emplace_back(from, x);
            }
            bool same = runs.size() == open.size();
            for (std::size_t i = 0; same && i < runs.size(); ++i)
                same = open[i].left == runs[i].first && open[i].right == runs[i].second;
            if (same) {
                for (RECT& r : open) r.bottom = y + 1;
                continue;
            }
            flush();
            for (const auto& [from, to] : runs) open.push_back(RECT{from, y, to, y + 1});
        }
        flush();
    };
    const RECT all{0, 0, v.width, v.height};
    if (!v.hasRegion) {
        scan(all);
        return shown;
    }
    Region shape;
    for (const RECT& q : v.region) shape.Union(q);
    shape.Intersect(all);
    for (const RECT& q : shape.Rects()) scan(q);
    return shown;
}

}  // namespace

namespace {

std::uint32_t KeyPixel(COLORREF key) {
    return ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
}

// The parts of the window that a blend fills (window coordinates): with `cutOut` and per-pixel
// alpha only the pixels that show, otherwise the whole window.
Region BlendedPart(const TopLevelView& v, bool cutOut) {
    return cutOut && v.perPixelAlpha ? ShownPart(v) : Region(RECT{0, 0, v.width, v.height});
}

// Composes what lies below the window `v` (the views before it, the desktop colour) into `below`
// (its width x height words) within `area` (window coordinates); the rest is left as it is.
void ComposeBelow(std::uint32_t* below, const TopLevelView& v, const std::vector<TopLevelView>& views,
                  const Region& area) {
    if (area.Empty()) return;
    const RECT screen{v.screenRect.left, v.screenRect.top, v.screenRect.left + v.width,
                      v.screenRect.top + v.height};
    Region onScreen = area;
    onScreen.Offset(screen.left, screen.top);
    ComposeArea(below, screen, views, v.hwnd, &onScreen);
}

#if defined(__SSE2__)
// (x + 127) / 255 on 16-bit lanes, each at most 255 * 255: the same sums as Div255Pair.
inline __m128i Div255Lanes(__m128i x) {
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Blend() of pixels [x, right) of a row, four at a time, each pixel's alpha (255 when the window
// has none per pixel) put in its top byte; returns where it stopped (fewer than four were left).
int BlendRowSse2(std::uint32_t* dst, const std::uint32_t* under, const std::uint32_t* src, int x, int right,
                 bool perPixel, unsigned constantAlpha) {
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(0xFF),
                  ca = _mm_set1_epi16(static_cast<short>(constantAlpha)),
                  alphaByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    // The alpha of each pixel (16-bit lanes, two pixels a register) over its four lanes.
    auto alphaLanes = [&](__m128i px16) {
        if (!perPixel) return ff;
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)),
                                   _MM_SHUFFLE(3, 3, 3, 3));
    };
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i keep = _mm_sub_epi16(ff, Div255Lanes(_mm_mullo_epi16(alphaLanes(s16), ca)));
        return _mm_add_epi16(Div255Lanes(_mm_mullo_epi16(s16, ca)), Div255Lanes(_mm_mullo_epi16(d16, keep)));
    };
    for (; x + 4 <= right; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + x));
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        const __m128i colour = _mm_andnot_si128(alphaByte, _mm_packus_epi16(lo, hi));  // each at most 255
        const __m128i alpha = perPixel ? _mm_and_si128(sv, alphaByte) : alphaByte;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_or_si128(colour, alpha));
    }
    return x;
}
#endif

#if defined(QORVEL_BLEND_AVX2)
// The same sums eight pixels at a time, where the processor has the wider registers (each 128-bit
// half of a register works as BlendRowSse2 does).
__attribute__((target("avx2"))) inline __m256i Div255Lanes8(__m256i x) {
    const __m256i t = _mm256_add_epi16(x, _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i BlendHalf8(__m256i s16, __m256i d16, __m256i ca,
                                                          bool perPixel) {
    const __m256i ff = _mm256_set1_epi16(0xFF);
    const __m256i a = perPixel ? _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                        _MM_SHUFFLE(3, 3, 3, 3))
                               : ff;
    const __m256i keep = _mm256_sub_epi16(ff, Div255Lanes8(_mm256_mullo_epi16(a, ca)));
    return _mm256_add_epi16(Div255Lanes8(_mm256_mullo_epi16(s16, ca)),
                            Div255Lanes8(_mm256_mullo_epi16(d16, keep)));
}

__attribute__((target("avx2"))) int BlendRowAvx2(std::uint32_t* dst, const std::uint32_t* under,
                                                 const std::uint32_t* src, int x, int right, bool perPixel,
                                                 unsigned constantAlpha) {
    const __m256i zero = _mm256_setzero_si256(), ca = _mm256_set1_epi16(static_cast<short>(constantAlpha)),
                  alphaByte = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 8 <= right; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + x));
        const __m256i lo =
            BlendHalf8(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero), ca, perPixel);
        const __m256i hi =
            BlendHalf8(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero), ca, perPixel);
        const __m256i colour = _mm256_andnot_si256(alphaByte, _mm256_packus_epi16(lo, hi));
        const __m256i alpha = perPixel ? _mm256_and_si256(sv, alphaByte) : alphaByte;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_or_si256(colour, alpha));
    }
    return x;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}
#endif

// Blends the window's own pixels over `below` into `out` (both its width x height words; they may
// be the same) within `area` (window coordinates), its alpha kept in the top byte.
void BlendOwn(std::uint32_t* out, const std::uint32_t* below, const TopLevelView& v, const Region& area) {
    const std::uint32_t key = KeyPixel(v.colorKey);
    const auto stride = static_cast<std::size_t>(v.stride), width = static_cast<std::size_t>(v.width);
    const bool perPixel = v.perPixelAlpha, keyed = v.colorKeyed;
    const unsigned constantAlpha = v.constantAlpha;
#if defined(QORVEL_BLEND_AVX2)
    const bool avx2 = HasAvx2();
    // Where the result goes elsewhere than what lies below, blending a pixel twice gives it twice
    // the same: a row's last pixels can be blended eight at a time, overlapping the ones before.
    const bool overlapTail = avx2 && !keyed && out != below;
#endif
    for (const RECT& q : area.Rects())
        for (int y = q.top; y < q.bottom; ++y) {
            const std::uint32_t* src = v.pixels + static_cast<std::size_t>(y) * stride;
            const std::uint32_t* under = below + static_cast<std::size_t>(y) * width;
            std::uint32_t* dst = out + static_cast<std::size_t>(y) * width;
            int x = q.left;
#if defined(QORVEL_BLEND_AVX2)
            if (!keyed && avx2) x = BlendRowAvx2(dst, under, src, x, q.right, perPixel, constantAlpha);
            if (overlapTail && x < q.right && q.right - q.left >= 8)
                x = BlendRowAvx2(dst, under, src, q.right - 8, q.right, perPixel, constantAlpha);
#endif
#if defined(__SSE2__)
            if (!keyed) x = BlendRowSse2(dst, under, src, x, q.right, perPixel, constantAlpha);
#endif
            for (; x < q.right; ++x) {
                const std::uint32_t p = src[x];
                const unsigned a = perPixel ? (p >> 24) : 255;
                if (keyed && (p & 0x00FFFFFF) == key) {
                    dst[x] = under[x] & 0x00FFFFFF;  // not shown: alpha 0
                    continue;
                }
                dst[x] = (Blend(under[x], p & 0x00FFFFFF, a, constantAlpha) & 0x00FFFFFF) |
                         (static_cast<std::uint32_t>(a) << 24);
            }
        }
}

}  // namespace

std::vector<std::uint32_t> BlendOverBelow(HWND hwnd, bool cutOut) {
    std::vector<std::uint32_t> out;
    std::vector<TopLevelView> views = VisibleTopLevels();
    auto it = std::find_if(views.begin(), views.end(), [&](const TopLevelView& v) { return v.hwnd == hwnd; });
    if (it == views.end() || !it->pixels || it->width <= 0 || it->height <= 0) return out;
    out.assign(static_cast<std::size_t>(it->width) * static_cast<std::size_t>(it->height), 0);
    // Cut out, a fully transparent pixel stays 0: only what shows is composed and blended. A
    // shadow around a form is mostly such pixels.
    const Region part = BlendedPart(*it, cutOut);
    ComposeBelow(out.data(), *it, views, part);
    BlendOwn(out.data(), out.data(), *it, part);
    return out;
}

// What a blend was made from: the window's own pixels and attributes, and the windows below it
// that reach into it.
struct BlendCache::Made {
    struct Own {
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool perPixelAlpha = false, colorKeyed = false, hasRegion = false, cutOut = false;
        BYTE constantAlpha = 255;
        COLORREF colorKey = 0;
        std::vector<RECT> region;
        COLORREF desktop = 0;
        bool operator==(const Own&) const = default;
    };
    struct Below {
        HWND hwnd = nullptr;
        RECT reach{};    // the part of the window it lies under (window coordinates)
        POINT offset{};  // its place against the window's
        std::uint64_t version = 0;
        bool perPixelAlpha = false, colorKeyed = false, hasRegion = false;
        BYTE constantAlpha = 255;
        COLORREF colorKey = 0;
        std::vector<RECT> region;
        bool operator==(const Below& o) const {
            return hwnd == o.hwnd && EqualRect(&reach, &o.reach) && offset.x == o.offset.x &&
                   offset.y == o.offset.y && version == o.version && perPixelAlpha == o.perPixelAlpha &&
                   colorKeyed == o.colorKeyed && hasRegion == o.hasRegion &&
                   constantAlpha == o.constantAlpha && colorKey == o.colorKey && region == o.region;
        }
    };
    Own own;
    std::vector<Below> below;
    Region blended;  // where the blend fills the window
    // What lies below the window (composed as `below` says), and where that is known: a change of
    // the window's own pixels is blended over it without composing the windows below again.
    std::vector<std::uint32_t> under;
    Region underKnown;
};

namespace {

// The buffers of blends given up, kept for the next blend of about that size: a translucent window
// made for one animation (a skin change's cover, a form's fade) would otherwise have its two
// window-sized buffers faulted in afresh, page by page, before its first picture. At most two are
// kept, the largest.
constexpr std::size_t kSpareBlendBuffers = 2;

std::vector<std::vector<std::uint32_t>>& SpareBlendBuffers() {
    thread_local std::vector<std::vector<std::uint32_t>> spare;
    return spare;
}

void GiveBackBuffer(std::vector<std::uint32_t>&& buffer) {
    if (buffer.capacity() == 0) return;
    buffer.clear();
    auto& spare = SpareBlendBuffers();
    if (spare.size() < kSpareBlendBuffers) {
        spare.push_back(std::move(buffer));
        return;
    }
    auto smallest = std::min_element(
        spare.begin(), spare.end(), [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    if (smallest->capacity() < buffer.capacity()) *smallest = std::move(buffer);
}

// `size` words, all 0: the smallest spare buffer that holds them, else a new one.
std::vector<std::uint32_t> ZeroedBuffer(std::size_t size) {
    auto& spare = SpareBlendBuffers();
    auto best = spare.end();
    for (auto it = spare.begin(); it != spare.end(); ++it)
        if (it->capacity() >= size && (best == spare.end() || it->capacity() < best->capacity())) best = it;
    if (best == spare.end()) return std::vector<std::uint32_t>(size, 0);
    std::vector<std::uint32_t> buffer = std::move(*best);
    spare.erase(best);
    buffer.assign(size, 0);
    return buffer;
}

}  // namespace

BlendCache::BlendCache() = default;
BlendCache::~BlendCache() {
    Clear();
}
BlendCache::BlendCache(BlendCache&&) noexcept = default;
BlendCache& BlendCache::operator=(BlendCache&& other) noexcept {
    if (this != &other) {
        Clear();
        pixels_ = std::move(other.pixels_);
        made_ = std::move(other.made_);
    }
    return *this;
}

void BlendCache::Clear() {
    GiveBackBuffer(std::move(pixels_));
    pixels_ = {};
    if (made_) GiveBackBuffer(std::move(made_->under));
    made_.reset();
}

std::vector<RECT> BlendCache::Update(HWND hwnd, bool cutOut) {
    std::vector<TopLevelView> views = VisibleTopLevels();
    auto it = std::find_if(views.begin(), views.end(), [&](const TopLevelView& v) { return v.hwnd == hwnd; });
    if (it == views.end() || !it->pixels || it->width <= 0 || it->height <= 0) {
        Clear();
        return {};
    }
    const TopLevelView& v = *it;
    Made::Own own{
        v.contentVersion, v.width,    v.height, v.perPixelAlpha,           v.colorKeyed, v.hasRegion, cutOut,
        v.constantAlpha,  v.colorKey, v.region, GetSysColor(COLOR_DESKTOP)};
    const RECT all{0, 0, v.width, v.height};
    std::vector<Made::Below> below;
    for (auto b = views.begin(); b != it; ++b) {
        const RECT reach =
            RectIntersect(RectOffset(b->screenRect, -v.screenRect.left, -v.screenRect.top), all);
        if (RectEmpty(reach) || !b->pixels) continue;
        below.push_back(
            Made::Below{b->hwnd, reach,
                        POINT{b->screenRect.left - v.screenRect.left, b->screenRect.top - v.screenRect.top},
                        b->contentVersion, b->perPixelAlpha, b->colorKeyed, b->hasRegion, b->constantAlpha,
                        b->colorKey, b->region});
    }
    const std::size_t size = static_cast<std::size_t>(v.width) * static_cast<std::size_t>(v.height);
    if (!made_ || pixels_.size() != size || made_->under.size() != size) {
        if (made_) GiveBackBuffer(std::move(made_->under));
        made_ = std::make_unique<Made>();
        made_->under = ZeroedBuffer(size);
    }
    Made& m = *made_;
    // Where the windows below changed: where a lower window lies or lay, and only those of them
    // that changed.
    Region belowChanged;
    if (!(m.below == below)) {
        for (const Made::Below& b : below)
            if (std::find(m.below.begin(), m.below.end(), b) == m.below.end()) belowChanged.Union(b.reach);
        for (const Made::Below& b : m.below)
            if (std::find(below.begin(), below.end(), b) == below.end()) belowChanged.Union(b.reach);
        // A change of stacking among unchanged lower windows changes what shows where they overlap.
        if (belowChanged.Empty()) belowChanged = Region(all);
        m.underKnown.Subtract(belowChanged);
        m.below = std::move(below);
    }
    if (!(m.own == own) || pixels_.size() != size) {
        // The window itself changed: all of it is blended again, over what is known to lie below.
        // Where it shows follows its pixels, not its constant alpha or the desktop colour.
        Made::Own sameShape = own;
        sameShape.constantAlpha = m.own.constantAlpha;
        sameShape.desktop = m.own.desktop;
        const bool shapeKept = pixels_.size() == size && m.own == sameShape;
        if (m.own.desktop != own.desktop) m.underKnown.Clear();
        m.own = std::move(own);
        if (!shapeKept) m.blended = BlendedPart(v, cutOut);
        Region unknown = m.blended;
        unknown.Subtract(m.underKnown);
        ComposeBelow(m.under.data(), v, views, unknown);
        m.underKnown.Union(unknown);
        // Outside the blended part the pixels stay 0; with the same shape they are 0 already.
        if (!shapeKept && pixels_.capacity() < size) {
            GiveBackBuffer(std::move(pixels_));
            pixels_ = ZeroedBuffer(size);
        } else if (!shapeKept) {
            pixels_.assign(size, 0);
        }
        BlendOwn(pixels_.data(), m.under.data(), v, m.blended);
        return {all};
    }
    belowChanged.Intersect(m.blended);
    ComposeBelow(m.under.data(), v, views, belowChanged);
    m.underKnown.Union(belowChanged);
    BlendOwn(pixels_.data(), m.under.data(), v, belowChanged);
    return belowChanged.Rects();
}

std::vector<RECT> TakeDirtyRects() {
    std::vector<RECT> r = C().dirty.Rects();
    C().dirty.Clear();
    return r;
}

void SetChangeListener(std::function<void()> listener) {
    C().listener = std::move(listener);
}

std::uint64_t TitlesVersion() {
    return C().titles;
}

void ComposeScreen(std::vector<std::uint32_t>& out, int* width, int* height) {
    const SIZE s = GetScreenSize();
    ComposeScreenArea(RECT{0, 0, s.cx, s.cy}, out, width, height);
}

void ComposeScreenArea(RECT area, std::vector<std::uint32_t>& out, int* width, int* height) {
    SIZE s = GetScreenSize();
    area = RectIntersect(area, RECT{0, 0, s.cx, s.cy});
    const int w = RectEmpty(area) ? 0 : area.right - area.left,
              h = RectEmpty(area) ? 0 : area.bottom - area.top;
    out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (width) *width = w;
    if (height) *height = h;
    if (w == 0 || h == 0) return;
    ComposeState& c = C();
    if (c.desktopDCs > 0 && c.desktopUsed && c.desktopBits && c.desktopW == s.cx && c.desktopH == s.cy) {
        // An overlay (outline dragging) is being drawn on the desktop: show it as drawn.
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* from =
                c.desktopBits + static_cast<std::size_t>(area.top + y) * static_cast<std::size_t>(s.cx) +
                static_cast<std::size_t>(area.left);
            std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) to[x] = from[x] & 0x00FFFFFF;
        }
        return;
    }
    ComposeArea(out.data(), area, VisibleTopLevels(), nullptr);
}

}  // namespace presenter

// ---- Layered windows --------------------------------------------------------------------------------------

namespace {

// True when the window's surface already holds what copying `cx` x `cy` pixels from `src` at `at`
// would give it (a fade's picture given again at another alpha): its pixels, and so its content
// version, stay as they are. Known only for a 32-bit DIB section in a DC whose origins were not
// moved; false otherwise.
bool SurfaceHolds(const Wnd* w, HDC src, POINT at, int cx, int cy) {
    if (!w->surfaceBits || w->surfaceW != cx || w->surfaceH != cy || IsSurfaceDC(src)) return false;
    POINT org{};
    if (!GetWindowOrgEx(src, &org) || org.x != 0 || org.y != 0) return false;
    if (!GetViewportOrgEx(src, &org) || org.x != 0 || org.y != 0) return false;
    HBITMAP bmp = GetDCSurface(src);
    DIBSECTION ds{};
    if (!bmp || GetObject(bmp, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32)
        return false;
    const bool topDown = ds.dsBmih.biHeight < 0;
    if (at.x < 0 || at.y < 0 || at.x + cx > ds.dsBm.bmWidth || at.y + cy > ds.dsBm.bmHeight) return false;
    const auto* bits = static_cast<const unsigned char*>(ds.dsBm.bmBits);
    for (int y = 0; y < cy; ++y) {
        const int line = topDown ? at.y + y : ds.dsBm.bmHeight - 1 - (at.y + y);
        const unsigned char* row =
            bits + static_cast<std::size_t>(line) * static_cast<std::size_t>(ds.dsBm.bmWidthBytes) +
            static_cast<std::size_t>(at.x) * 4;
        if (std::memcmp(row, w->surfaceBits + static_cast<std::size_t>(y) * static_cast<std::size_t>(cx),
                        static_cast<std::size_t>(cx) * 4) != 0)
            return false;
    }
    return true;
}

}  // namespace

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dstPt, SIZE* size, HDC srcDc, POINT* srcPt, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags) {
    Wnd* w = Find(hwnd);
    if (!w || w->parent || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
    if (size && (size->cx <= 0 || size->cy <= 0)) return FALSE;
    if (w->layeredAttrsSet) return FALSE;  // SetLayeredWindowAttributes owns it
    RECT oldScreen = WindowRectScreen(w);
    int x = dstPt ? dstPt->x : w->window.left;
    int y = dstPt ? dstPt->y : w->window.top;
    int cx = size ? size->cx : w->window.right - w->window.left;
    int cy = size ? size->cy : w->window.bottom - w->window.top;
    if (x != w->window.left || y != w->window.top || cx != w->window.right - w->window.left ||
        cy != w->window.bottom - w->window.top) {
        SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        w = Find(hwnd);
        if (!w) return FALSE;
    }
    w->layeredByUpdate = true;
    w->layeredFlags = flags & (ULW_ALPHA | ULW_COLORKEY | ULW_OPAQUE);
    w->layeredKey = key;
    w->layeredAlpha = blend ? blend->SourceConstantAlpha : 255;
    if (blend && !(blend->AlphaFormat & AC_SRC_ALPHA)) w->layeredFlags &= ~ULW_ALPHA;
    if (srcDc) {
        EnsureSurface(w);
        const POINT sp = srcPt ? *srcPt : POINT{0, 0};
        HDC dst =
            SurfaceHolds(w, srcDc, sp, cx, cy) ? nullptr : CreateSurfaceDC(w->surface, POINT{0, 0}, nullptr);
        if (dst) {
            BitBlt(dst, 0, 0, cx, cy, srcDc, sp.x, sp.y, SRCCOPY);
            DeleteDC(dst);
            MarkSurfaceChanged(w);
        }
    }
    // The platform does not send WM_PAINT to a window painted this way.
    w->update.Clear();
    w->needErase = false;
    w->needNcPaint = false;
    MarkScreenDirty(oldScreen);
    MarkScreenDirty(WindowRectScreen(w));
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
    Wnd* w = Find(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
    bool wasUpdate = w->layeredByUpdate;
    w->layeredByUpdate = false;
    w->layeredAttrsSet = true;
    w->layeredKey = key;
    w->layeredAlpha = alpha;
    w->layeredFlags = flags & (LWA_ALPHA | LWA_COLORKEY);
    if (wasUpdate)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    MarkScreenDirty(WindowRectScreen(w));
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
    Wnd* w = Find(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED) || w->layeredByUpdate || !w->layeredAttrsSet) return FALSE;
    if (key) *key = w->layeredKey;
    if (alpha) *alpha = w->layeredAlpha;
    if (flags) *flags = w->layeredFlags;
    return TRUE;
}

namespace {
using PFN_UpdateLayeredWindow = decltype(&UpdateLayeredWindow);
using PFN_SetLayeredWindowAttributes = decltype(&SetLayeredWindowAttributes);
const optional::Provider kUlw{"user32", "UpdateLayeredWindow", optional::AsFarProc(&UpdateLayeredWindow)};
const optional::Provider kSlwa{"user32", "SetLayeredWindowAttributes",
                               optional::AsFarProc(&SetLayeredWindowAttributes)};
}  // namespace

}  // namespace win
