// Windows bitmap files: reading every common variant, writing the plain uncompressed form.
#include <algorithm>
#include <bit>
#include <cstring>

#include "framework/graphics/codec_bytes.h"
#include "framework/graphics/image_codecs.h"

namespace fw::codec {
namespace {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// Reports malformed input by throwing DecodeError. Being [[noreturn]], it lets the checks in
// DecodeBmp simply fall through to code that relies on them.
[[noreturn]] void Fail(const char* what) {
    throw DecodeError(what);
}

// One channel of a bit-field layout: extracts and scales the channel to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    explicit Field(std::uint32_t m = 0) : mask(m) {
        // An empty mask leaves max at 0. Get tests for the same case first, which keeps it from
        // dividing by zero and makes an absent channel read as 0.
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        std::uint32_t v = mask >> shift;
        // Only the contiguous low run of bits counts.
        int len = std::countr_one(v);
        // Shifting a 32-bit value by 32 is undefined, so a mask with all bits set gets its maximum
        // directly.
        max = len >= 32 ? 0xFFFFFFFFu : ((1u << len) - 1);
    }
    std::uint8_t Get(std::uint32_t px) const {
        if (mask == 0) return 0;
        std::uint32_t v = (px >> shift) & max;
        if (max == 255) return static_cast<std::uint8_t>(v);
        // Adding max / 2 rounds to nearest. The product is taken in 64 bits because a channel
        // wider than 24 bits would overflow 32.
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
    }
};

// Common form of the short 12-byte header and the longer ones, so the later steps of DecodeBmp
// need not care which was read. The dimensions are 64-bit so that negating the lowest 32-bit
// height and multiplying width by height cannot overflow.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;  // signed: negative means top-down
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t clrUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    // Set only for the bit-field compressions. Masks found in a long header with another
    // compression are read but have no effect.
    bool hasMasks = false;
    std::size_t headerSize = 0;
    bool core = false;
};

}  // namespace

// Returns the size the file header claims, without comparing it to data.size(). Zero means that
// the 14-byte header is incomplete or the signature is absent.
std::size_t BmpFileSize(std::span<const std::uint8_t> data) {
    if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') return 0;
    return U32(data, 2);
}

// Reads header, masks, colour table and pixels in that order, with pos moving past each part.
// Without a file header, data starts at the information header and the pixels are taken to follow
// the tables directly. Bad input throws DecodeError, and consumed is written only on success.
DibImage DecodeBmp(std::span<const std::uint8_t> data, bool fileHeader, std::size_t* consumed) {
    std::size_t base = 0;  // offset of the information header
    std::size_t fileOffBits = 0;
    if (fileHeader) {
        if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') Fail("not a bitmap file");
        fileOffBits = U32(data, 10);
        base = 14;
    }
    std::span<const std::uint8_t> d = data;
    if (d.size() < base + 4) Fail("bitmap header truncated");
    Header h;
    h.headerSize = U32(d, base);
    // The 12-byte header has unsigned 16-bit dimensions, so such an image is never top-down.
    // Compression and clrUsed keep their defaults: uncompressed, with a full colour table.
    if (h.headerSize == 12) {
        if (d.size() < base + 12) Fail("bitmap header truncated");
        h.core = true;
        h.width = U16(d, base + 4);
        h.height = U16(d, base + 6);
        h.bitCount = U16(d, base + 10);
    } else if (h.headerSize >= 40 && h.headerSize <= 1024) {
        if (d.size() < base + h.headerSize) Fail("bitmap header truncated");
        // The cast to a signed 32-bit value must come before widening; otherwise a height of -2
        // would arrive as 4294967294 instead of marking a top-down image.
        h.width = static_cast<std::int32_t>(U32(d, base + 4));
        h.height = static_cast<std::int32_t>(U32(d, base + 8));
        h.bitCount = U16(d, base + 14);
        h.compression = U32(d, base + 16);
        h.clrUsed = U32(d, base + 32);
        if (h.headerSize >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = U32(d, base + 40 + 4 * i);
        }
        if (h.headerSize >= 56) h.masks[3] = U32(d, base + 52);
    } else {
        Fail("unknown bitmap header");
    }
    std::size_t pos = base + h.headerSize;

    if (h.width <= 0 || h.height == 0) Fail("bitmap has no pixels");
    const bool topDown = h.height < 0;
    const std::int64_t height = topDown ? -h.height : h.height;
    // Checked before any pixel memory is allocated and before the dimensions are narrowed to int.
    if (h.width > kMaxDimension || height > kMaxDimension || h.width * height > kMaxPixels)
        Fail("bitmap too large");

    switch (h.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            Fail("unsupported bit count");
    }
    switch (h.compression) {
        case kBiRgb:
            break;
        case kBiRle8:
            if (h.bitCount != 8 || topDown) Fail("invalid RLE8 bitmap");
            break;
        case kBiRle4:
            if (h.bitCount != 4 || topDown) Fail("invalid RLE4 bitmap");
            break;
        case kBiBitfields:
        case kBiAlphaBitfields:
            if (h.bitCount != 16 && h.bitCount != 32) Fail("invalid bit-field bitmap");
            // A 40-byte header has no room for masks, so they follow it and pos must step over
            // them. Headers of 52 bytes or more have already supplied theirs above.
            if (h.headerSize == 40) {
                const int n = h.compression == kBiAlphaBitfields ? 4 : 3;
                if (d.size() < pos + 4u * n) Fail("bit fields truncated");
                for (int i = 0; i < n; ++i) h.masks[i] = U32(d, pos + 4 * i);
                pos += 4u * n;
            }
            h.hasMasks = true;
            break;
        default:
            Fail("unsupported bitmap compression");
    }

    DibImage img;
    img.width = static_cast<int>(h.width);
    img.height = static_cast<int>(height);

    // Colour table.
    if (h.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.bitCount;
        // Zero means a full table, and larger counts are capped. At 4 bits, clrUsed 0 or 20 gives
        // 16 entries and 5 gives 5.
        std::size_t count = h.clrUsed == 0 ? full : std::min<std::size_t>(h.clrUsed, full);
        const std::size_t entry = h.core ? 3 : 4;
        // A colour table that runs past the pixel offset or the data is cut to what is there.
        std::size_t limit = d.size();
        if (fileHeader && fileOffBits >= pos && fileOffBits <= d.size()) limit = fileOffBits;
        // With pos 54, 256 four-byte entries and pixels at offset 154, the table is cut to (154 -
        // 54) / 4 = 25 entries.
        if (pos + count * entry > limit) count = limit > pos ? (limit - pos) / entry : 0;
        // The palette gets its full size even when fewer entries are stored, so every index a
        // pixel can hold has an entry.
        img.palette.assign(full, PaletteEntry{});
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = pos + i * entry;
            img.palette[i] = PaletteEntry{d[at], d[at + 1], d[at + 2], 0};
        }
        // Without a table (count 0) a 1-bit image is black and white; others stay black.
        if (count == 0 && h.bitCount == 1) img.palette[1] = PaletteEntry{255, 255, 255, 0};
        pos += count * entry;
    } else if (h.clrUsed != 0 && !h.core) {
        // A colour table of a true-colour image is an optimisation hint; skip it.
        const std::size_t skip = std::min<std::size_t>(h.clrUsed, 256) * 4;
        if (pos + skip <= d.size()) pos += skip;
    }

    // Pixel data.
    if (fileHeader && fileOffBits != 0) {
        if (fileOffBits < 14 || fileOffBits > d.size()) Fail("pixel data offset outside the file");
        pos = fileOffBits;
    }
    if (pos > d.size()) Fail("pixel data missing");
    std::span<const std::uint8_t> px = d.subspan(pos);
    const std::size_t srcStride = DibImage::StrideFor(img.width, h.bitCount);

    auto destRow = [&](std::int64_t fileRow) -> int {
        // File rows run bottom-up unless the height is negative.
        return topDown ? static_cast<int>(fileRow) : img.height - 1 - static_cast<int>(fileRow);
    };

    std::size_t used = 0;
    if (h.compression == kBiRle8 || h.compression == kBiRle4) {
        img.bitCount = h.bitCount;
        // Zero filling matters here: pixels skipped by a delta, an early end of line or a
        // premature end of data keep index 0.
        img.bits.assign(img.Stride() * static_cast<std::size_t>(img.height), 0);
        const bool four = h.compression == kBiRle4;
        std::int64_t x = 0, y = 0;  // y counts file rows (bottom-up)
        std::size_t i = 0;
        // Stores one pixel at the current position and moves right. Pixels outside the image are
        // dropped, but x still advances, so an overlong run is clipped at the right edge and does
        // not wrap into the next row.
        auto put = [&](std::uint8_t v) {
            if (x < img.width && y < img.height) {
                std::uint8_t* row = img.Row(destRow(y));
                if (four) {
                    std::uint8_t& b = row[x / 2];
                    // The even pixel of a pair sits in the high four bits. Pixel 5, for example,
                    // goes to the low half of byte 2, and the other half is preserved.
                    if (x % 2 == 0)
                        b = static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
                    else
                        b = static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F));
                } else {
                    row[x] = v;
                }
            }
            ++x;
        };
        bool done = false;
        // Each step needs a two-byte code. Running out of data or rows ends decoding without an
        // error, even if no end-of-bitmap code was seen.
        while (!done && i + 1 < px.size() && y < img.height) {
            const std::uint8_t n = px[i], v = px[i + 1];
            i += 2;
            if (n > 0) {
                // A 4-bit run alternates the two halves of v: the bytes 05 1C yield 1, C, 1, C, 1.
                for (int k = 0; k < n; ++k)
                    put(four ? static_cast<std::uint8_t>(k % 2 == 0 ? v >> 4 : v & 0x0F) : v);
            } else if (v == 0) {  // end of line
                x = 0;
                ++y;
            } else if (v == 1) {  // end of bitmap
                done = true;
            } else if (v == 2) {  // delta
                if (i + 1 >= px.size()) break;
                x += px[i];
                y += px[i + 1];
                i += 2;
            } else {  // absolute run of v pixels, padded to a 16-bit boundary
                const std::size_t bytes = four ? (v + 1u) / 2 : v;
                // Checked once for the whole run, so the reads below stay in range. The padding
                // byte is not required to be present.
                if (i + bytes > px.size()) Fail("RLE data truncated");
                for (int k = 0; k < v; ++k) {
                    if (four)
                        put(static_cast<std::uint8_t>(k % 2 == 0 ? px[i + k / 2] >> 4
                                                                 : px[i + k / 2] & 0x0F));
                    else
                        put(px[i + k]);
                }
                // Rounds up to an even count: five 4-bit pixels take 3 bytes, and i moves by 4.
                i += (bytes + 1) & ~std::size_t{1};
            }
        }
        // Skipping a missing padding byte can leave i one past the end, hence the clamp.
        used = std::min(i, px.size());
    } else {
        const std::size_t need = srcStride * static_cast<std::size_t>(img.height);
        // The last row may lack its padding bytes in files written by some programs.
        const std::size_t rowBytes = (static_cast<std::size_t>(img.width) * h.bitCount + 7) / 8;
        // Requires full strides for all rows but the last, which needs only its pixel bytes. Two
        // rows with a stride of 12 and 9 bytes of pixels pass with 21 bytes.
        if (px.size() < need - srcStride + rowBytes) Fail("pixel data truncated");
        used = std::min(need, px.size());
        auto srcRow = [&](int fileRow) { return px.data() + static_cast<std::size_t>(fileRow) * srcStride; };

        // True when the stored bytes are already in the blue, green, red, alpha order that the
        // conversion below would produce, so rows can be copied unchanged. Without masks the
        // fourth byte is carried over as it is.
        const bool standard32 =
            h.bitCount == 32 &&
            (!h.hasMasks || (h.masks[0] == 0xFF0000 && h.masks[1] == 0xFF00 && h.masks[2] == 0xFF &&
                             (h.masks[3] == 0 || h.masks[3] == 0xFF000000u)));
        if (h.bitCount <= 8 || h.bitCount == 24 || standard32) {
            img.bitCount = h.bitCount;
            img.bits.assign(img.Stride() * static_cast<std::size_t>(img.height), 0);
            for (int r = 0; r < img.height; ++r) {
                // Limits the copy to the pixel bytes, so source padding is not carried over and
                // the destination padding stays zero.
                const std::size_t n =
                    std::min(srcStride, px.size() - static_cast<std::size_t>(r) * srcStride);
                std::memcpy(img.Row(destRow(r)), srcRow(r), std::min(n, rowBytes));
            }
        } else {
            // 16 bits (5-5-5 by default) and 32 bits with other fields: convert.
            Field r, g, b, a;
            if (h.hasMasks) {
                r = Field(h.masks[0]);
                g = Field(h.masks[1]);
                b = Field(h.masks[2]);
                a = Field(h.masks[3]);
            } else {
                r = Field(0x7C00);
                g = Field(0x03E0);
                b = Field(0x001F);
            }
            // Only 16-bit pixels without an alpha mask shrink to 24 bits. A 32-bit source without
            // an alpha mask stays at 32 with alpha 0.
            img.bitCount = (h.bitCount == 16 && a.mask == 0) ? 24 : 32;
            img.bits.assign(img.Stride() * static_cast<std::size_t>(img.height), 0);
            const int bpp = h.bitCount / 8;
            for (int row = 0; row < img.height; ++row) {
                const std::uint8_t* s = srcRow(row);
                std::uint8_t* o = img.Row(destRow(row));
                for (int col = 0; col < img.width; ++col) {
                    // Assembles the pixel from little-endian bytes, so the result does not depend
                    // on the host's byte order or alignment.
                    std::uint32_t v = s[col * bpp] | (s[col * bpp + 1] << 8);
                    if (bpp == 4)
                        v |= (static_cast<std::uint32_t>(s[col * 4 + 2]) << 16) |
                             (static_cast<std::uint32_t>(s[col * 4 + 3]) << 24);
                    if (img.bitCount == 24) {  // 16 bits without alpha
                        o[col * 3] = b.Get(v);
                        o[col * 3 + 1] = g.Get(v);
                        o[col * 3 + 2] = r.Get(v);
                    } else {
                        o[col * 4] = b.Get(v);
                        o[col * 4 + 1] = g.Get(v);
                        o[col * 4 + 2] = r.Get(v);
                        o[col * 4 + 3] = a.Get(v);
                    }
                }
            }
        }
    }
    // Counted from the start of data, so it includes the headers and tables as well as the pixel
    // bytes used.
    if (consumed) *consumed = pos + used;
    return img;
}

// Writes a 14-byte file header, a 40-byte information header, the colour table and the rows. A
// depth of 16 is refused with std::invalid_argument; DecodeBmp never yields that depth, since it
// converts such images to 24 or 32 bits.
std::vector<std::uint8_t> EncodeBmp(const DibImage& image) {
    const int bc = image.bitCount;
    if (image.width <= 0 || image.height <= 0 || (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32))
        throw std::invalid_argument("EncodeBmp: image has no pixels or an unsupported depth");
    const std::size_t colours = bc <= 8 ? (std::size_t{1} << bc) : 0;
    const std::size_t stride = image.Stride();
    // An 8-bit image has its pixels at 14 + 40 + 256 * 4 = 1078. The table loop must write exactly
    // this many bytes for the offset to hold.
    const std::size_t offBits = 14 + 40 + colours * 4;
    const std::size_t imageSize = stride * static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> out;
    out.reserve(offBits + imageSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(offBits + imageSize));
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(offBits));
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    // A positive height declares bottom-up rows, which the final loop has to match.
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint16_t>(bc));
    Put32(out, kBiRgb);
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 0);  // pixels per metre: unspecified
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(colours));
    Put32(out, 0);
    for (std::size_t i = 0; i < colours; ++i) {
        // A short palette is filled up with default entries and surplus ones are ignored, keeping
        // the table at the declared length.
        const PaletteEntry p = i < image.palette.size() ? image.palette[i] : PaletteEntry{};
        out.push_back(p.blue);
        out.push_back(p.green);
        out.push_back(p.red);
        out.push_back(0);
    }
    // Starts with the bottom row. Whole strides are written, padding included, in agreement with
    // imageSize.
    for (int y = image.height - 1; y >= 0; --y) {
        const std::uint8_t* row = image.Row(y);
        out.insert(out.end(), row, row + stride);
    }
    return out;
}

}  // namespace fw::codec
