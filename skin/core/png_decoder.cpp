/*
 * Decodes PNG pictures from a byte source into a target bitmap. LoadFromStream checks the header
 * through ReadImageProperties, seeks back and walks the chunks, collecting palette, gamma,
 * background and transparency until the image data comes. LoadIDAT then sets up the target and
 * pulls each row through ReadRow and FillStaging out of zlib; ApplyFilter restores it from the row
 * above and the colour manager converts it into the target. header_ describes the chunk whose data
 * comes next, so that data must be read with its CRC or skipped before another header is read.
 * Format errors leave as exceptions.
 */
#include "skin/core/png_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skin {

namespace {

constexpr const char* kInvalidFormat = "Cannot load image. Invalid or unexpected PNG image format.";
constexpr const char* kCRCError = "Cannot load image. CRC error found in PNG file.";
constexpr const char* kCompressionScheme =
    "Cannot load image. The compression scheme is not supported for PNG files.";
constexpr const char* kInvalidPalette = "Cannot load image. Palette in PNG file is invalid.";
constexpr const char* kCriticalChunk = "Cannot load PNG image. Unexpected but critical chunk detected.";
constexpr const char* kExtraData = "Cannot load image. Extra compressed data found in PNG file.";
constexpr const char* kCompressionError = "Cannot load image. Compression error found in PNG file.";
constexpr const char* kInvalidColorFormat = "Invalid color format in PNG file.";
constexpr const char* kLZ77Error = "LZ77 decompression error.";
constexpr const char* kStreamReadError = "Stream read error";

// Chunk lengths above this are not PNG (the format limits them to 2^31 - 1).
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

// One pass of PNG's interlacing: the first row and column it fills, the steps to the next ones,
// and a mask of the columns it fills in each group of eight, leftmost in the highest bit. A pass
// that starts at column 2 and steps by 4 fills columns 2 and 6, which gives 0x22.
struct Adam7Pass {
    int FirstRow, FirstColumn, RowStep, ColumnStep;
    std::uint8_t Mask;
};
// The passes stand in the order their rows follow each other in the stream, so the order must not
// change. The last pass fills whole odd rows, hence 0xFF.
constexpr Adam7Pass kAdam7[7] = {
    {0, 0, 8, 8, 0x80}, {0, 4, 8, 8, 0x08}, {4, 0, 8, 4, 0x88}, {0, 2, 4, 4, 0x22},
    {2, 0, 4, 2, 0xAA}, {0, 1, 2, 2, 0x55}, {1, 0, 2, 1, 0xFF},
};

// PNG stores its numbers highest byte first. Putting them together by shifts gives the same result
// whatever the byte order of the machine.
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
inline std::uint32_t BigEndian16(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 8) | p[1];
}

// Red goes into the lowest byte, the order in which FillBackground takes a colour apart again.
inline std::uint32_t RGBValue(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

// Callers count on this not returning: the code after a failed check goes on with the value as if
// it had passed.
[[noreturn]] void InvalidGraphic(const char* text) {
    throw fw::EInvalidGraphic(text);
}

#if defined(__SSE2__)
// Sub, Average and Paeth for 2 to 8 bytes per pixel, one pixel at a time in 16-bit lanes: the same
// byte arithmetic as the scalar loops, without their per-byte dependency chain.
template <std::size_t Bpp>
inline __m128i LoadPixel(const std::uint8_t* p) {
    // Copies exactly Bpp bytes, so the last pixel of a row can be loaded without reading past the
    // row. The unpacking widens each byte to a 16-bit lane, leaving room for sums and signed
    // differences.
    std::uint64_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(v)), _mm_setzero_si128());
}
template <std::size_t Bpp>
inline void StorePixel(std::uint8_t* p, __m128i v) {
    // The packing saturates, but the caller has already masked the lanes to 0..255, so the bytes
    // come out unchanged.
    const auto packed = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
    std::memcpy(p, &packed, Bpp);
}
// SSE2 has no absolute value for 16-bit lanes; the larger of x and -x gives it.
inline __m128i Abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}
// Picks per lane: the comparisons give masks of all ones or all zeros, so each lane comes whole
// from yes or from no.
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Pixels of 3 and 6 bytes are moved as 4 and 8: one plain load and store per pixel instead of a
// byte-wise assembly through memory. The extra lanes get no predictor, so the byte of the next pixel
// that rides along is written back unchanged.
template <std::size_t Bpp>
inline constexpr std::size_t kWide = Bpp == 3 ? 4 : (Bpp == 6 ? 8 : Bpp);

// W is 2, 4 or 8 here. It can exceed the pixel size, so the caller must make sure that W bytes are
// left in the row.
template <std::size_t W>
inline __m128i LoadWide(const std::uint8_t* p) {
    if constexpr (W == 8) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    } else {
        std::conditional_t<W == 4, std::uint32_t, std::uint16_t> v;
        std::memcpy(&v, p, W);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), _mm_setzero_si128());
    }
}
template <std::size_t W>
inline void StoreWide(std::uint8_t* p, __m128i v) {
    const __m128i packed = _mm_packus_epi16(v, v);
    if constexpr (W == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), packed);
    } else {
        const auto all = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
        const auto part = static_cast<std::conditional_t<W == 4, std::uint32_t, std::uint16_t>>(all);
        std::memcpy(p, &part, W);
    }
}

// The predicted value of a pixel from its left neighbour a, the pixel above b and the one above
// left c, by PNG filter number: 1 takes a, 3 the average of a and b, 4 the Paeth choice. In 16-bit
// lanes even 255 + 255 does not overflow.
template <int Filter>
inline __m128i Predict(__m128i a, __m128i b, __m128i c) {
    if constexpr (Filter == 1) {
        return a;
    } else if constexpr (Filter == 3) {
        return _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    } else {
        // Paeth measures how far a + b - c lies from each neighbour, which reduces to these
        // differences. With a = 10, b = 20 and c = 12 the distances are 8, 2 and 6, so b is taken.
        // On a tie a wins over b and b over c, as the format demands; another order would decode
        // to other bytes.
        const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(bc), pb = Abs16(ac), pc = Abs16(_mm_add_epi16(bc, ac));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i predictor = Select(_mm_cmpeq_epi16(pb, smallest), b, c);
        return Select(_mm_cmpeq_epi16(pa, smallest), a, predictor);
    }
}

// Restores a row pixel by pixel from left to right, since each pixel needs the finished one before
// it. previous must already be restored; it is not read for filter 1.
template <int Filter, std::size_t Bpp>
void FilterPixels(std::uint8_t* line, const std::uint8_t* previous, std::size_t bytes) {
    constexpr std::size_t W = kWide<Bpp>;
    const __m128i low = _mm_set1_epi16(0xFF);
    // Ones in the lowest Bpp lanes, two bytes each: for 3 bytes per pixel the shift is 10, which
    // leaves 6 bytes, or three lanes.
    const __m128i lanes = _mm_srli_si128(_mm_set1_epi8(-1), static_cast<int>(16 - 2 * Bpp));
    // The pixels left of the row count as zero, so the first pixel needs no case of its own.
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    std::size_t i = 0;
    // Steps by the pixel size but needs W readable bytes. In a row of 9 bytes with 3 per pixel,
    // the pixels at 0 and 3 go through here; at 6 a load of 4 would pass the end, so the loop
    // below takes that pixel.
    for (; i + W <= bytes; i += Bpp) {
        const __m128i x = LoadWide<W>(line + i);
        const __m128i b = Filter == 1 ? a : LoadWide<W>(previous + i);
        __m128i predictor = Predict<Filter>(a, b, c);
        if constexpr (W != Bpp) predictor = _mm_and_si128(predictor, lanes);
        c = b;
        // Filter arithmetic is modulo 256. Without the mask a sum above 255 would be saturated by
        // the store and would also spoil the prediction of the next pixel.
        a = _mm_and_si128(_mm_add_epi16(x, predictor), low);
        StoreWide<W>(line + i, a);
    }
    for (; i + Bpp <= bytes; i += Bpp) {
        const __m128i x = LoadPixel<Bpp>(line + i);
        const __m128i b = Filter == 1 ? a : LoadPixel<Bpp>(previous + i);
        const __m128i predictor = Predict<Filter>(a, b, c);
        c = b;
        a = _mm_and_si128(_mm_add_epi16(x, predictor), low);
        StorePixel<Bpp>(line + i, a);
    }
}

template <int Filter>
bool FilterPixels(std::uint8_t* line, const std::uint8_t* previous, std::size_t bpp, std::size_t bytes) {
    // Turns the run-time pixel size into a template argument. A size not listed here answers false
    // with the row untouched, and the caller falls back to the byte loops.
    switch (bpp) {
        case 2:
            FilterPixels<Filter, 2>(line, previous, bytes);
            return true;
        case 3:
            FilterPixels<Filter, 3>(line, previous, bytes);
            return true;
        case 4:
            FilterPixels<Filter, 4>(line, previous, bytes);
            return true;
        case 6:
            FilterPixels<Filter, 6>(line, previous, bytes);
            return true;
        case 8:
            FilterPixels<Filter, 8>(line, previous, bytes);
            return true;
        default:
            return false;
    }
}

bool FilterPixels(std::uint8_t filter, std::uint8_t* line, const std::uint8_t* previous, std::size_t bpp,
                  std::size_t bytes) {
    // The pixel loops handle whole pixels only; a row with a remainder goes to the byte loops. bpp
    // must not be 0, which ApplyFilter ensures by calling this only from 2 up.
    if (bytes % bpp != 0) return false;
    // Filters 0 and 2 are left to the caller: they do not look at the left neighbour, so there is
    // no dependency along the row to speed up.
    switch (filter) {
        case 1:
            return FilterPixels<1>(line, previous, bpp, bytes);
        case 3:
            return FilterPixels<3>(line, previous, bpp, bytes);
        case 4:
            return FilterPixels<4>(line, previous, bpp, bytes);
        default:
            return false;
    }
}
#endif

// Undoes one row filter in place. `line` and `previous` are the row bytes after the filter byte.
void ApplyFilter(std::uint8_t filter, std::uint8_t* line, const std::uint8_t* previous, std::size_t bpp,
                 std::size_t bytes) {
    // Keeps the loops over the first pixel inside a row that is shorter than one pixel.
    bpp = std::min(bpp, bytes);
#if defined(__SSE2__)
    // True means the row is done. Going on after that would add the prediction a second time.
    if (bpp >= 2 && FilterPixels(filter, line, previous, bpp, bytes)) return;
#endif
    switch (filter) {
        case 0:
            break;
        case 1:
            // The first pixel has no left neighbour and stays as stored. The loop must run
            // upwards, because line[i - bpp] has to be restored already.
            for (std::size_t i = bpp; i < bytes; ++i)
                line[i] = static_cast<std::uint8_t>(line[i] + line[i - bpp]);
            break;
        case 2:
            for (std::size_t i = 0; i < bytes; ++i)
                line[i] = static_cast<std::uint8_t>(line[i] + previous[i]);
            break;
        case 3:
            // With nothing to the left, the average is half of the byte above.
            for (std::size_t i = 0; i < bpp; ++i)
                line[i] = static_cast<std::uint8_t>(line[i] + (previous[i] >> 1));
            // The sum is formed as an int before it is halved: a left byte of 200 and an upper one
            // of 101 give 301, halved to 150, so a stored 10 becomes 160.
            for (std::size_t i = bpp; i < bytes; ++i)
                line[i] = static_cast<std::uint8_t>(line[i] + ((line[i - bpp] + previous[i]) >> 1));
            break;
        case 4:
            // With left and upper left both zero, the Paeth choice is always the byte above.
            for (std::size_t i = 0; i < bpp; ++i) line[i] = static_cast<std::uint8_t>(line[i] + previous[i]);
            for (std::size_t i = bpp; i < bytes; ++i) {
                const int a = line[i - bpp], b = previous[i], c = previous[i - bpp];
                // The same distances as in Predict, worked out one byte at a time; the order of
                // the comparisons below settles ties in the same way.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                line[i] = static_cast<std::uint8_t>(line[i] + predictor);
            }
            break;
        // A filter number above 4 leaves the row as it was inflated.
        default:
            break;
    }
}

TPNGPixelFormat ToPNGFormat(TRowPixelFormat format) {
    switch (format) {
        case TRowPixelFormat::pf1bit:
            return TPNGPixelFormat::pf1bit;
        case TRowPixelFormat::pf4bit:
            return TPNGPixelFormat::pf4bit;
        case TRowPixelFormat::pf8bit:
            return TPNGPixelFormat::pf8bit;
        case TRowPixelFormat::pf24bit:
            return TPNGPixelFormat::pf24bit;
        case TRowPixelFormat::pf32bit:
            return TPNGPixelFormat::pf32bit;
        // Formats without a counterpart become pfDevice, which TPNGMemoryImage stores with 32 bits
        // per pixel.
        default:
            return TPNGPixelFormat::pfDevice;
    }
}

}  // namespace

// --- sources and targets --------------------------------------------------------------------------

void TPNGMemorySource::ReadBuffer(void* buffer, std::size_t count) {
    // The position may lie past the end, so it is capped before the subtraction, which would
    // otherwise wrap. With size 10 and position 12 nothing is left and a read of one byte throws.
    // A failed read copies nothing and does not move the position.
    if (count > size_ - std::min(position_, size_)) throw fw::EReadError(kStreamReadError);
    if (count > 0) std::memcpy(buffer, data_ + position_, count);
    position_ += count;
}

void TPNGMemorySource::SetPosition(std::int64_t position) {
    // Negative positions become 0. A position past the end is accepted here and shows up only at
    // the next read that wants bytes.
    position_ = position < 0 ? 0 : static_cast<std::size_t>(position);
}

void TPNGMemoryImage::ReleaseImage() {
    Format = TPNGPixelFormat::pfDevice;
    Palette.clear();
    Width = Height = 0;
    Stride = 0;
    TransparentColor = clNonePNG;
    Pixels.clear();
}

void TPNGMemoryImage::SetSize(int width, int height) {
    // Formats not listed below, pfDevice among them, take 32 bits. Format must therefore be set
    // before the size.
    int bits = 32;
    switch (Format) {
        case TPNGPixelFormat::pf1bit:
            bits = 1;
            break;
        case TPNGPixelFormat::pf4bit:
            bits = 4;
            break;
        case TPNGPixelFormat::pf8bit:
            bits = 8;
            break;
        case TPNGPixelFormat::pf24bit:
            bits = 24;
            break;
        default:
            break;
    }
    Width = width;
    Height = height;
    // Rows are padded to whole groups of 32 bits. A 24-bit row of 5 pixels has 120 bits, which
    // need four groups, so the stride is 16 bytes.
    Stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    Pixels.clear();  // allocated by the background fill, in one pass
}

void TPNGMemoryImage::FillBackground(std::uint32_t color) {
    const std::uint8_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    const std::size_t total = Stride * static_cast<std::size_t>(Height);
    switch (Format) {
        case TPNGPixelFormat::pf24bit:
            // For a grey colour every byte is the same, so one fill does, padding included. White,
            // the preset of a load, takes this way.
            if (r == g && g == b) {
                Pixels.assign(total, r);
                break;
            }
            Pixels.assign(total, 0);
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x) {
                    std::uint8_t* p = ScanLine(y) + 3 * static_cast<std::size_t>(x);
                    p[0] = b, p[1] = g, p[2] = r;
                }
            break;
        case TPNGPixelFormat::pf32bit:
        case TPNGPixelFormat::pfDevice: {
            Pixels.assign(total, 0);
            // Blue sits in the lowest byte and the top byte stays 0, so the background has alpha 0
            // in 32-bit images.
            const std::uint32_t v = static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) |
                                    (static_cast<std::uint32_t>(r) << 16);
            for (std::size_t i = 0; i + 4 <= total; i += 4) std::memcpy(Pixels.data() + i, &v, 4);
            break;
        }
        default: {
            // Indexed formats take the nearest palette entry, as a brush fill of an indexed bitmap does.
            std::size_t best = 0;
            // Larger than the greatest possible distance, 3 * 255, so the first entry is taken at
            // first; on a tie the earlier entry stays. With an empty palette the index stays 0.
            int bestDistance = 1 << 30;
            for (std::size_t i = 0; i < Palette.size(); ++i) {
                const int d = std::abs(Palette[i].Red - r) + std::abs(Palette[i].Green - g) +
                              std::abs(Palette[i].Blue - b);
                if (d < bestDistance) bestDistance = d, best = i;
            }
            const int bits =
                Format == TPNGPixelFormat::pf1bit ? 1 : (Format == TPNGPixelFormat::pf4bit ? 4 : 8);
            std::uint8_t fill = 0;
            // Repeats the index across a byte so that the whole buffer can be filled at once:
            // index 5 at 4 bits gives 0x55, and index 1 at 1 bit gives 0xFF.
            for (int k = 0; k < 8 / bits; ++k)
                fill = static_cast<std::uint8_t>((fill << bits) | (best & ((1u << bits) - 1)));
            Pixels.assign(total, fill);
            break;
        }
    }
}

// x and y are not checked: they must lie inside the image, and FillBackground must have allocated
// the pixels.
unsigned TPNGMemoryImage::PixelIndex(int x, int y) const {
    const std::uint8_t* row = Pixels.data() + static_cast<std::size_t>(y) * Stride;
    switch (Format) {
        case TPNGPixelFormat::pf1bit:
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case TPNGPixelFormat::pf4bit:
            // Even pixels are in the high half of the byte: x = 3 reads the low half of byte 1.
            return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
        case TPNGPixelFormat::pf8bit:
            return row[x];
        default:
            return 0;
    }
}

// Answers alpha, red, green and blue from the highest byte down. Formats without alpha get 0xFF
// there; 32-bit pixels come back with the alpha they hold.
std::uint32_t TPNGMemoryImage::PixelColor(int x, int y) const {
    const std::uint8_t* row = Pixels.data() + static_cast<std::size_t>(y) * Stride;
    switch (Format) {
        case TPNGPixelFormat::pf24bit: {
            const std::uint8_t* p = row + 3 * static_cast<std::size_t>(x);
            return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
                   (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
        case TPNGPixelFormat::pf32bit:
        case TPNGPixelFormat::pfDevice: {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * static_cast<std::size_t>(x), 4);
            return v;
        }
        default: {
            const unsigned index = PixelIndex(x, y);
            // An index without a palette entry reads as opaque black.
            if (index >= Palette.size()) return 0xFF000000u;
            const TPaletteEntry& e = Palette[index];
            return 0xFF000000u | (static_cast<std::uint32_t>(e.Red) << 16) |
                   (static_cast<std::uint32_t>(e.Green) << 8) | e.Blue;
        }
    }
}

// --- zlib decoder -----------------------------------------------------------------------------------

namespace {

// Staging memory of the loads on this thread, kept between loads (up to a bound) so that decoding
// many pictures does not allocate and fault in fresh pages for every one.
constexpr std::size_t kKeptStagingBytes = std::size_t{16} << 20;

// One buffer per thread, so no locking is needed. Chunk data and inflated data have separate ones,
// since a load uses both at the same time.
std::vector<std::uint8_t>& KeptRaw() {
    thread_local std::vector<std::uint8_t> kept;
    return kept;
}

std::vector<std::uint8_t>& KeptStaged() {
    thread_local std::vector<std::uint8_t> kept;
    return kept;
}

void Borrow(std::vector<std::uint8_t>& mine, std::vector<std::uint8_t>& kept) {
    // The kept buffer is taken only when it is the larger one. The contents do not matter, only
    // the capacity.
    if (mine.capacity() < kept.capacity()) mine.swap(kept);
    mine.clear();
}

void GiveBack(std::vector<std::uint8_t>& mine, std::vector<std::uint8_t>& kept) {
    mine.clear();
    // The larger buffer survives, up to the bound: a 1 MiB buffer replaces a kept one of 64 KiB,
    // while one of 20 MiB is not kept, so one huge picture does not tie up the thread's memory.
    if (mine.capacity() > kept.capacity() && mine.capacity() <= kKeptStagingBytes) mine.swap(kept);
    mine = {};
}

}  // namespace

TLZ77Decoder::TLZ77Decoder(int flushMode, bool autoReset) : flushMode_(flushMode), autoReset_(autoReset) {}

TLZ77Decoder::~TLZ77Decoder() {
    if (initialised_) inflateEnd(&stream_);
}

void TLZ77Decoder::DecodeInit() {
    // The version and structure size let zlib refuse a library that does not match the header this
    // was built with.
    if (inflateInit_(&stream_, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) < 0)
        throw EGraphicCompression(kLZ77Error);
    initialised_ = true;
}

// Inflates as much as the input and the room allow, and moves both pointers past what was used;
// the caller learns the amounts from their differences and the outcome from ZLibResult.
void TLZ77Decoder::Decode(const std::uint8_t*& input, std::uint8_t*& output, int inputSize, int outputSize) {
    stream_.next_in = const_cast<Bytef*>(input);
    stream_.avail_in = static_cast<uInt>(std::max(inputSize, 0));
    // Without autoReset_ the stream carries on from the last call, and its result stays as well:
    // after the end of the stream or an error, further calls change nothing.
    if (autoReset_) zLibResult_ = inflateReset(&stream_);
    if (zLibResult_ == Z_OK) {
        stream_.next_out = output;
        stream_.avail_out = static_cast<uInt>(std::max(outputSize, 0));
        zLibResult_ = inflate(&stream_, flushMode_);
        input = stream_.next_in;
        output = stream_.next_out;
    }
}

void TLZ77Decoder::DecodeEnd() {
    if (!initialised_) return;
    // Cleared before zlib is asked, so that the destructor does not end the stream a second time
    // if this throws.
    initialised_ = false;
    if (inflateEnd(&stream_) < 0) throw EGraphicCompression(kLZ77Error);
}

// Reverses the four bytes: 0x12345678 becomes 0x78563412.
std::uint32_t SwapLong(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

void SwapLong(std::uint32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = SwapLong(values[i]);
}

// --- reader -------------------------------------------------------------------------------------------

bool TPNGReader::CanLoad(TPNGSource& source) {
    const std::int64_t position = source.Position();
    bool result = false;
    // More than the signature must be there: a source with exactly 8 bytes left answers false
    // without being read.
    if (source.Size() - position > 8) {
        std::uint8_t magic[8];
        source.ReadBuffer(magic, 8);
        result = std::equal(std::begin(magic), std::end(magic), PNGMagic.begin());
    }
    // The position is put back so that a load can follow from the same place.
    source.SetPosition(position);
    return result;
}

// Clearing bit 0x20 drops the difference between upper and lower case, so "idat" matches "IDAT"
// too. The stored type keeps its case, which LoadFromStream needs to tell critical chunks.
bool TPNGReader::IsChunk(const char (&type)[5]) const {
    for (int i = 0; i < 4; ++i)
        if ((static_cast<std::uint8_t>(header_.ChunkType[i]) & 0xDF) !=
            (static_cast<std::uint8_t>(type[i]) & 0xDF))
            return false;
    return true;
}

std::uint32_t TPNGReader::LoadAndSwapHeader() {
    std::uint8_t raw[8];
    stream_->ReadBuffer(raw, 8);
    header_.Length = BigEndian32(raw);
    std::memcpy(header_.ChunkType.data(), raw + 4, 4);
    // A chunk's CRC covers its type and data but not its length, so the sum starts with the type
    // here and ReadDataAndCheckCRC carries it on.
    crc_ = static_cast<std::uint32_t>(crc32(0, raw + 4, 4));
    return crc_;
}

void TPNGReader::ReadDataAndCheckCRC() {
    // The length is untrusted: it must fit in what the stream still holds before anything is allocated.
    const std::int64_t remaining = stream_->Size() - stream_->Position();
    // The 4 stands for the CRC after the data. Adding in 64 bits keeps a length near the limit
    // from wrapping.
    if (header_.Length > kMaxChunkLength || static_cast<std::int64_t>(header_.Length) + 4 > remaining)
        throw fw::EReadError(kStreamReadError);
    rawBuffer_.resize(header_.Length);
    if (header_.Length > 0) stream_->ReadBuffer(rawBuffer_.data(), header_.Length);
    std::uint8_t stored[4];
    stream_->ReadBuffer(stored, 4);
    // Continues the sum begun with the header, so this must be called once per header and before
    // the next one is read.
    crc_ = static_cast<std::uint32_t>(crc32(crc_, rawBuffer_.data(), static_cast<uInt>(rawBuffer_.size())));
    if (crc_ != BigEndian32(stored)) InvalidGraphic(kCRCError);
}

void TPNGReader::SkipChunkRest() {
    // Never past the end: a chunk that claims more than the stream holds ends in a read error at the
    // next header.
    const std::int64_t target = stream_->Position() + static_cast<std::int64_t>(header_.Length) + 4;
    stream_->SetPosition(std::min(target, stream_->Size()));
}

// Reads 13 bytes without checking. ReadImageProperties tests the chunk length first, and
// LoadFromStream parses the same chunk again after that test has passed.
TIHDRChunk TPNGReader::ParseHeader(const std::vector<std::uint8_t>& data) {
    TIHDRChunk h;
    h.Width = BigEndian32(data.data());
    h.Height = BigEndian32(data.data() + 4);
    h.BitDepth = data[8];
    h.ColorType = data[9];
    h.Compression = data[10];
    h.Filter = data[11];
    h.Interlaced = data[12];
    return h;
}

// Answers false for a wrong signature, a first chunk that is no proper IHDR, or dimensions out of
// bounds; a short stream or a bad CRC throws instead. The source is left wherever the reading
// stopped.
bool TPNGReader::ReadImageProperties(TPNGSource& source, unsigned /*imageIndex*/) {
    stream_ = &source;
    properties_ = TImageProperties{};
    properties_.FileGamma = 1.0f;
    std::uint8_t magic[8];
    source.ReadBuffer(magic, 8);
    if (!std::equal(std::begin(magic), std::end(magic), PNGMagic.begin())) return false;
    LoadAndSwapHeader();
    if (!IsChunk("IHDR") || header_.Length != 13) return false;
    properties_.Options |= ioBigEndian;
    ReadDataAndCheckCRC();
    const TIHDRChunk h = ParseHeader(rawBuffer_);
    // Checked before any pixel memory is asked for. The product is formed in 64 bits, since two
    // 32-bit sides could wrap.
    if (h.Width == 0 || h.Height == 0 || h.Width > PNGMaxDimension || h.Height > PNGMaxDimension ||
        static_cast<std::uint64_t>(h.Width) * h.Height > PNGMaxPixels)
        return false;
    properties_.Width = h.Width;
    properties_.Height = h.Height;
    properties_.Compression = h.Compression == 0 ? ctLZ77 : ctUnknown;
    properties_.BitsPerSample = h.BitDepth;
    switch (h.ColorType) {
        case 0:
            properties_.ColorScheme = csG, properties_.SamplesPerPixel = 1;
            break;
        case 2:
            properties_.ColorScheme = csRGB, properties_.SamplesPerPixel = 3;
            break;
        case 3:
            properties_.ColorScheme = csIndexed, properties_.SamplesPerPixel = 1;
            break;
        case 4:
            properties_.ColorScheme = csGA, properties_.SamplesPerPixel = 1;
            break;
        case 6:
            properties_.ColorScheme = csRGBA, properties_.SamplesPerPixel = 4;
            break;
        default:
            properties_.ColorScheme = csUnknown, properties_.SamplesPerPixel = 1;
            break;
    }
    properties_.BitsPerPixel =
        static_cast<std::uint8_t>(properties_.SamplesPerPixel * properties_.BitsPerSample);
    properties_.FilterMode = h.Filter;
    properties_.Interlaced = h.Interlaced != 0;
    properties_.HasAlpha = properties_.ColorScheme == csGA || properties_.ColorScheme == csRGBA ||
                           properties_.ColorScheme == csBGRA;
    // Looks for the gamma value only. Other chunks are skipped without a CRC check, and the search
    // ends at gAMA or IEND.
    for (;;) {
        LoadAndSwapHeader();
        if (IsChunk("gAMA")) {
            ReadDataAndCheckCRC();
            // The file holds gamma times 100000, so 45455 means 0.45455. A chunk of another size
            // leaves the preset 1.0.
            if (rawBuffer_.size() == 4)
                properties_.FileGamma = static_cast<float>(BigEndian32(rawBuffer_.data()) / 100000.0);
            break;
        }
        SkipChunkRest();
        if (IsChunk("IEND")) break;
    }
    rawBuffer_ = {};
    return true;
}

// Sets the source and target formats of the colour manager and the pixel format of the target.
// Returns the bytes per source pixel, at least 1, which serve as the filter distance and go into
// the row size. Depths that the colour type does not allow throw.
int TPNGReader::SetupColorDepth(int colorType, int bitDepth) {
    TColorManager& cm = colorManager_;
    int result = 0;
    auto grey = [&](TColorScheme sourceScheme, TColorScheme targetScheme, std::uint8_t targetBits) {
        cm.SetSourceColorScheme(sourceScheme);
        cm.SetTargetColorScheme(targetScheme);
        cm.SetSourceSamplesPerPixel(1);
        cm.SetTargetSamplesPerPixel(1);
        cm.SetSourceBitsPerSample(static_cast<std::uint8_t>(bitDepth));
        cm.SetTargetBitsPerSample(targetBits);
    };
    switch (colorType) {
        case 0:
            if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
                InvalidGraphic(kInvalidColorFormat);
            // No bitmap format here has 2 bits, so 2-bit samples widen to 4, and 16-bit ones are
            // reduced to 8.
            grey(csG, csG, static_cast<std::uint8_t>(bitDepth == 2 ? 4 : (bitDepth == 16 ? 8 : bitDepth)));
            target_->SetPixelFormat(ToPNGFormat(cm.GetPixelFormat(1)));
            palette_ = cm.CreateGrayscalePalette(false);
            paletteReady_ = true;
            // Filters work on whole bytes, so depths from 1 to 8 all give a distance of 1, and 16
            // gives 2.
            result = (bitDepth + 7) / 8;
            break;
        case 2:
        case 6: {
            if (bitDepth != 8 && bitDepth != 16) InvalidGraphic(kInvalidColorFormat);
            const bool alpha = colorType == 6;
            cm.SetSourceColorScheme(alpha ? csRGBA : csRGB);
            // Bitmaps hold blue first while PNG holds red first, so the target order is the
            // reverse of the source.
            cm.SetTargetColorScheme(alpha ? csBGRA : csBGR);
            cm.SetSourceSamplesPerPixel(alpha ? 4 : 3);
            cm.SetTargetSamplesPerPixel(alpha ? 4 : 3);
            cm.SetSourceBitsPerSample(static_cast<std::uint8_t>(bitDepth));
            cm.SetTargetBitsPerSample(8);
            target_->SetPixelFormat(alpha ? TPNGPixelFormat::pf32bit : TPNGPixelFormat::pf24bit);
            // 8-bit RGB gives 3 and 16-bit RGBA gives 8.
            result = bitDepth * (alpha ? 4 : 3) / 8;
            break;
        }
        case 3:
            if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8)
                InvalidGraphic(kInvalidColorFormat);
            grey(csIndexed, csIndexed, static_cast<std::uint8_t>(bitDepth == 2 ? 4 : bitDepth));
            target_->SetPixelFormat(ToPNGFormat(cm.GetPixelFormat(1)));
            result = 1;
            break;
        case 4:
            if (bitDepth != 8 && bitDepth != 16) InvalidGraphic(kInvalidColorFormat);
            grey(csGA, csIndexed, 8);
            target_->SetPixelFormat(TPNGPixelFormat::pf8bit);
            palette_ = cm.CreateGrayscalePalette(false);
            paletteReady_ = true;
            result = bitDepth * 2 / 8;
            break;
        default:
            InvalidGraphic(kInvalidColorFormat);
    }
    // Tells LoadIDAT that the setup is done: for palette images it already happens at the PLTE
    // chunk.
    formatReady_ = true;
    return result;
}

void TPNGReader::LoadBackgroundColor(const TIHDRChunk& h) {
    ReadDataAndCheckCRC();
    const std::vector<std::uint8_t>& d = rawBuffer_;
    auto scaled = [&](std::uint32_t v) -> std::uint32_t {
        if (h.BitDepth == 2) return v * 15 / 3;
        if (h.BitDepth == 16) return MulDiv16(v, 255, 65535);
        return v & 0xFF;
    };
    switch (h.ColorType) {
        case 0:
        case 4:
            if (d.size() >= 2) backgroundColor_ = scaled(BigEndian16(d.data()));
            break;
        case 2:
        case 6:
            // A chunk with fewer than six bytes leaves the white preset by LoadFromStream.
            if (d.size() >= 6) {
                auto channel = [&](std::size_t i) {
                    const std::uint32_t v = BigEndian16(d.data() + i);
                    return h.BitDepth == 16 ? MulDiv16(v, 255, 65535) : (v & 0xFF);
                };
                backgroundColor_ = RGBValue(channel(0), channel(2), channel(4));
            }
            break;
        default:
            if (!d.empty()) backgroundColor_ = d[0];
            break;
    }
}

// Only stores what the chunk says. A key colour is turned into a bitmap colour later, in LoadIDAT,
// when format and palette are known.
void TPNGReader::LoadTransparency(const TIHDRChunk& h) {
    ReadDataAndCheckCRC();
    const std::vector<std::uint8_t>& d = rawBuffer_;
    switch (h.ColorType) {
        case 0:
            if (d.size() >= 2) {
                hasKey_ = true;
                keySamples_[0] = BigEndian16(d.data());
            }
            break;
        case 2:
            if (d.size() >= 6) {
                hasKey_ = true;
                for (int i = 0; i < 3; ++i) keySamples_[i] = BigEndian16(d.data() + 2 * i);
            }
            break;
        case 4:
        case 6:
            break;
        default: {
            // Entries the chunk gives no byte for stay at 255: three bytes set entries 0 to 2 and
            // leave the rest. Bytes beyond 256 are dropped.
            transparency_.assign(256, 255);
            std::copy_n(d.begin(), std::min<std::size_t>(d.size(), 256), transparency_.begin());
            break;
        }
    }
}

// The colour a pixel whose samples equal the tRNS key takes in the bitmap: the key is matched at the
// image's own bit depth and then goes through the same reduction, palette and gamma as the pixels.
std::uint32_t TPNGReader::TransparencyKeyColor(const TIHDRChunk& h) const {
    const std::uint32_t sampleMax = h.BitDepth >= 16 ? 0xFFFF : ((1u << h.BitDepth) - 1);
    if (h.ColorType == 0) {
        const std::uint32_t v = keySamples_[0];
        // A key above the largest sample of this depth can match no pixel, so there is no
        // transparent colour.
        if (v > sampleMax) return clNonePNG;
        const std::uint32_t targetBits = colorManager_.TargetBitsPerSample();
        // Scales the sample to the target depth: a 2-bit 2 in a 4-bit bitmap becomes 2 * 15 / 3 =
        // 10, which is then looked up in the grey palette.
        const std::uint32_t index = MulDiv16(v, (1u << targetBits) - 1, sampleMax);
        if (index >= palette_.size()) return clNonePNG;
        const TPaletteEntry& e = palette_[index];
        return RGBValue(e.Red, e.Green, e.Blue);
    }
    if (h.ColorType == 2) {
        std::uint32_t rgb[3];
        const bool gamma = (colorManager_.TargetOptions & coApplyGamma) != 0;
        for (int i = 0; i < 3; ++i) {
            std::uint32_t v = keySamples_[i];
            if (v > sampleMax) return clNonePNG;
            // Must come before the gamma lookup, which is made with values up to 255 here. For
            // 8-bit images the check above already keeps the value in that range.
            if (h.BitDepth == 16) v = MulDiv16(v, 255, 65535);
            rgb[i] = gamma ? colorManager_.GammaTable()[v] : v;
        }
        return RGBValue(rgb[0], rgb[1], rgb[2]);
    }
    return clNonePNG;
}

// Inflates the next piece of image data into the staging area, never more than the rows still need,
// so that zlib sees the same stream and reports its end at the same byte as when inflating row by
// row. False when no image data is left (the rows keep what they hold).
bool TPNGReader::FillStaging() {
    stagedPos_ = stagedEnd_ = 0;
    if (remainingOut_ == 0) return false;
    if (currentSource_ >= idatSize_) {
        // Empty chunks are passed over, since a call to zlib without input may make no progress
        // and come back as an error.
        while (IsChunk("IDAT") && header_.Length == 0) {
            ReadDataAndCheckCRC();
            LoadAndSwapHeader();
        }
        if (!IsChunk("IDAT")) {
            dataExhausted_ = true;
            return false;
        }
        ReadDataAndCheckCRC();
        // The size is saved before the next header overwrites header_. Reading that header now
        // shows at the next refill whether more image data follows.
        idatSize_ = rawBuffer_.size();
        currentSource_ = 0;
        LoadAndSwapHeader();
    }
    // A finished zlib stream has nothing more for rows that still need bytes.
    if (streamEnded_) InvalidGraphic(kExtraData);
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(staged_.size(), remainingOut_));
    const std::uint8_t* input = rawBuffer_.data() + currentSource_;
    const std::uint8_t* inputStart = input;
    std::uint8_t* output = staged_.data();
    decoder_->Decode(input, output, static_cast<int>(idatSize_ - currentSource_), static_cast<int>(room));
    // A chunk may hold more than one refill can take, so the place in it is remembered.
    currentSource_ += static_cast<std::size_t>(input - inputStart);
    stagedEnd_ = static_cast<std::size_t>(output - staged_.data());
    remainingOut_ -= stagedEnd_;
    const int result = decoder_->ZLibResult();
    if (result == Z_STREAM_END) {
        streamEnded_ = true;
        // The end came with nothing for the row that asked, or with input left in the chunk (then the
        // row that takes the last inflated byte fails).
        if (stagedEnd_ == 0) InvalidGraphic(kExtraData);
        // Input left after the end of the zlib stream is not reported at once: the rows inflated
        // so far are still handed out, and ReadRow throws when the last staged byte is taken.
        extraDataPending_ = currentSource_ < idatSize_;
    } else if (result != Z_OK) {
        InvalidGraphic(kCompressionError);
    }
    return true;
}

// Rows and staged pieces do not line up: a piece can serve many rows, and a long row can take
// several refills.
void TPNGReader::ReadRow(std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (stagedPos_ == stagedEnd_ && !FillStaging()) return;
        const std::size_t n = std::min(size - done, stagedEnd_ - stagedPos_);
        std::memcpy(buffer + done, staged_.data() + stagedPos_, n);
        stagedPos_ += n;
        done += n;
        // The stream ended inside this row, or with input left over.
        if (stagedPos_ == stagedEnd_ && (extraDataPending_ || (streamEnded_ && done < size)))
            InvalidGraphic(kExtraData);
    }
}

void TPNGReader::LoadIDAT(const TIHDRChunk& h) {
    target_->Progress(TPNGProgressStage::psStarting, 0, false, progressRect_, "Transfering...");
    if (!formatReady_) sourceBPP_ = SetupColorDepth(h.ColorType, h.BitDepth);
    // The row formula below counts bits per sample, so a 16-bit depth already brings both bytes of
    // a sample and the pixel size is halved: 16-bit RGB has 6 bytes per pixel and 3 channels.
    const std::size_t channels = static_cast<std::size_t>(h.BitDepth == 16 ? sourceBPP_ / 2 : sourceBPP_);
    // The order matters: the size needs the pixel format, and the background fill needs the size
    // and, for indexed formats, the palette.
    if (paletteReady_) target_->SetPalette(palette_);
    const auto width = static_cast<int>(h.Width), height = static_cast<int>(h.Height);
    target_->SetSize(width, height);
    target_->FillBackground(backgroundColor_);
    if (hasKey_) transparentColor_ = TransparencyKeyColor(h);
    if (transparentColor_ != clNonePNG) target_->SetTransparentColor(transparentColor_);

    // The extra byte is the filter number in front of each row. Ten pixels of 16-bit RGB take 20 *
    // 3 + 1 = 61 bytes; ten of 1 bit take 2 + 1 = 3.
    const std::size_t rowSize = ((static_cast<std::size_t>(h.Width) * h.BitDepth + 7) / 8) * channels + 1;
    std::vector<std::uint8_t> first(rowSize, 0), second(rowSize, 0);

    // The bytes all rows take together; image data is inflated in pieces of up to 64 KiB.
    std::uint64_t total = 0;
    if (h.Interlaced == 1) {
        // Each pass has narrower rows with filter bytes of their own. An 8 by 8 image of 8-bit
        // grey takes 2 + 2 + 3 + 6 + 10 + 20 + 36 = 79 bytes: 64 pixels and 15 filter bytes.
        // Passes without a column or row in a small image have no data and must not be counted.
        for (const Adam7Pass& p : kAdam7) {
            if (static_cast<std::uint32_t>(p.FirstColumn) >= h.Width ||
                static_cast<std::uint32_t>(p.FirstRow) >= h.Height)
                continue;
            const std::uint64_t passWidth = (h.Width + p.ColumnStep - 1 - p.FirstColumn) / p.ColumnStep;
            const std::uint64_t passRows = (h.Height + p.RowStep - 1 - p.FirstRow) / p.RowStep;
            total += passRows * (((h.BitDepth * passWidth + 7) / 8) * channels + 1);
        }
    } else {
        total = static_cast<std::uint64_t>(rowSize) * h.Height;
    }
    remainingOut_ = total;
    staged_.clear();
    staged_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(total, 0x10000)));
    stagedPos_ = stagedEnd_ = 0;
    // Two buffers take turns as the row being read and the restored row above it. Both start as
    // zeros, which is what the first row's filter expects above it.
    std::uint8_t* current = second.data();
    std::uint8_t* previous = first.data();
    const auto bpp = static_cast<std::size_t>(std::max(sourceBPP_, 1));

    // Reads, restores and converts one row, then swaps the buffers so that this row is the one
    // above for the next. The filters need the restored bytes, not the converted pixels. The mask
    // names the columns that the row fills.
    auto decodeRow = [&](std::size_t size, int row, std::uint8_t mask) {
        ReadRow(current, size);
        ApplyFilter(current[0], current + 1, previous + 1, bpp, size - 1);
        const std::uint8_t* line = current + 1;
        colorManager_.ConvertRow(&line, 1, target_->ScanLine(row), h.Width, mask);
        std::swap(current, previous);
    };

    if (h.Interlaced == 1) {
        for (int pass = 0; pass < 7; ++pass) {
            const Adam7Pass& p = kAdam7[pass];
            if (static_cast<std::uint32_t>(p.FirstColumn) >= h.Width) continue;
            // Rounds up the number of columns left from the first one: at width 5 the pass that
            // starts at column 4 has (5 + 7 - 4) / 8 = 1. The check before it keeps the
            // subtraction from going below zero.
            const std::size_t passWidth = (h.Width + p.ColumnStep - 1 - p.FirstColumn) / p.ColumnStep;
            const std::size_t passRowSize = ((h.BitDepth * passWidth + 7) / 8) * channels + 1;
            // Each pass is filtered as an image of its own, so its first row must see zeros above
            // it and not the last row of the pass before.
            std::fill_n(previous, rowSize, 0);
            for (int row = p.FirstRow; row < height && !dataExhausted_; row += p.RowStep) {
                decodeRow(passRowSize, row, p.Mask);
                if (pass == 6) ++progressRect_.top, ++progressRect_.bottom;
            }
        }
    } else {
        // Rows past the end of the image data keep the background: the work follows the data.
        for (int row = 0; row < height && !dataExhausted_; ++row) {
            decodeRow(rowSize, row, 0xFF);
            ++progressRect_.top, ++progressRect_.bottom;
        }
    }
    staged_.clear();
    // Image data that no row needed is read only for its CRC. Afterwards header_ holds the first
    // chunk of another type, which the loop in LoadFromStream then skips.
    while (IsChunk("IDAT")) {
        ReadDataAndCheckCRC();
        LoadAndSwapHeader();
    }
}

// Replaces the target's image with the one at the source's position. The old image is released
// first, so after an exception it is gone.
void TPNGReader::LoadFromStream(TPNGSource& source, TPNGTarget& target) {
    target.ReleaseImage();
    stream_ = &source;
    target_ = &target;
    startPosition_ = source.Position();
    decoder_.reset();
    // Every load starts from a clean state: nothing of a previous image carries over.
    colorManager_ = TColorManager();
    formatReady_ = false;
    paletteReady_ = false;
    palette_.clear();
    transparency_.clear();
    hasKey_ = false;
    currentSource_ = idatSize_ = 0;
    streamEnded_ = extraDataPending_ = dataExhausted_ = false;
    sourceBPP_ = 0;
    if (!ReadImageProperties(source, 0)) InvalidGraphic(kInvalidFormat);
    // ReadImageProperties has run on to the gamma or end chunk; the real pass starts again just
    // behind the signature.
    source.SetPosition(startPosition_ + 8);
    progressRect_ = win::RECT{0, 0, static_cast<win::LONG>(properties_.Width), 1};
    target.Progress(TPNGProgressStage::psStarting, 0, false, progressRect_, "Preparing...");
    backgroundColor_ = 0xFFFFFF;
    transparentColor_ = clNonePNG;
    LoadAndSwapHeader();
    // Set after the colour manager was made anew, which would have dropped it.
    colorManager_.SourceOptions = coNeedByteSwap;
    Borrow(rawBuffer_, KeptRaw());
    Borrow(staged_, KeptStaged());

    // Runs after a finished load and after a failed one, so that the buffers go back to the thread
    // and the target is told of the end either way.
    auto cleanup = [&] {
        GiveBack(rawBuffer_, KeptRaw());
        GiveBack(staged_, KeptStaged());
        target.Progress(TPNGProgressStage::psEnding, 0, false, progressRect_, {});
    };
    try {
        ReadDataAndCheckCRC();
        const TIHDRChunk h = ParseHeader(rawBuffer_);
        if (properties_.Compression != ctLZ77) InvalidGraphic(kCompressionScheme);
        // All IDAT chunks together form one zlib stream, so the decoder must not reset itself
        // between calls.
        decoder_ = std::make_unique<TLZ77Decoder>(Z_PARTIAL_FLUSH, false);
        decoder_->DecodeInit();
        bool imageRead = false;
        for (;;) {
            LoadAndSwapHeader();
            bool skip = false;
            if (IsChunk("IDAT")) {
                target.Progress(TPNGProgressStage::psEnding, 0, false, progressRect_, {});
                LoadIDAT(h);
                imageRead = true;
                skip = true;
            } else if (IsChunk("PLTE")) {
                // A palette entry is three bytes, so a full palette of 256 entries has 768.
                if (header_.Length % 3 != 0) InvalidGraphic(kInvalidPalette);
                ReadDataAndCheckCRC();
                // In other colour types a palette is only a suggestion for displays with few
                // colours; its CRC is checked and its contents are passed over.
                if (h.ColorType == 3) {
                    // The format must be set before the palette is made, and LoadIDAT will not set
                    // it up again.
                    sourceBPP_ = SetupColorDepth(h.ColorType, h.BitDepth);
                    palette_ = colorManager_.CreateColorPalette({rawBuffer_.data()}, pfInterlaced8Triple,
                                                                header_.Length / 3, false);
                    paletteReady_ = true;
                }
            } else if (IsChunk("gAMA")) {
                ReadDataAndCheckCRC();
                if (rawBuffer_.size() == 4) {
                    colorManager_.SetGamma(static_cast<float>(BigEndian32(rawBuffer_.data()) / 100000.0),
                                           2.2f);
                    colorManager_.TargetOptions |= coApplyGamma;
                    properties_.Options |= ioUseGamma;
                }
            } else if (IsChunk("bKGD")) {
                LoadBackgroundColor(h);
            } else if (IsChunk("tRNS")) {
                LoadTransparency(h);
            } else {
                skip = true;
            }
            // The chunks handled above have been read with their CRC already, so skipping again
            // would lose the next chunk.
            if (!skip) continue;
            SkipChunkRest();
            // Tested before the check below, because IEND is itself a critical chunk.
            if (IsChunk("IEND")) break;
            // An upper-case first letter marks a chunk that a decoder must understand: 'I' is
            // 0x49, without the 0x20 bit, and fails here, while 't', 0x74, has it and may be
            // ignored.
            if ((static_cast<std::uint8_t>(header_.ChunkType[0]) & 0x20) == 0) InvalidGraphic(kCriticalChunk);
        }
        // The end came without any image data.
        if (!imageRead) InvalidGraphic(kInvalidFormat);
        decoder_->DecodeEnd();
        decoder_.reset();
    } catch (...) {
        decoder_.reset();
        cleanup();
        throw;
    }
    cleanup();
}

}  // namespace skin
