/// @file
/// Image file codecs on byte buffers: Windows bitmap files (read and write), icon files (read) and
/// JPEG (read and write, through libjpeg). They know nothing of bitmaps, canvases or streams; the
/// graphic classes feed them the bytes and build their images from the results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace fw::codec {

/// One colour of a palette (the byte order of bitmap files).
struct PaletteEntry {
    /// Blue intensity.
    std::uint8_t blue = 0;
    /// Green intensity.
    std::uint8_t green = 0;
    /// Red intensity.
    std::uint8_t red = 0;
    /// Unused (0).
    std::uint8_t reserved = 0;
    /// Equal when all four bytes are equal.
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

/// A decoded device-independent image: rows from top to bottom, each `Stride()` bytes (rows padded to 4
/// bytes). Pixel layouts: 1, 4, 8 bits: palette indexes, the most significant bits first; 24 bits: blue,
/// green, red; 32 bits: blue, green, red, alpha.
struct DibImage {
    /// Width in pixels.
    int width = 0;
    /// Height in pixels.
    int height = 0;
    int bitCount = 0;                   ///< 1, 4, 8, 24 or 32
    std::vector<PaletteEntry> palette;  ///< bitCount <= 8: exactly 2^bitCount entries
    std::vector<std::uint8_t> bits;     ///< height * Stride() bytes, top row first

    /// The bytes of one row of width pixels at bitCount bits, padded to 4 bytes.
    static std::size_t StrideFor(int width, int bitCount) {
        return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
    }
    /// The bytes of one row of this image.
    std::size_t Stride() const { return StrideFor(width, bitCount); }
    /// The first byte of row y (0 = top).
    std::uint8_t* Row(int y) { return bits.data() + static_cast<std::size_t>(y) * Stride(); }
    /// The first byte of row y (0 = top).
    const std::uint8_t* Row(int y) const { return bits.data() + static_cast<std::size_t>(y) * Stride(); }
};

/// Raised by the decoders for anything that is not a readable file of their format.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Largest image the decoders accept (pixels); larger claims are treated as damaged files.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
/// Largest width or height the decoders accept.
constexpr int kMaxDimension = 32768;

// ---- Windows bitmap files ----
/// Reads a bitmap file ("BM" file header first) or, with `fileHeader` false, a bare bitmap
/// (information header, colour table, pixels, as icons and clipboard data hold them).
/// Accepts the core, information, V4 and V5 headers; 1, 4, 8, 16, 24 and 32 bits; bottom-up and
/// top-down rows; uncompressed, RLE8, RLE4 and bit-field data. 16-bit images (to 24 bits, or 32 with an alpha
/// field) and 32-bit images with non-standard bit fields are converted to 24 and 32 bits. `consumed` receives
/// the number of bytes that belong to the image.
DibImage DecodeBmp(std::span<const std::uint8_t> data, bool fileHeader = true,
                   std::size_t* consumed = nullptr);
/// Size of a bitmap file from its file header (0 when there is no valid header).
std::size_t BmpFileSize(std::span<const std::uint8_t> data);
/// Writes a bitmap file: file header, 40-byte information header, colour table for 1, 4 and 8
/// bits, rows bottom-up, uncompressed.
std::vector<std::uint8_t> EncodeBmp(const DibImage& image);

// ---- Icon files ----
/// One image of an icon file, decoded.
struct IconImage {
    /// Width in pixels.
    int width = 0;
    /// Height in pixels.
    int height = 0;
    /// Bits per pixel of the colour image.
    int bitCount = 0;
    DibImage colour;  ///< the colour image (the XOR image)
    std::vector<std::uint8_t>
        mask;                    ///< 1 bit per pixel, rows top-down, stride (width+31)/32*4; 1 = transparent
    bool pngCompressed = false;  ///< entry holds a PNG image (colour and mask then empty)
};
/// A decoded icon or cursor file.
struct IconFile {
    int type = 0;  ///< 1 icon, 2 cursor
    /// The images of the file, in directory order.
    std::vector<IconImage> images;
};
/// Reads an icon (or cursor) file: the directory and every image it lists.
IconFile DecodeIco(std::span<const std::uint8_t> data);
/// Index of the image that best matches the wanted size (exact size first, then the largest;
/// among equal sizes the deepest colour). -1 when the file holds no usable image.
int ChooseIconImage(const IconFile& file, int wantedWidth, int wantedHeight);
/// Writes an icon file with one image (colour and mask given).
std::vector<std::uint8_t> EncodeIco(const DibImage& colour, const std::vector<std::uint8_t>& mask);

// ---- JPEG ----
/// Options of JPEG decoding.
struct JpegOptions {
    int scaleDenominator = 1;  ///< 1, 2, 4 or 8
    bool grayscale = false;    ///< decode to grey
    bool fast = false;         ///< fast DCT and upsampling (lower quality)
};
/// What a JPEG header says about the image.
struct JpegInfo {
    /// Width in pixels.
    int width = 0;
    /// Height in pixels.
    int height = 0;
    /// Colour components: 1 grey, 3 colour, 4 CMYK.
    int components = 0;
    /// True for a progressive JPEG.
    bool progressive = false;
};
/// Reads only the header of a JPEG stream; DecodeError when it is not one.
JpegInfo ReadJpegInfo(std::span<const std::uint8_t> data);
/// Decodes a JPEG stream to 24 bits (blue, green, red), or to 8 bits with a grey palette when the
/// image is grey or `grayscale` is asked for. CMYK and YCCK images are converted to RGB.
DibImage DecodeJpeg(std::span<const std::uint8_t> data, const JpegOptions& options = {});
/// The same decoding, written straight into storage the caller makes once the size is known:
/// `target` gets the output size, the bit count (24 or 8) and the palette (8 bits: grey levels) and
/// returns the address of each row (0 = top). Every byte of a row's pixels is written; the padding
/// after them is left alone.
using JpegRows = std::function<std::uint8_t*(int row)>;
/// Called once the output size is known: gets width, height, bit count and palette, returns the row addresses
/// (see DecodeJpegInto).
using JpegTarget =
    std::function<JpegRows(int width, int height, int bitCount, const std::vector<PaletteEntry>& palette)>;
/// Decodes a JPEG stream into storage that target provides (see JpegRows).
void DecodeJpegInto(std::span<const std::uint8_t> data, const JpegOptions& options, const JpegTarget& target);
/// Compresses a 24-bit, 32-bit or 8-bit grey image (any DibImage; palettes are applied).
std::vector<std::uint8_t> EncodeJpeg(const DibImage& image, int quality, bool grayscale,
                                     bool progressive = false);

}  // namespace fw::codec
