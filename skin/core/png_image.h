// PNG images as plain bitmaps: a PNG stream decoded into a framework bitmap (the skin loader's
// images, and the picture class of skin/graphics/png_graphic.h, which draws them alpha-blended),
// and the clean-up of the fully transparent white pixels that PNG images of skins carry.
#pragma once

#include <cstdint>

#include "skin/core/png_decoder.h"

namespace fw {
class TBitmap;
class TStream;
}  // namespace fw

namespace skin {

/// A framework stream as the PNG reader's byte source.
class TPNGStreamSource final : public TPNGSource {
public:
    /// Reads from stream (not owned), at its position.
    explicit TPNGStreamSource(fw::TStream* stream) : stream_(stream) {}
    /// Reads count bytes into buffer; raises the stream's error when fewer are there.
    void ReadBuffer(void* buffer, std::size_t count) override;
    /// The stream's position, in bytes.
    std::int64_t Position() const override;
    /// Moves the stream to position.
    void SetPosition(std::int64_t position) override;
    /// The stream's size, in bytes.
    std::int64_t Size() const override;

private:
    fw::TStream* stream_;
};

/// Reads one PNG from the stream's position through Reader into Bitmap, which is emptied first and
/// loses its transparency; an image with a transparent colour makes the bitmap transparent in it. On
/// a damaged image the bitmap keeps what was decoded up to the damage and the error is raised.
void LoadPngImage(TPNGReader& Reader, fw::TStream* Stream, fw::TBitmap& Bitmap);
/// The same with a reader of its own.
void LoadPngImage(fw::TStream* Stream, fw::TBitmap& Bitmap);

/// Clears fully transparent white pixels (0x00FFFFFF becomes 0) of a 32-bit bitmap of at least 2 x 2.
void UpdateTransPixels(fw::TBitmap* bitmap);

}  // namespace skin
