/// @file
/// TJPEGImage: JPEG pictures, decoded with libjpeg into an internal bitmap that draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"

namespace fw {

enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGPixelFormat { jf24Bit, jf8Bit };

/// Raised for JPEG data that libjpeg cannot decode ("JPEG error #<code>").
FW_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic);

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

    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale scale);
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance performance);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool value);
    TJPEGPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TJPEGPixelFormat format);
    int CompressionQuality() const { return quality_; }
    void SetCompressionQuality(int quality);
    bool ProgressiveEncoding() const { return progressiveEncoding_; }
    void SetProgressiveEncoding(bool value) { progressiveEncoding_ = value; }
    bool ProgressiveDisplay() const { return progressiveDisplay_; }
    void SetProgressiveDisplay(bool value) { progressiveDisplay_ = value; }
    bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool value) { smoothing_ = value; }

    /// Decodes into the internal bitmap now (otherwise done when first drawn).
    void DIBNeeded();
    /// Compresses the internal bitmap (after Assign from a bitmap) into JPEG data now.
    void JPEGNeeded();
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
