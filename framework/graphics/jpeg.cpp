/*
 * Keeps a JPEG picture in up to two forms, compressed bytes and a decoded bitmap, each made from
 * the other when it is needed. Loading stores the bytes after checking only their header, and
 * drawing or Bitmap() decodes them through DIBNeeded. Assigning a bitmap goes the other way: the
 * bytes are dropped and JPEGNeeded compresses again on saving. A changed decoding option throws
 * the bitmap away only while there are bytes to rebuild it from. Codec errors reach callers as
 * EJPEG.
 */
#include "framework/graphics/jpeg.h"

#include <cstring>

#include "framework/graphics/graphics_internal.h"
#include "framework/graphics/stream_io.h"

namespace fw {

namespace {
const std::vector<std::uint8_t>& NoData() {
    static const std::vector<std::uint8_t> empty;
    return empty;
}
int Denominator(TJPEGScale s) {
    // Relies on the enum values running from 0 to 3: jsQuarter is 2, and 1 << 2 gives 4.
    return 1 << static_cast<int>(s);
}
}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

const std::vector<std::uint8_t>& TJPEGImage::Data() const {
    return data_ ? *data_ : NoData();
}

bool TJPEGImage::Empty() const {
    return !data_ && (!bitmap_ || bitmap_->Empty());
}

int TJPEGImage::Width() const {
    if (bitmap_ && !bitmap_->Empty()) return bitmap_->Width();
    const int d = Denominator(scale_);
    // Without a bitmap the size is worked out, rounding up as libjpeg does: 101 pixels at jsHalf
    // give (101 + 1) / 2 = 51.
    return (width_ + d - 1) / d;
}

int TJPEGImage::Height() const {
    if (bitmap_ && !bitmap_->Empty()) return bitmap_->Height();
    const int d = Denominator(scale_);
    return (height_ + d - 1) / d;
}

void TJPEGImage::SetWidth(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}
void TJPEGImage::SetHeight(int) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::FreeBitmap() {
    bitmap_.reset();
}

void TJPEGImage::SetScale(TJPEGScale scale) {
    if (scale == scale_) return;
    scale_ = scale;
    // Without data_ the bitmap is the only copy of the picture and must stay; the other decoding
    // setters test the same.
    if (data_) FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetPerformance(TJPEGPerformance performance) {
    if (performance == performance_) return;
    performance_ = performance;
    if (data_) FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetGrayscale(bool value) {
    if (value == grayscale_) return;
    grayscale_ = value;
    if (data_) FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat format) {
    if (format == pixelFormat_) return;
    pixelFormat_ = format;
    if (data_) FreeBitmap();
    Changed(this);
}

void TJPEGImage::SetCompressionQuality(int quality) {
    // JPEG data that already exists is not compressed again; the new value counts at the next
    // JPEGNeeded that has a bitmap and no data.
    quality_ = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
}

// Checks the header before touching any member, so bad data throws EJPEG and the old picture
// stays. Pixel data is not decoded yet, so damage further on shows up in DIBNeeded. Callers
// announce the change themselves.
void TJPEGImage::SetData(std::vector<std::uint8_t> data) {
    codec::JpegInfo info;
    try {
        info = codec::ReadJpegInfo(data);
    } catch (const codec::DecodeError& e) {
        throw EJPEG(e.what());
    }
    if (info.width <= 0 || info.height <= 0) throw EJPEG("JPEG error #33");
    // A new block, never a write into the old one, which other images may share after Assign.
    data_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
    width_ = info.width;
    height_ = info.height;
    FreeBitmap();
}

void TJPEGImage::DIBNeeded() {
    if (bitmap_ || !data_) return;
    codec::JpegOptions opt;
    opt.scaleDenominator = Denominator(scale_);
    opt.grayscale = grayscale_;
    opt.fast = performance_ == jpBestSpeed;
    auto b = std::make_unique<TBitmap>();
    try {
        if (pixelFormat_ == jf8Bit) {
            codec::DibImage img = codec::DecodeJpeg(*data_, opt);
            // A grey source or the grayscale option can already give 8 bits; only a 24-bit result
            // needs the conversion.
            if (img.bitCount != 8) img = detail::ConvertDib(img, 8);
            b->FromDib(img);
        } else {
            // Decoded straight into the bitmap: an image of some megabytes is written once, not
            // first to a buffer and then copied.
            TBitmap* out = b.get();
            codec::DecodeJpegInto(
                *data_, opt,
                [out](int w, int h, int bitCount, const std::vector<codec::PaletteEntry>& palette) {
                    // bitCount is 8 for grey images, so even jf24Bit can end in an 8-bit bitmap
                    // with a grey palette.
                    out->NewDib(w, h, bitCount, &palette);
                    return [out](int y) { return static_cast<std::uint8_t*>(out->ScanLine(y)); };
                });
        }
    } catch (const codec::DecodeError& e) {
        throw EJPEG(e.what());
    }
    // Stored only now, so after a decoding error bitmap_ is still null and the next call tries
    // again.
    bitmap_ = std::move(b);
}

void TJPEGImage::JPEGNeeded() {
    if (data_ || !bitmap_ || bitmap_->Empty()) return;
    std::vector<std::uint8_t> out;
    try {
        out = codec::EncodeJpeg(bitmap_->ToDib(), quality_, grayscale_, progressiveEncoding_);
    } catch (const codec::DecodeError& e) {
        throw EJPEG(e.what());
    }
    data_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(out));
    width_ = bitmap_->Width();
    height_ = bitmap_->Height();
    // The bitmap stays: it is the image at full size.
    scale_ = jsFullSize;
}

// Never returns null: without any picture it makes an empty bitmap. The pointer goes stale when
// the bitmap is freed, for instance by SetScale or a new load.
TBitmap* TJPEGImage::Bitmap() {
    DIBNeeded();
    if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
    return bitmap_.get();
}

void TJPEGImage::Assign(TPersistent* source) {
    if (source == nullptr) {
        data_.reset();
        width_ = height_ = 0;
        FreeBitmap();
        Changed(this);
    } else if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
        if (j == this) return;
        data_ = j->data_;  // the JPEG data is shared; it is never changed in place
        width_ = j->width_;
        height_ = j->height_;
        scale_ = j->scale_;
        performance_ = j->performance_;
        grayscale_ = j->grayscale_;
        pixelFormat_ = j->pixelFormat_;
        quality_ = j->quality_;
        progressiveEncoding_ = j->progressiveEncoding_;
        smoothing_ = j->smoothing_;
        // Decoded pixels are not shared; they are rebuilt from the shared data, and only a source
        // without data has its bitmap copied.
        FreeBitmap();
        if (!data_ && j->bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(j->bitmap_.get());
        }
        Changed(this);
    } else if (auto* b = dynamic_cast<TBitmap*>(source)) {
        // A bitmap is taken as the image and compressed when the JPEG data is needed.
        data_.reset();
        // Copied before bitmap_ is replaced, since the source may be this image's own Bitmap().
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(b);
        bitmap_ = std::move(copy);
        width_ = bitmap_->Width();
        height_ = bitmap_->Height();
        scale_ = jsFullSize;
        Changed(this);
    } else {
        TGraphic::Assign(source);
    }
}

void TJPEGImage::AssignTo(TPersistent* dest) {
    if (auto* b = dynamic_cast<TBitmap*>(dest)) {
        b->Assign(Bitmap());
        return;
    }
    TGraphic::AssignTo(dest);
}

void TJPEGImage::LoadFromStream(TStream* stream) {
    SetData(gfxio::ReadRest(stream));
    Changed(this);
}

void TJPEGImage::SaveToStream(TStream* stream) {
    JPEGNeeded();
    const auto& d = Data();
    if (!d.empty()) gfxio::WriteBytes(stream, d.data(), d.size());
}

void TJPEGImage::ReadData(TStream* stream) {
    std::uint8_t len[4];
    gfxio::ReadExact(stream, len, 4);
    const std::uint32_t size =
        static_cast<std::uint32_t>(len[0]) | (static_cast<std::uint32_t>(len[1]) << 8) |
        (static_cast<std::uint32_t>(len[2]) << 16) | (static_cast<std::uint32_t>(len[3]) << 24);
    if (size == 0) {
        Assign(nullptr);
        return;
    }
    // Tested before the allocation, so a wrong count cannot ask for up to 4 GB.
    if (static_cast<std::int64_t>(size) > gfxio::Remaining(stream)) throw EJPEG("JPEG error #53");
    std::vector<std::uint8_t> data(size);
    gfxio::ReadExact(stream, data.data(), size);
    SetData(std::move(data));
    Changed(this);
}

void TJPEGImage::WriteData(TStream* stream) {
    JPEGNeeded();
    const auto& d = Data();
    const auto size = static_cast<std::uint32_t>(d.size());
    const std::uint8_t len[4] = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                 static_cast<std::uint8_t>(size >> 16),
                                 static_cast<std::uint8_t>(size >> 24)};
    // Written even when it is 0; ReadData takes a zero count as an empty picture.
    gfxio::WriteBytes(stream, len, 4);
    if (size) gfxio::WriteBytes(stream, d.data(), d.size());
}

void TJPEGImage::Draw(TCanvas* canvas, const win::RECT& rect) {
    if (Empty() || !canvas) return;
    canvas->StretchDraw(rect, Bitmap());
}

void TJPEGImage::Publish(TPublisher<TJPEGImage>& p) {
    // The defaults given here match the initial values of the members; the two must change
    // together.
    p.Int("CompressionQuality", &TJPEGImage::CompressionQuality, &TJPEGImage::SetCompressionQuality)
        .SetDefault(90);
    p.Bool("Grayscale", &TJPEGImage::Grayscale, &TJPEGImage::SetGrayscale).SetDefault(0);
    p.Enum("Performance", {"jpBestQuality", "jpBestSpeed"}, &TJPEGImage::Performance,
           &TJPEGImage::SetPerformance)
        .SetDefault(jpBestQuality);
    p.Enum("Scale", {"jsFullSize", "jsHalf", "jsQuarter", "jsEighth"}, &TJPEGImage::Scale,
           &TJPEGImage::SetScale)
        .SetDefault(jsFullSize);
}

}  // namespace fw
