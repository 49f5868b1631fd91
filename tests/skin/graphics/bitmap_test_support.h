// Small helpers for tests on 32-bit framework bitmaps.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/graphics/graphics.h"

namespace gfxtest {

inline std::unique_ptr<fw::TBitmap> Bitmap32(int w, int h, std::uint32_t fill = 0) {
    auto b = std::make_unique<fw::TBitmap>();
    b->SetPixelFormat(fw::pf32bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(static_cast<std::uint8_t*>(b->ScanLine(y)) + 4 * x, &fill, 4);
    return b;
}

// A 24-bit bitmap filled with one colour (red in the low byte).
inline std::unique_ptr<fw::TBitmap> Flat24(int w, int h, fw::TColor color) {
    auto b = std::make_unique<fw::TBitmap>();
    b->SetPixelFormat(fw::pf24bit);
    b->SetSize(w, h);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(win::RECT{0, 0, w, h});
    return b;
}

// Pixel (x, y) as 0xAARRGGBB.
inline std::uint32_t Get(fw::TBitmap* b, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, static_cast<std::uint8_t*>(b->ScanLine(y)) + 4 * x, 4);
    return v;
}

inline void Set(fw::TBitmap* b, int x, int y, std::uint32_t v) {
    std::memcpy(static_cast<std::uint8_t*>(b->ScanLine(y)) + 4 * x, &v, 4);
}

// A bitmap whose pixel (x, y) has the value y * 16 + x in its low bytes and the given alpha, so a
// pixel read back tells where it came from.
inline std::unique_ptr<fw::TBitmap> Positions(int w, int h, std::uint8_t alpha) {
    auto b = Bitmap32(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Set(b.get(), x, y,
                static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(y * 16 + x));
    return b;
}

// The colour of a pixel value without its alpha.
inline std::uint32_t Rgb(std::uint32_t argb) {
    return argb & 0xFFFFFF;
}

// The colour key of transparent pixels (magenta).
constexpr std::uint32_t kKey = 0x00FF00FF;

inline std::uint32_t Channel(std::uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// ((s - d) * w + d * 256) shr 8, written out independently of the code under test.
inline std::uint32_t Mix(std::uint32_t d, std::uint32_t s, int w) {
    return static_cast<std::uint32_t>((static_cast<int>(s) * w + static_cast<int>(d) * (256 - w)) / 256);
}

}  // namespace gfxtest
