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

/// Row 0 of a 32-bit bitmap and the distance to the next row (negative for a bottom-up bitmap, 0 for
/// one row): row y starts at first + y * step, with no look-up per row.
struct Rows {
    /// Row 0's address.
    std::uint8_t* first;
    /// Bytes from one row to the next.
    std::ptrdiff_t step;
    /// The rows of b (32-bit, not empty); its pixels count as changed.
    explicit Rows(fw::TBitmap* b) : first(At(b, 0, 0)), step(b->Height() > 1 ? At(b, 0, 1) - first : 0) {}
    /// Row y's address.
    std::uint8_t* Row(int y) const { return first + y * step; }
};

/// The same rows to read only: the bitmap's pixels do not count as changed (ChangeStamp).
struct RowsToRead {
    /// Row 0's address.
    const std::uint8_t* first;
    /// Bytes from one row to the next.
    std::ptrdiff_t step;
    /// The rows of b (32-bit, not empty) to read.
    explicit RowsToRead(fw::TBitmap* b)
        : first(AtToRead(b, 0, 0)), step(b->Height() > 1 ? AtToRead(b, 0, 1) - first : 0) {}
    /// Row y's address.
    const std::uint8_t* Row(int y) const { return first + y * step; }
};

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
