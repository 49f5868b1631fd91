/*
 * Converts device-independent images between colour depths and prepares the colour tables and
 * headers that go with them. ConvertDib first settles the target's colour table, then handles each
 * row by a byte copy, by carrying indexes over, or by colour. On the colour path ReadPixel turns a
 * source pixel into a packed value, and NearestIndex and WriteIndex store it when the target is
 * paletted. MulDiv and MakeBitmapInfo stand apart from that path. The one piece of shared state is
 * a constant 16-colour table.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/graphics_internal.h"

namespace fw::detail {

using codec::DibImage;
using codec::PaletteEntry;

namespace {

// Takes red first, although the entry is filled blue first; the last byte is left at zero.
constexpr PaletteEntry Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return PaletteEntry{b, g, r, 0};
}

const std::vector<PaletteEntry>& Standard16() {
    static const std::vector<PaletteEntry> p = {
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(128, 128, 128),
        Rgb(192, 192, 192), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255),
    };
    return p;
}

// Changes only the bits of pixel x, so neighbours packed in the same byte survive. Depths above 8
// write nothing.
void WriteIndex(DibImage& img, std::uint8_t* row, int x, int index) {
    switch (img.bitCount) {
        case 8:
            row[x] = static_cast<std::uint8_t>(index);
            break;
        case 4: {
            std::uint8_t& b = row[x / 2];
            // Even pixels occupy the high nibble. Writing index 9 at x = 5 turns row[2] from 0xA0
            // into 0xA9.
            if (x % 2 == 0)
                b = static_cast<std::uint8_t>((b & 0x0F) | ((index & 0x0F) << 4));
            else
                b = static_cast<std::uint8_t>((b & 0xF0) | (index & 0x0F));
            break;
        }
        case 1: {
            std::uint8_t& b = row[x / 8];
            // The leftmost pixel is the top bit: x = 10 selects byte 1 and mask 0x20.
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            if (index & 1)
                b = static_cast<std::uint8_t>(b | bit);
            else
                b = static_cast<std::uint8_t>(b & ~bit);
            break;
        }
        default:
            break;
    }
}

}  // namespace

std::vector<PaletteEntry> DefaultPalette(int bitCount) {
    if (bitCount == 1) return {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    if (bitCount == 4) return Standard16();
    if (bitCount == 8) {
        // Copied because it is extended here: 16 base colours, 216 cube colours and 24 greys make
        // exactly 256.
        std::vector<PaletteEntry> p = Standard16();
        static constexpr std::uint8_t kLevels[6] = {0, 51, 102, 153, 204, 255};
        // Blue varies fastest, so cube colour (r, g, b) lands at index 16 + 36r + 6g + b.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back(Rgb(kLevels[r], kLevels[g], kLevels[b]));
        for (int i = 1; i <= 24; ++i) {
            // Dividing by 25 gives greys from 10 to 244, leaving out black and white, which the
            // table already holds.
            const auto v = static_cast<std::uint8_t>(i * 255 / 25);
            p.push_back(Rgb(v, v, v));
        }
        return p;
    }
    return {};
}

// Returns red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is filled only
// from 32-bit pixels. The caller must keep x within the row.
std::uint32_t ReadPixel(const DibImage& image, const std::uint8_t* row, int x) {
    auto fromIndex = [&](unsigned idx) -> std::uint32_t {
        // A pixel may hold an index beyond a short table; it then gets a default entry instead of
        // reading past the end.
        const PaletteEntry p = idx < image.palette.size() ? image.palette[idx] : PaletteEntry{};
        return (static_cast<std::uint32_t>(p.red) << 16) | (static_cast<std::uint32_t>(p.green) << 8) |
               p.blue;
    };
    switch (image.bitCount) {
        case 32:
            return (static_cast<std::uint32_t>(row[x * 4 + 3]) << 24) |
                   (static_cast<std::uint32_t>(row[x * 4 + 2]) << 16) |
                   (static_cast<std::uint32_t>(row[x * 4 + 1]) << 8) | row[x * 4];
        case 24:
            return (static_cast<std::uint32_t>(row[x * 3 + 2]) << 16) |
                   (static_cast<std::uint32_t>(row[x * 3 + 1]) << 8) | row[x * 3];
        case 8:
            return fromIndex(row[x]);
        case 4:
            return fromIndex((row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
        case 1:
            return fromIndex((row[x / 8] >> (7 - x % 8)) & 1);
        default:
            return 0;
    }
}

// Compares squared RGB distances. On a tie the lowest index wins, and an empty table gives 0.
int NearestIndex(const std::vector<PaletteEntry>& palette, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    int best = 0;
    // A negative distance means no candidate yet, so the first entry is accepted whatever its
    // distance.
    long bestDist = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const long dr = static_cast<long>(palette[i].red) - r;
        const long dg = static_cast<long>(palette[i].green) - g;
        const long db = static_cast<long>(palette[i].blue) - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

DibImage ConvertDib(const DibImage& source, int bitCount, const std::vector<PaletteEntry>* palette) {
    DibImage out;
    out.width = source.width;
    out.height = source.height;
    out.bitCount = bitCount;
    if (bitCount <= 8) {
        const std::size_t full = std::size_t{1} << bitCount;
        // A caller's table takes precedence, and passing one also forces pixels to be matched by
        // colour rather than by index.
        if (palette) {
            out.palette = *palette;
        } else if (source.bitCount <= 8 && source.bitCount <= bitCount) {
            out.palette = source.palette;  // every source index stays valid
        } else {
            out.palette = DefaultPalette(bitCount);
        }
        // Trims or pads the table to 2, 16 or 256 entries, so any index that fits the depth has an
        // entry.
        out.palette.resize(full);
    }
    out.bits.assign(out.Stride() * static_cast<std::size_t>(out.height), 0);
    // A source without pixels yields a zeroed image of the requested size and depth; its rows must
    // not be touched.
    if (source.bits.empty()) return out;

    // Same indexes: a paletted image moving to a depth at least as large keeps its indexes.
    const bool keepIndexes = !palette && source.bitCount <= 8 && bitCount <= 8 && source.bitCount <= bitCount;
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* src = source.Row(y);
        std::uint8_t* dst = out.Row(y);
        // With a caller's table, equal paletted depths cannot be copied raw, because the same
        // index may mean another colour.
        if (source.bitCount == bitCount && (bitCount > 8 || keepIndexes)) {
            std::memcpy(dst, src, std::min(out.Stride(), source.Stride()));
            continue;
        }
        for (int x = 0; x < out.width; ++x) {
            // Moving the index itself keeps entries of equal colour distinct; a colour search
            // would merge them into the first.
            if (keepIndexes) {
                unsigned idx = 0;
                if (source.bitCount == 1)
                    idx = (src[x / 8] >> (7 - x % 8)) & 1;
                else if (source.bitCount == 4)
                    idx = (src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
                else
                    idx = src[x];
                WriteIndex(out, dst, x, static_cast<int>(idx));
                continue;
            }
            const std::uint32_t c = ReadPixel(source, src, x);
            const auto r = static_cast<std::uint8_t>(c >> 16), g = static_cast<std::uint8_t>(c >> 8),
                       b = static_cast<std::uint8_t>(c);
            switch (bitCount) {
                case 32:
                    dst[x * 4] = b;
                    dst[x * 4 + 1] = g;
                    dst[x * 4 + 2] = r;
                    dst[x * 4 + 3] = source.bitCount == 32 ? static_cast<std::uint8_t>(c >> 24) : 0;
                    break;
                case 24:
                    dst[x * 3] = b;
                    dst[x * 3 + 1] = g;
                    dst[x * 3 + 2] = r;
                    break;
                default:
                    // Scans the table for each pixel, which makes this the costliest path.
                    WriteIndex(out, dst, x, NearestIndex(out.palette, r, g, b));
                    break;
            }
        }
    }
    return out;
}

// Computes a * b / c with halves rounded away from zero. A zero divisor returns -1, which can also
// be a genuine result.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // Widened before multiplying, since the product of two ints can exceed the int range.
    const long long p = static_cast<long long>(a) * b;
    const long long q = c;
    const bool neg = (p < 0) != (q < 0);
    const long long ap = p < 0 ? -p : p, aq = q < 0 ? -q : q;
    // Rounds the magnitudes and restores the sign later, so both signs behave alike: 5 * 1 / 2
    // gives (5 + 1) / 2 = 3, and -5 gives -3.
    const long long r = (ap + aq / 2) / aq;
    return static_cast<int>(neg ? -r : r);
}

BitmapInfo MakeBitmapInfo(int width, int height, int bitCount, const std::vector<PaletteEntry>& palette) {
    BitmapInfo bi{};
    bi.header.biSize = sizeof(win::BITMAPINFOHEADER);
    bi.header.biWidth = width;
    // The sign passes through unchanged; in this header a positive height means bottom-up rows and
    // a negative one top-down.
    bi.header.biHeight = height;
    bi.header.biPlanes = 1;
    bi.header.biBitCount = static_cast<win::WORD>(bitCount);
    bi.header.biCompression = win::BI_RGB;
    if (bitCount <= 8) {
        const std::size_t n = std::size_t{1} << bitCount;
        bi.header.biClrUsed = static_cast<win::DWORD>(n);
        // Bounded by both sizes: surplus palette entries are ignored, and missing ones keep the
        // zeros set at the start.
        for (std::size_t i = 0; i < n && i < palette.size(); ++i) {
            bi.colors[i].rgbBlue = palette[i].blue;
            bi.colors[i].rgbGreen = palette[i].green;
            bi.colors[i].rgbRed = palette[i].red;
        }
    }
    return bi;
}

}  // namespace fw::detail
