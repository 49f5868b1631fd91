#include "skin/core/fast32.h"

#include <algorithm>
#include <cstring>

#include "framework/graphics/graphics.h"

namespace skin {

namespace {

std::uint8_t* Line(fw::TBitmap* bitmap, int row) {
    return static_cast<std::uint8_t*>(bitmap->ScanLine(row));
}

const std::uint8_t* ReadLine(fw::TBitmap* bitmap, int row) {
    return static_cast<const std::uint8_t*>(bitmap->ScanLineToRead(row));
}

}  // namespace

std::unique_ptr<fw::TBitmap> CreateBmp32(int width, int height) {
    auto bitmap = std::make_unique<fw::TBitmap>();
    bitmap->SetPixelFormat(fw::pf32bit);
    bitmap->SetHandleType(fw::bmDIB);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    return bitmap;
}

void FillLongword(void* destination, int count, std::uint32_t value) {
    if (count <= 0) return;
    // Four words per store through a 16-byte block the compiler keeps in a vector register (a plain
    // word loop stays one word per store at this optimisation level); unaligned rows work alike.
    auto* p = static_cast<std::uint8_t*>(destination);
    std::uint8_t* const end = p + static_cast<std::size_t>(count) * 4;
    const std::uint64_t pair = (std::uint64_t{value} << 32) | value;
    const std::uint64_t block[2] = {pair, pair};
    for (; end - p >= 16; p += 16) std::memcpy(p, block, 16);
    for (; p < end; p += 4) std::memcpy(p, &value, 4);
}

bool TmvFast32::Attach(fw::TBitmap* bitmap) {
    return AttachRows(bitmap, false);
}

bool TmvFast32::AttachToRead(fw::TBitmap* bitmap) {
    return AttachRows(bitmap, true);
}

bool TmvFast32::AttachRows(fw::TBitmap* bitmap, bool toRead) {
    if (bitmap == nullptr || bitmap->Width() < 2 || bitmap->Height() < 2) {
        width_ = 0;
        return false;
    }
    bitmap_ = bitmap;
    width_ = bitmap->Width();
    height_ = bitmap->Height();
    if (bitmap->PixelFormat() != fw::pf32bit) throw EAssertionFailed("Bitmap format is not supported");
    auto line = [&](int row) {
        return toRead
                   ? const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(bitmap->ScanLineToRead(row)))
                   : Line(bitmap, row);
    };
    line0_ = line(0);
    step_ = line(1) - line0_;
    return true;
}

void TmvFast32::FillBitmap(std::uint32_t& color) {
    color |= 0xFF000000u;
    for (int y = 0; y < height_; ++y) FillLongword(PixelAddress(0, y), width_, color);
}

void TmvFast32::FillRect(const win::RECT& r, std::uint32_t& color) {
    color |= 0xFF000000u;
    for (int y = r.top; y < r.bottom; ++y) FillLongword(PixelAddress(r.left, y), r.right - r.left, color);
}

TsColor TmvFast32::GetPixel(int x, int y) const {
    const std::uint8_t* p = PixelAddress(x, y);
    return TsColor{p[2], p[1], p[0], p[3]};
}

void TmvFast32::SetPixel(int x, int y, TsColor color) {
    std::uint8_t* p = PixelAddress(x, y);
    p[0] = color.B;
    p[1] = color.G;
    p[2] = color.R;
    p[3] = color.A;
}

bool TmvFastSum32::Attach(fw::TBitmap* source, fw::TBitmap* destination) {
    if (source == nullptr || destination == nullptr || source->Height() < 2 || destination->Height() < 2 ||
        source->Width() < 2 || destination->Width() < 2)
        return false;
    source_ = source;
    destination_ = destination;
    width_ = std::min(source->Width(), destination->Width());
    height_ = std::min(source->Height(), destination->Height());
    // The destination's rows first: writing to it may give it pixels of its own, and the source
    // (only read: it keeps sharing its pixels) may be the same bitmap.
    destinationLine0_ = Line(destination, 0);
    destinationStep_ = Line(destination, 1) - destinationLine0_;
    sourceLine0_ = const_cast<std::uint8_t*>(ReadLine(source, 0));
    sourceStep_ = ReadLine(source, 1) - sourceLine0_;
    return true;
}

namespace {
inline std::uint8_t SumByte(unsigned d, unsigned s, unsigned w) {
    return static_cast<std::uint8_t>((d * w + s * (255 - w) + 127) >> 8);
}
}  // namespace

namespace {

// Sixteen bytes, and the same widened to sixteen 16-bit lanes: d * W + s * (255 - W) + 127 is at
// most 255 * 255 + 127 and fits a lane, so the vector sum gives every byte SumByte gives it.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

// out[i] = SumByte(d[i], s[i], w) for the Count bytes of a row, the rows apart: the mix of a
// copy of d without the copy. Written once, compiled for the baseline and for AVX2 (where the
// sixteen 16-bit lanes are one register).
[[gnu::always_inline]] inline void SumRowIntoBody(std::uint8_t* out, const std::uint8_t* d,
                                                  const std::uint8_t* s, int Count, unsigned w) {
    const Words16 keep = Words16{} + static_cast<std::uint16_t>(w);
    const Words16 take = Words16{} + static_cast<std::uint16_t>(255 - w);
    const Words16 half = Words16{} + std::uint16_t{127};
    int i = 0;
    for (; Count - i >= 16; i += 16) {
        Bytes16 a, b;
        std::memcpy(&a, d + i, 16);
        std::memcpy(&b, s + i, 16);
        const Words16 sum = (__builtin_convertvector(a, Words16) * keep +
                             __builtin_convertvector(b, Words16) * take + half) >>
                            8;
        const Bytes16 o = __builtin_convertvector(sum, Bytes16);
        std::memcpy(out + i, &o, 16);
    }
    for (; i < Count; ++i) out[i] = SumByte(d[i], s[i], w);
}

// d[i] = SumByte(d[i], s[i], w) for the Count bytes of a row, in place: each sixteen bytes are read
// before they are written.
void SumRow(std::uint8_t* d, const std::uint8_t* s, int Count, unsigned w) {
    SumRowIntoBody(d, d, s, Count, w);
}

void SumRowInto(std::uint8_t* out, const std::uint8_t* d, const std::uint8_t* s, int Count, unsigned w) {
    SumRowIntoBody(out, d, s, Count, w);
}

__attribute__((target("avx2"))) void SumRowIntoAvx2(std::uint8_t* out, const std::uint8_t* d,
                                                    const std::uint8_t* s, int Count, unsigned w) {
    SumRowIntoBody(out, d, s, Count, w);
}

bool Fast32HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

}  // namespace

bool SumBitmapsInto(fw::TBitmap* out, fw::TBitmap* from, fw::TBitmap* source, std::uint8_t weight) {
    if (out == nullptr || from == nullptr || source == nullptr || out == from || out == source) return false;
    const int w = from->Width(), h = from->Height();
    if (w < 2 || h < 2 || source->Width() != w || source->Height() != h || out->Width() != w ||
        out->Height() != h || from->PixelFormat() != fw::pf32bit || source->PixelFormat() != fw::pf32bit ||
        out->PixelFormat() != fw::pf32bit)
        return false;
    std::uint8_t* out0 = Line(out, 0);
    const std::ptrdiff_t outStep = Line(out, 1) - out0;
    const std::uint8_t* from0 = ReadLine(from, 0);
    const std::ptrdiff_t fromStep = ReadLine(from, 1) - from0;
    const std::uint8_t* source0 = ReadLine(source, 0);
    const std::ptrdiff_t sourceStep = ReadLine(source, 1) - source0;
    const bool avx2 = Fast32HasAvx2();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* o = out0 + y * outStep;
        const std::uint8_t* d = from0 + y * fromStep;
        const std::uint8_t* s = source0 + y * sourceStep;
        if (avx2)
            SumRowIntoAvx2(o, d, s, w * 4, weight);
        else
            SumRowInto(o, d, s, w * 4, weight);
    }
    return true;
}

void TmvFastSum32::BlendBitmaps() {
    for (int y = height_ - 1; y >= 0; --y)
        SumRow(destinationLine0_ + y * destinationStep_, sourceLine0_ + y * sourceStep_, width_ * 4, Weight);
}

void TmvFastSum32::BlendBitmapsRect() {
    for (int y = DestRect.bottom - 1; y >= DestRect.top; --y) {
        std::uint8_t* d = destinationLine0_ + y * destinationStep_;
        const int sy = SrcRect.bottom - DestRect.bottom + y;
        const std::uint8_t* s = sourceLine0_ + sy * sourceStep_;
        const std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(SrcRect.left - DestRect.left) * 4;
        for (std::ptrdiff_t i = DestRect.right * 4 - 1; i >= DestRect.left * 4; --i)
            d[i] = SumByte(d[i], s[i + shift], Weight);
    }
}

}  // namespace skin
