/*
 * Decodes a PNG stream into a framework bitmap by way of a plain memory image. The reader pulls
 * bytes through the stream adapter and fills the memory image; its palette, pixels and transparent
 * colour then go to the bitmap as one DIB. If decoding fails after the width is known, the partial
 * image is still handed over before the error travels on. Clearing transparent white pixels is a
 * separate pass over a finished bitmap.
 */
#include "skin/core/png_image.h"

#include <cstring>
#include <utility>

#include "framework/graphics/graphics.h"
#include "framework/rtl/streams.h"
#include "skin/core/fast32.h"

namespace skin {

namespace {

int BitCount(TPNGPixelFormat format) {
    switch (format) {
        case TPNGPixelFormat::pf1bit:
            return 1;
        case TPNGPixelFormat::pf4bit:
            return 4;
        case TPNGPixelFormat::pf8bit:
            return 8;
        case TPNGPixelFormat::pf24bit:
            return 24;
        // pfDevice, the memory image's initial format, counts as 32 bits too.
        default:
            return 32;
    }
}

// Moves a decoded image into the bitmap.
void ApplyImage(fw::TBitmap& bitmap, TPNGMemoryImage& image) {
    fw::codec::DibImage dib;
    dib.width = image.Width;
    dib.height = image.Height;
    dib.bitCount = BitCount(image.Format);
    if (dib.bitCount <= 8) {
        // A 4-bit image gets 1 << 4 = 16 entries; surplus source colours are dropped.
        dib.palette.resize(std::size_t{1} << dib.bitCount);
        for (std::size_t i = 0; i < image.Palette.size() && i < dib.palette.size(); ++i) {
            const TPaletteEntry& e = image.Palette[i];
            dib.palette[i] = fw::codec::PaletteEntry{e.Blue, e.Green, e.Red, 0};
        }
    }
    // Pixels are moved only if they fill the DIB exactly; a load that failed between SetSize and
    // FillBackground has none, so zeroed rows stand in.
    if (image.Stride == dib.Stride() &&
        image.Pixels.size() == dib.Stride() * static_cast<std::size_t>(dib.height))
        dib.bits = std::move(image.Pixels);
    else
        dib.bits.assign(dib.Stride() * static_cast<std::size_t>(dib.height), 0);
    bitmap.FromDib(dib);
    if (image.TransparentColor != clNonePNG) {
        bitmap.SetTransparentColor(image.TransparentColor);
        bitmap.SetTransparent(true);
    }
}

inline std::uint32_t PixelValue(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

void TPNGStreamSource::ReadBuffer(void* buffer, std::size_t count) {
    stream_->ReadBuffer(buffer, static_cast<std::int64_t>(count));
}

std::int64_t TPNGStreamSource::Position() const {
    return stream_->Position();
}

void TPNGStreamSource::SetPosition(std::int64_t position) {
    stream_->SetPosition(position);
}

std::int64_t TPNGStreamSource::Size() const {
    return stream_->Size();
}

void LoadPngImage(TPNGReader& Reader, fw::TStream* Stream, fw::TBitmap& Bitmap) {
    // Emptied before reading, so a failure before the size is known leaves no old picture behind.
    Bitmap.fw::TBitmap::Assign(nullptr);
    Bitmap.SetTransparent(false);
    TPNGStreamSource source(Stream);
    TPNGMemoryImage image;
    try {
        Reader.LoadFromStream(source, image);
    } catch (...) {
        // The image stays as far as it got.
        if (image.Width > 0) ApplyImage(Bitmap, image);
        throw;
    }
    ApplyImage(Bitmap, image);
}

void LoadPngImage(fw::TStream* Stream, fw::TBitmap& Bitmap) {
    TColorManager colorManager;
    TPNGReader reader(colorManager);
    LoadPngImage(reader, Stream, Bitmap);
}

void UpdateTransPixels(fw::TBitmap* bitmap) {
    if (bitmap == nullptr || bitmap->PixelFormat() != fw::pf32bit) return;
    TmvFast32 fast;
    if (!fast.Attach(bitmap)) return;
    for (int y = 0; y < fast.Height(); ++y)
        for (int x = 0; x < fast.Width(); ++x) {
            std::uint8_t* p = fast.PixelAddress(x, y);
            // Bytes FF FF FF 00 (B, G, R, A) become zero; FF FF FF 01 stays.
            if (PixelValue(p) == 0x00FFFFFFu) std::memset(p, 0, 4);
        }
}

}  // namespace skin
