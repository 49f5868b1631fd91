// Pixel addresses and whole-pixel values of 32-bit bitmaps through their scan lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "skin/core/consts.h"

namespace skin::scan {

/// The library's transparent key as a whole pixel value (alpha 0): the key colour reads the same
/// in either byte order.
constexpr std::uint32_t kKeyPixel = sFuchsia;

/// True for a non-null 32-bit bitmap.
inline bool Is32(fw::TBitmap* bitmap) {
    return bitmap != nullptr && bitmap->PixelFormat() == fw::pf32bit;
}

/// The pixel (x, y); null on a row without storage (an empty bitmap's), where no pixel is touched.
inline std::uint8_t* At(fw::TBitmap* bitmap, int x, int y) {
    auto* row = static_cast<std::uint8_t*>(bitmap->ScanLine(y));
    return row != nullptr ? row + static_cast<std::ptrdiff_t>(x) * 4 : nullptr;
}

/// The same pixel to read only: the bitmap's pixels do not count as changed (ChangeStamp).
inline const std::uint8_t* AtToRead(fw::TBitmap* bitmap, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(bitmap->ScanLineToRead(y));
    return row != nullptr ? row + static_cast<std::ptrdiff_t>(x) * 4 : nullptr;
}

/// The pixel as 0xAARRGGBB.
inline std::uint32_t Value(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

/// Writes the whole pixel value v (0xAARRGGBB) at p.
inline void Store(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

/// True when (x, y) lies inside the bitmap.
inline bool Inside(fw::TBitmap* bitmap, int x, int y) {
    return x >= 0 && y >= 0 && x < bitmap->Width() && y < bitmap->Height();
}

}  // namespace skin::scan
