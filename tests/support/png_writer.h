// PNG files for tests and benchmarks. `png::Write` builds any PNG the format allows (every colour
// type and bit depth, optional Adam7 interlacing, a chosen row filter or all five in turn, image
// data split over several IDAT chunks) and helps build chunks by hand; `WritePng` saves 32-bit
// pixels, for looking at what a failing test painted.
// Header-only; a program that uses it links zlib (ZLIB::ZLIB).
#pragma once

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qorvel::test {

namespace png {

// Most significant byte first, the order PNG uses for its integers: 258 (0x00000102) is appended
// as 00 00 01 02.
inline void PutBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Appends one chunk: length, type, data and the CRC over type and data (`badCrc` spoils it).
inline void AppendChunk(std::vector<std::uint8_t>& out, const std::string& type,
                        const std::vector<std::uint8_t>& data, bool badCrc = false) {
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    // Kept as an offset, not a pointer, because the inserts below may reallocate `out`.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The 4 stands for the type's length, so `type` must be exactly four characters; otherwise the
    // CRC covers the wrong span. The length field written before it is left out of the CRC.
    uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    // Flipping one bit guarantees a mismatch while the chunk keeps its correct length, so a reader
    // can still find the next chunk.
    if (badCrc) crc ^= 1;
    PutBE32(out, static_cast<std::uint32_t>(crc));
}

inline std::vector<std::uint8_t> Signature() {
    return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
}

// Builds the 13 data bytes without checking them, so a caller can also describe a header that PNG
// does not allow. AppendChunk has to wrap the result.
inline std::vector<std::uint8_t> IHDRData(std::uint32_t w, std::uint32_t h, int depth, int colorType,
                                          int interlace, int compression = 0) {
    std::vector<std::uint8_t> d;
    PutBE32(d, w);
    PutBE32(d, h);
    d.push_back(static_cast<std::uint8_t>(depth));
    d.push_back(static_cast<std::uint8_t>(colorType));
    d.push_back(static_cast<std::uint8_t>(compression));
    d.push_back(0);
    d.push_back(static_cast<std::uint8_t>(interlace));
    return d;
}

// Samples per pixel. Grey (0) and palette (3) images both take the default, a palette pixel being
// one index; so does an unknown colour type.
inline int Channels(int colorType) {
    switch (colorType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

// Describes the picture before encoding. Nothing checks that the fields agree: Samples must hold a
// value for each channel of each pixel, and each value must fit in BitDepth bits.
struct Image {
    int Width = 1;
    int Height = 1;
    int ColorType = 0;
    int BitDepth = 8;
    bool Interlaced = false;
    int Filter = 0;                      // 0..4, or 5: the five filters in turn row by row
    std::size_t IdatChunkSize = 0;       // bytes per IDAT chunk (0: one chunk)
    int Level = 6;                       // zlib level
    std::vector<std::uint16_t> Samples;  // Width * Height * Channels samples, row by row
    std::vector<std::array<std::uint8_t, 3>> Palette;
    std::vector<std::uint8_t> Trns;  // tRNS chunk data as written (empty: none)
    std::uint32_t Gamma = 0;         // gAMA value (0: none)

    // Channels are interleaved and the index is not range-checked. With Width 4 and colour type 2,
    // x = 1, y = 2, c = 2 reads sample (2 * 4 + 1) * 3 + 2 = 29.
    std::uint16_t Sample(int x, int y, int c) const {
        return Samples[(static_cast<std::size_t>(y) * Width + x) * Channels(ColorType) + c];
    }
};

// Picks whichever of left, above and upper left is nearest to a + b - c. Ties go to a, then b, and
// a decoder must break them the same way. For a = 10, b = 20, c = 15 the estimate is 15, the
// distances are 5, 5 and 0, and the result is 15.
inline std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Packs the given pixels of one row (x = x0, x0 + dx, ...) at the image's depth.
inline std::vector<std::uint8_t> PackRow(const Image& im, int y, int x0, int dx) {
    const int ch = Channels(im.ColorType);
    std::vector<std::uint8_t> row;
    int bitPos = 0;
    std::uint8_t acc = 0;
    for (int x = x0; x < im.Width; x += dx)
        for (int c = 0; c < ch; ++c) {
            const std::uint16_t v = im.Sample(x, y, c);
            if (im.BitDepth == 16) {
                row.push_back(static_cast<std::uint8_t>(v >> 8));
                row.push_back(static_cast<std::uint8_t>(v));
            } else if (im.BitDepth == 8) {
                row.push_back(static_cast<std::uint8_t>(v));
            } else {
                // The first pixel goes into the highest bits: at depth 2 the samples 1, 2, 3, 0
                // become 01101100, or 0x6C. The value is not masked, so one too large for the
                // depth would spill into its neighbours' bits. Depths 1, 2 and 4 divide 8, so
                // bitPos lands exactly on 8.
                acc = static_cast<std::uint8_t>(acc | (v << (8 - im.BitDepth - bitPos)));
                bitPos += im.BitDepth;
                if (bitPos == 8) {
                    row.push_back(acc);
                    acc = 0;
                    bitPos = 0;
                }
            }
        }
    // Each row ends on a byte boundary; the unused low bits of its last byte stay zero.
    if (bitPos > 0) row.push_back(acc);
    return row;
}

// Predictions come from unfiltered bytes, which a decoder has already restored when it needs them.
// `prior` is either empty, which counts as a row of zeros, or as long as `raw`.
inline void FilterRow(int type, const std::vector<std::uint8_t>& raw, const std::vector<std::uint8_t>& prior,
                      std::size_t bpp, std::vector<std::uint8_t>& out) {
    out.push_back(static_cast<std::uint8_t>(type));
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const int a = i >= bpp ? raw[i - bpp] : 0;
        const int b = prior.empty() ? 0 : prior[i];
        const int c = (i >= bpp && !prior.empty()) ? prior[i - bpp] : 0;
        int pred = 0;
        switch (type) {
            case 1:
                pred = a;
                break;
            case 2:
                pred = b;
                break;
            case 3:
                pred = (a + b) / 2;
                break;
            case 4:
                pred = Paeth(a, b, c);
                break;
            default:
                break;
        }
        // The difference wraps modulo 256: 5 - 10 is stored as 251, and a decoder adding 10 gets
        // back to 5.
        out.push_back(static_cast<std::uint8_t>(raw[i] - pred));
    }
}

// The filtered, uncompressed image data.
inline std::vector<std::uint8_t> RawImageData(const Image& im) {
    // Distance in bytes to the matching byte of the pixel on the left: 6 for 16-bit RGB, and 1
    // when several pixels share a byte.
    const std::size_t bpp =
        std::max<std::size_t>(1, static_cast<std::size_t>(Channels(im.ColorType) * im.BitDepth / 8));
    std::vector<std::uint8_t> out;
    // Runs on across the interlace passes, so filter 5 continues its cycle instead of starting
    // each pass with type 0.
    int rowCounter = 0;
    auto emitPass = [&](int r0, int c0, int dr, int dc) {
        // A pass without columns must add nothing, not even filter type bytes. An image 4 pixels
        // wide has no second pass, which starts at column 4. A pass without rows ends in the loop
        // condition.
        if (c0 >= im.Width) return;
        // Starts empty in each pass, since PNG filters every pass as an image of its own.
        std::vector<std::uint8_t> prior;
        for (int y = r0; y < im.Height; y += dr) {
            std::vector<std::uint8_t> raw = PackRow(im, y, c0, dc);
            const int type = im.Filter == 5 ? rowCounter % 5 : im.Filter;
            ++rowCounter;
            FilterRow(type, raw, prior, bpp, out);
            prior = raw;
        }
    };
    if (im.Interlaced) {
        // First row, first column, row step and column step of each Adam7 pass. In an 8 by 8 image
        // the last entry takes rows 1, 3, 5 and 7 in full.
        const int p[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                             {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
        for (auto& q : p) emitPass(q[0], q[1], q[2], q[3]);
    } else {
        emitPass(0, 0, 1, 1);
    }
    return out;
}

inline std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw, int level) {
    // An upper bound: compress2 reads `size` as the room available and sets it to the bytes used,
    // to which the vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
    out.resize(size);
    return out;
}

inline void AppendImageData(std::vector<std::uint8_t>& png, const std::vector<std::uint8_t>& z,
                            std::size_t chunkSize) {
    if (chunkSize == 0) chunkSize = z.size() == 0 ? 1 : z.size();
    // Splits may fall anywhere because readers join the IDAT data into one stream. Ten bytes with
    // a chunk size of 4 give chunks of 4, 4 and 2.
    for (std::size_t at = 0; at < z.size(); at += chunkSize)
        AppendChunk(png, "IDAT",
                    std::vector<std::uint8_t>(
                        z.begin() + static_cast<std::ptrdiff_t>(at),
                        z.begin() + static_cast<std::ptrdiff_t>(std::min(z.size(), at + chunkSize))));
}

// The chunk order matters: PNG wants gAMA before PLTE, PLTE before tRNS, and all of them before
// the image data.
inline std::vector<std::uint8_t> Write(const Image& im) {
    std::vector<std::uint8_t> png = Signature();
    AppendChunk(png, "IHDR",
                IHDRData(static_cast<std::uint32_t>(im.Width), static_cast<std::uint32_t>(im.Height),
                         im.BitDepth, im.ColorType, im.Interlaced ? 1 : 0));
    if (im.Gamma != 0) {
        std::vector<std::uint8_t> g;
        PutBE32(g, im.Gamma);
        AppendChunk(png, "gAMA", g);
    }
    if (!im.Palette.empty()) {
        std::vector<std::uint8_t> p;
        for (auto& e : im.Palette) p.insert(p.end(), e.begin(), e.end());
        AppendChunk(png, "PLTE", p);
    }
    if (!im.Trns.empty()) AppendChunk(png, "tRNS", im.Trns);
    AppendImageData(png, Compress(RawImageData(im), im.Level), im.IdatChunkSize);
    AppendChunk(png, "IEND", {});
    return png;
}

}  // namespace png

// pixels: width*height words 0xAARRGGBB (or 0x00RRGGBB with withAlpha false), top row first.
inline bool WritePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     bool withAlpha = false) {
    if (!pixels || width <= 0 || height <= 0) return false;
    png::Image im;
    im.Width = width;
    im.Height = height;
    im.ColorType = withAlpha ? 6 : 2;
    im.Samples.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                       (withAlpha ? 4 : 3));
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        const std::uint32_t p = pixels[i];
        // Reorders each word into R, G, B and then alpha, though alpha is its top byte: 0x80FF4020
        // gives FF, 40, 20, 80. The casts keep one byte each, matching the default depth of 8.
        im.Samples.push_back(static_cast<std::uint8_t>(p >> 16));
        im.Samples.push_back(static_cast<std::uint8_t>(p >> 8));
        im.Samples.push_back(static_cast<std::uint8_t>(p));
        if (withAlpha) im.Samples.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    const std::vector<std::uint8_t> out = png::Write(im);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands first so that it runs even after a short write. It also flushes buffered data,
    // so a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace qorvel::test
