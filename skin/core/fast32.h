// 32-bit bitmaps: making them, direct access to their pixels, the two colour byte orders and their
// conversions.
//
// Pixels are four bytes in memory: blue, green, red, alpha (TsColor_); read as one little-endian
// 32-bit value that is 0xAARRGGBB. A platform colour value (TColor) holds red in the low byte, then
// green and blue; TsColor is a colour in that order with alpha in the top byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/graphics/colors.h"
#include "framework/rtl/sysutils.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
}

namespace skin {

/// A failed internal check (the bitmap given to a pixel accessor has the wrong format).
class EAssertionFailed : public fw::Exception {
    FW_CLASS(EAssertionFailed, fw::Exception)
public:
    /// The exception's constructors.
    using Exception::Exception;
};

/// A colour in platform byte order: red, green, blue, alpha (alpha in the top byte of C()).
struct TsColor {
    std::uint8_t R = 0;  ///< Red.
    std::uint8_t G = 0;  ///< Green.
    std::uint8_t B = 0;  ///< Blue.
    std::uint8_t A = 0;  ///< Alpha.

    /// The colour as one value: red in the low byte, alpha in the top byte.
    constexpr std::uint32_t C() const {
        return static_cast<std::uint32_t>(R) | (static_cast<std::uint32_t>(G) << 8) |
               (static_cast<std::uint32_t>(B) << 16) | (static_cast<std::uint32_t>(A) << 24);
    }
    /// The colour of a value with red in the low byte.
    static constexpr TsColor FromC(std::uint32_t c) {
        return TsColor{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                       static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)};
    }
    /// True when all four bytes are equal.
    friend constexpr bool operator==(const TsColor&, const TsColor&) = default;
};

/// A pixel in scan-line order: blue, green, red, alpha (C() reads 0xAARRGGBB).
struct TsColor_ {
    std::uint8_t B = 0;  ///< Blue.
    std::uint8_t G = 0;  ///< Green.
    std::uint8_t R = 0;  ///< Red.
    std::uint8_t A = 0;  ///< Alpha.

    /// The pixel as one value, 0xAARRGGBB.
    constexpr std::uint32_t C() const {
        return static_cast<std::uint32_t>(B) | (static_cast<std::uint32_t>(G) << 8) |
               (static_cast<std::uint32_t>(R) << 16) | (static_cast<std::uint32_t>(A) << 24);
    }
    /// The pixel of a value 0xAARRGGBB.
    static constexpr TsColor_ FromC(std::uint32_t c) {
        return TsColor_{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                        static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24)};
    }
    /// True when all four bytes are equal.
    friend constexpr bool operator==(const TsColor_&, const TsColor_&) = default;
};
static_assert(sizeof(TsColor) == 4 && sizeof(TsColor_) == 4);

/// Pixel access to one attached 32-bit bitmap (borrowed). Coordinates are not checked: callers clip.
class TmvFast32 {
public:
    /// False (and width 0) for a bitmap under 2 x 2 pixels; raises EAssertionFailed "Bitmap format is not
    /// supported" for a bitmap that is not pf32bit.
    bool Attach(fw::TBitmap* bitmap);
    /// The same, to read the pixels only: the bitmap's pixels do not count as changed
    /// (fw::TBitmap::ChangeStamp), so nothing may be written through it.
    bool AttachToRead(fw::TBitmap* bitmap);
    /// Both fills set the top byte of `color` to 255 and write it as a pixel value (B, G, R, A bytes).
    /// Fills the whole bitmap.
    void FillBitmap(std::uint32_t& color);
    /// Fills r (not clipped) with the colour made opaque; see FillBitmap.
    void FillRect(const win::RECT& r, std::uint32_t& color);
    /// The pixel (x, y) as a colour in platform order.
    TsColor GetPixel(int x, int y) const;
    /// Writes the colour (platform order) as the pixel (x, y).
    void SetPixel(int x, int y, TsColor color);

    /// The address of the pixel (x, y) in the bitmap's memory.
    std::uint8_t* PixelAddress(int x, int y) const {
        return line0_ + static_cast<std::ptrdiff_t>(y) * step_ + static_cast<std::ptrdiff_t>(x) * 4;
    }
    /// The attached bitmap (borrowed), or null.
    fw::TBitmap* Bitmap() const { return bitmap_; }
    /// The attached bitmap's width, in pixels (0 when none is attached).
    int Width() const { return width_; }
    /// The attached bitmap's height, in pixels.
    int Height() const { return height_; }
    /// The distance in bytes from one scan line to the next (negative for a bottom-up bitmap).
    std::ptrdiff_t Step() const { return step_; }

private:
    bool AttachRows(fw::TBitmap* bitmap, bool toRead);

    fw::TBitmap* bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::ptrdiff_t step_ = 0;
    std::uint8_t* line0_ = nullptr;
};

/// Per-byte weighted mix of a source bitmap into a destination bitmap (both 32-bit, borrowed).
class TmvFastSum32 {
public:
    /// False when either bitmap is under 2 x 2 pixels.
    bool Attach(fw::TBitmap* source, fw::TBitmap* destination);
    /// Every byte of the common area: d = (d * W + s * (255 - W) + 127) >> 8, rows from the last.
    void BlendBitmaps();
    /// The same over DestRect; source rectangle aligned with it at the left and bottom edges.
    void BlendBitmapsRect();

    std::uint8_t Weight = 0;  ///< The share the destination keeps (0..255).
    win::RECT DestRect{};     ///< The destination area BlendBitmapsRect mixes into.
    win::RECT SrcRect{};      ///< The source area of BlendBitmapsRect.

    /// The width of the area common to both bitmaps, in pixels.
    int Width() const { return width_; }
    /// The height of the area common to both bitmaps, in pixels.
    int Height() const { return height_; }

private:
    fw::TBitmap* source_ = nullptr;
    fw::TBitmap* destination_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::uint8_t* sourceLine0_ = nullptr;
    std::uint8_t* destinationLine0_ = nullptr;
    std::ptrdiff_t sourceStep_ = 0;
    std::ptrdiff_t destinationStep_ = 0;
};

/// Every byte of `out` := the byte of `from` mixed with the byte of `source`, `weight` the share
/// of `from` (0..255), as TmvFastSum32::BlendBitmaps mixes `source` into a copy of `from`, without
/// the copy. The three are different 32-bit bitmaps of one size of at least 2 x 2 pixels; false,
/// with nothing written, otherwise.
bool SumBitmapsInto(fw::TBitmap* out, fw::TBitmap* from, fw::TBitmap* source, std::uint8_t weight);

/// A new 32-bit device-independent bitmap of the given size.
std::unique_ptr<fw::TBitmap> CreateBmp32(int width, int height);

/// Count copies of a 32-bit value to consecutive memory; a count under 1 writes nothing.
void FillLongword(void* destination, int count, std::uint32_t value);
/// 0xAABBGGRR -> 0xAARRGGBB: the pixel value of a colour, the top byte kept.
constexpr std::uint32_t SwapColor(fw::TColor color) {
    return (color & 0xFF000000u) | ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}
/// Exchanges red and blue; green and the top byte stay.
constexpr fw::TColor SwapRedBlue(fw::TColor color) {
    return SwapColor(color);
}
/// The colour made opaque: the low 24 bits with 0xFF in the top byte.
constexpr std::uint32_t CorrectColor32(fw::TColor color) {
    return (color & 0xFFFFFFu) | 0xFF000000u;
}

/// The byte mix of two channels with weight w of `s` (0..256): ((s - d) * w + d * 256) shr 8.
constexpr std::uint8_t MixByte(int d, int s, int w) {
    return static_cast<std::uint8_t>(((s - d) * w + d * 256) >> 8);
}

}  // namespace skin
