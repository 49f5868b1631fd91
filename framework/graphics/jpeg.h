/// @file
/// TJPEGImage: JPEG pictures, decoded with libjpeg into an internal bitmap that draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"

namespace fw {

/// The size a JPEG image is decoded at: full, half, a quarter or an eighth.
enum TJPEGScale {
    jsFullSize,  ///< Full size.
    jsHalf,      ///< Half size.
    jsQuarter,   ///< A quarter of the size.
    jsEighth     ///< An eighth of the size.
};
/// Whether decoding favours quality or speed.
enum TJPEGPerformance {
    jpBestQuality,  ///< Slower, better decoding.
    jpBestSpeed     ///< Faster decoding at lower quality.
};
/// The bit count a JPEG image is decoded to: 24-bit colour or 8-bit.
enum TJPEGPixelFormat {
    jf24Bit,  ///< 24-bit colour.
    jf8Bit    ///< 8 bits with a palette.
};

/// Raised for JPEG data that libjpeg cannot decode ("JPEG error #<code>").
FW_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

/// A JPEG picture: the compressed data, decoded on demand into a bitmap that draws it.
class TJPEGImage : public TGraphic {
    FW_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage();
    ~TJPEGImage() override;

    void Assign(TPersistent* source) override;

    bool Empty() const override;
    /// The size of the decoded image at the current scale.
    int Width() const override;
    int Height() const override;
    void SetWidth(int) override;
    void SetHeight(int) override;

    /// The decoding scale.
    TJPEGScale Scale() const { return scale_; }
    /// Sets the decoding scale (the image is decoded again when next drawn).
    void SetScale(TJPEGScale scale);
    /// Whether decoding favours quality or speed.
    TJPEGPerformance Performance() const { return performance_; }
    /// Sets whether decoding favours quality or speed.
    void SetPerformance(TJPEGPerformance performance);
    /// True when the image is decoded to grey.
    bool Grayscale() const { return grayscale_; }
    /// Sets whether the image is decoded to grey.
    void SetGrayscale(bool value);
    /// The bit count of the decoded image.
    TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
    /// Sets the bit count of the decoded image.
    void SetPixelFormat(TJPEGPixelFormat format);
    /// The quality used when compressing, 1..100 (90 by default).
    int CompressionQuality() const { return quality_; }
    /// Sets the quality used when compressing (clipped to 1..100).
    void SetCompressionQuality(int quality);
    /// True when compressing writes a progressive JPEG.
    bool ProgressiveEncoding() const { return progressiveEncoding_; }
    /// Sets whether compressing writes a progressive JPEG.
    void SetProgressiveEncoding(bool value) { progressiveEncoding_ = value; }
    /// Kept for callers: whether a progressive image is shown while it loads (images are decoded whole).
    bool ProgressiveDisplay() const { return progressiveDisplay_; }
    /// Sets ProgressiveDisplay.
    void SetProgressiveDisplay(bool value) { progressiveDisplay_ = value; }
    /// Kept for callers: whether a progressive image is smoothed while it loads.
    bool Smoothing() const { return smoothing_; }
    /// Sets Smoothing.
    void SetSmoothing(bool value) { smoothing_ = value; }

    /// Decodes into the internal bitmap now (otherwise done when first drawn).
    void DIBNeeded();
    /// Compresses the internal bitmap (after Assign from a bitmap) into JPEG data now.
    void JPEGNeeded();
    /// Compresses the internal bitmap into JPEG data now (same as JPEGNeeded).
    void Compress() { JPEGNeeded(); }

    /// The decoded image (owned by the JPEG image; decoded on demand).
    TBitmap* Bitmap();

    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    /// The picture data: a 32-bit little-endian byte count, then the JPEG data.
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;

    void Draw(TCanvas* canvas, const win::RECT& rect) override;

    /// The JPEG data (empty when there is none yet).
    const std::vector<std::uint8_t>& Data() const;

    /// Publishes the JPEG options for form descriptions.
    static void Publish(TPublisher<TJPEGImage>& p);

protected:
    void AssignTo(TPersistent* dest) override;

private:
    void SetData(std::vector<std::uint8_t> data);
    void FreeBitmap();
    std::shared_ptr<const std::vector<std::uint8_t>> data_;
    mutable int width_ = 0;  ///< full size, from the header
    mutable int height_ = 0;
    std::unique_ptr<TBitmap> bitmap_;
    TJPEGScale scale_ = jsFullSize;
    TJPEGPerformance performance_ = jpBestQuality;
    TJPEGPixelFormat pixelFormat_ = jf24Bit;
    bool grayscale_ = false;
    int quality_ = 90;
    bool progressiveEncoding_ = false;
    bool progressiveDisplay_ = false;
    bool smoothing_ = true;
};

}  // namespace fw
