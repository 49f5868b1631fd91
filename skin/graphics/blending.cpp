#include "skin/graphics/blending.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "skin/graphics/fast32.h"

namespace skin {

fw::TBitmap* CreateBmp32(int width, int height) {
    auto* bitmap = new fw::TBitmap();
    bitmap->SetPixelFormat(fw::pf32bit);
    bitmap->SetHandleType(fw::bmDIB);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    return bitmap;
}

fw::TBitmap* CreateBmp24(int width, int height) { return CreateBmp32(width, height); }

fw::TBitmap* CreateBmpLike(fw::TBitmap* bitmap) {
    auto* result = new fw::TBitmap();
    result->SetWidth(bitmap->Width());
    result->SetHeight(bitmap->Height());
    result->SetPixelFormat(bitmap->PixelFormat());
    return result;
}

namespace {

constexpr std::uint32_t kKeyPixel = 0x00FF00FF;

inline std::uint8_t* PixelAt(fw::TBitmap* bitmap, int x, int y) {
    return static_cast<std::uint8_t*>(bitmap->ScanLine(y)) + static_cast<std::ptrdiff_t>(x) * 4;
}

inline std::uint32_t PixelValue(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The background under a destination pixel, read from the cache bitmap of a Ready cache info.
enum class Background { Found, SkipPixel, EndRow };

Background BackgroundAt(const TCacheInfo& ci, int x, int y, std::uint8_t rgb[3]) {
    fw::TBitmap* bmp = ci.Bmp;
    const int bx = ci.X + x, by = ci.Y + y;
    if (bmp == nullptr || by < 0 || bx >= bmp->Width())
        return Background::EndRow;
    if (by >= bmp->Height() || bx < 0)
        return Background::SkipPixel;
    if (bmp->PixelFormat() == fw::pf32bit) {
        const std::uint8_t* p = PixelAt(bmp, bx, by);
        rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
    } else {
        const fw::TColor c = bmp->Canvas()->Pixel(bx, by);
        rgb[0] = static_cast<std::uint8_t>(c >> 16), rgb[1] = static_cast<std::uint8_t>(c >> 8),
        rgb[2] = static_cast<std::uint8_t>(c);
    }
    return Background::Found;
}

// The tinted grey of a source pixel for the disabled look (B, G, R order).
inline void GreyTint(const std::uint8_t* s, fw::TColor tint, int v[3]) {
    const int g = (s[0] + s[1] + s[2]) / 3;
    const int tintBGR[3] = {static_cast<int>((tint >> 16) & 0xFF), static_cast<int>((tint >> 8) & 0xFF),
                            static_cast<int>(tint & 0xFF)};
    for (int c = 0; c < 3; ++c)
        v[c] = std::min(255, (g * tintBGR[c] + 127) / 255);
}

}  // namespace

void CopyBmp32(const win::RECT& DstRect, const win::RECT& SrcRect, fw::TBitmap* Dst, fw::TBitmap* Src,
               const TCacheInfo& CI, bool UpdateTrans, fw::TColor GrayedColor, int Blend, bool Reflected) {
    if (Src == nullptr || Dst == nullptr)
        return;
    Src->SetPixelFormat(fw::pf32bit);
    int dx = DstRect.left, dy = DstRect.top, sx = SrcRect.left, sy = SrcRect.top;
    int w = std::min(DstRect.right - DstRect.left, SrcRect.right - SrcRect.left);
    int h = std::min(DstRect.bottom - DstRect.top, SrcRect.bottom - SrcRect.top);
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    w = std::min({w, Dst->Width() - dx, Src->Width() - sx});
    h = std::min({h, Dst->Height() - dy, Src->Height() - sy});
    if (w <= 0 || h <= 0)
        return;
    const bool grey = GrayedColor != fw::clNone;
    const bool ready = CI.Ready;

    for (int row = 0; row < h; ++row) {
        const std::uint8_t* s = PixelAt(Src, sx, sy + row);
        std::uint8_t* d = PixelAt(Dst, dx, dy + row);
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            if (ready && PixelValue(s) == kKeyPixel) {
                if (!UpdateTrans)
                    continue;
                std::uint8_t rgb[3];
                const Background b = BackgroundAt(CI, dx + col, dy + row, rgb);
                if (b == Background::EndRow)
                    break;
                if (b == Background::Found)
                    d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2];
                continue;
            }
            const int a = (100 - Blend) * s[3] / 100;
            if (grey) {
                int v[3];
                GreyTint(s, GrayedColor, v);
                for (int c = 0; c < 3; ++c)
                    d[c] = static_cast<std::uint8_t>(d[c] + (((v[c] - d[c]) * a) >> 8));
            } else {
                for (int c = 0; c < 3; ++c)
                    d[c] = MixByte(d[c], s[c], a);
                if (ready && Blend == 0)
                    d[3] = std::max(d[3], s[3]);
            }
        }
    }

    if (!Reflected)
        return;
    const int half = Src->Height() / 2;
    const int rows = std::min(Dst->Height() - DstRect.bottom - 1, half - 1);
    if (rows <= 0)
        return;
    const int fadeStep = 255 / half;
    int fade = 255;
    for (int i = 1; i <= rows; ++i, fade -= fadeStep) {
        const int destRow = DstRect.bottom + i, sourceRow = SrcRect.bottom - 1 - i;
        if (destRow < 0 || destRow >= Dst->Height() || sourceRow < 0 || sourceRow >= Src->Height())
            continue;
        const std::uint8_t* s = PixelAt(Src, sx, sourceRow);
        std::uint8_t* d = PixelAt(Dst, dx, destRow);
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            if (PixelValue(s) == kKeyPixel)
                continue;
            const int alpha = Blend == 0 ? s[3] / 3 : (100 - Blend) * s[3] / 300;
            const int weight = std::max(0, alpha * fade / 255);
            int v[3] = {s[0], s[1], s[2]};
            if (grey)
                GreyTint(s, GrayedColor, v);
            for (int c = 0; c < 3; ++c)
                d[c] = MixByte(d[c], v[c], weight);
        }
    }
}

}  // namespace skin
