/// @file
/// Helpers shared by the graphics classes (not for callers outside framework/graphics).
#pragma once

#include <cstdint>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/graphics/image_codecs.h"
#include "platform/gdi/gdi.h"

namespace fw::detail {

/// Default colour tables: black and white; the 16 standard colours; 256 colours (the 16 standard
/// colours, a 6 x 6 x 6 colour cube and 24 greys).
std::vector<codec::PaletteEntry> DefaultPalette(int bitCount);
/// The colour of pixel x of a row, as 0x00RRGGBB plus alpha in the top byte (indexes through the palette).
std::uint32_t ReadPixel(const codec::DibImage& image, const std::uint8_t* row, int x);
/// Converts an image to another depth (palette used for 1, 4 and 8 bits; null: the source's own
/// palette when it has enough entries, else the default one). 24 to 32 bits gives alpha 0.
codec::DibImage ConvertDib(const codec::DibImage& source, int bitCount,
                           const std::vector<codec::PaletteEntry>* palette = nullptr);
/// Index of the palette entry nearest to the colour (squared distance).
int NearestIndex(const std::vector<codec::PaletteEntry>& palette, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b);

/// Signed MulDiv with rounding half away from zero.
int MulDiv(int a, int b, int c);

/// A BITMAPINFO with room for a full colour table.
struct BitmapInfo {
    /// The information header.
    win::BITMAPINFOHEADER header;
    /// The colour table (the first 2^bitCount entries used).
    win::RGBQUAD colors[256];
    /// The structure as the platform's BITMAPINFO.
    const win::BITMAPINFO* Get() const { return reinterpret_cast<const win::BITMAPINFO*>(this); }
    /// The structure as the platform's BITMAPINFO.
    win::BITMAPINFO* Get() { return reinterpret_cast<win::BITMAPINFO*>(this); }
};
/// A filled-in information header and colour table for an image of this size, depth and palette.
BitmapInfo MakeBitmapInfo(int width, int height, int bitCount,
                          const std::vector<codec::PaletteEntry>& palette);

}  // namespace fw::detail
