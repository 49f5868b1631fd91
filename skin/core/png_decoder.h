// The PNG reader: chunk structure with CRC checks, image data inflated as one zlib stream across
// IDAT chunks, the five row filters, Adam7 interlacing, and the hand-over of every decoded row to
// the colour manager, which writes it into the scan lines of the target image.
//
// The reader works on two small interfaces: a byte source (a framework stream or a memory block)
// and a target image (the PNG picture class's bitmap, or a plain memory image).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "framework/rtl/sysutils.h"
#include "platform/sys/wintypes.h"
#include "skin/core/color_manager.h"

namespace skin {

// zlib initialisation or shutdown failed.
class EGraphicCompression : public fw::Exception {
    FW_CLASS(EGraphicCompression, fw::Exception)
public:
    using Exception::Exception;
};

inline constexpr std::array<std::uint8_t, 8> PNGMagic = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
// The "no colour" value of transparent and background colours.
inline constexpr std::uint32_t clNonePNG = 0x1FFFFFFF;

// Largest image the reader accepts (pixels); larger ones are refused as invalid before anything is
// allocated.
inline constexpr std::uint64_t PNGMaxPixels = 0x2000000;
inline constexpr std::uint32_t PNGMaxDimension = 0x100000;

enum TCompressionType : std::uint8_t { ctUnknown, ctNone, ctLZ77 };

using TImageOptions = std::uint8_t;
inline constexpr TImageOptions ioBigEndian = 0x01;
inline constexpr TImageOptions ioUseGamma = 0x02;

struct TPNGChunkHeader {
    std::uint32_t Length = 0;
    std::array<char, 4> ChunkType{};
};

struct TImageProperties {
    TImageOptions Options = 0;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    TColorScheme ColorScheme = csUnknown;
    std::uint8_t BitsPerSample = 0;
    std::uint8_t SamplesPerPixel = 0;
    std::uint8_t BitsPerPixel = 0;
    TCompressionType Compression = ctUnknown;
    float FileGamma = 1.0f;
    bool Interlaced = false;
    bool HasAlpha = false;
    std::uint8_t FilterMode = 0;
};

// The 13-byte IHDR record.
struct TIHDRChunk {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint8_t BitDepth = 0;
    std::uint8_t ColorType = 0;
    std::uint8_t Compression = 0;
    std::uint8_t Filter = 0;
    std::uint8_t Interlaced = 0;
};

// Bytes of a PNG stream. ReadBuffer reads exactly `count` bytes or raises the framework's stream
// read error.
class TPNGSource {
public:
    virtual ~TPNGSource() = default;
    virtual void ReadBuffer(void* buffer, std::size_t count) = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual std::int64_t Size() const = 0;
};

// A source over a block of memory owned by the caller.
class TPNGMemorySource final : public TPNGSource {
public:
    TPNGMemorySource(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    void ReadBuffer(void* buffer, std::size_t count) override;
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    void SetPosition(std::int64_t position) override;
    std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// Bitmap layouts the reader produces.
enum class TPNGPixelFormat : std::uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

enum class TPNGProgressStage : std::uint8_t { psStarting, psRunning, psEnding };

// The image the reader writes into. Scan lines hold the pixel format's packed samples (1, 4 or 8
// bits per index, 24-bit B, G, R or 32-bit B, G, R, A pixels).
class TPNGTarget {
public:
    virtual ~TPNGTarget() = default;
    virtual void ReleaseImage() = 0;
    virtual void SetPixelFormat(TPNGPixelFormat format) = 0;
    virtual void SetPalette(const TPaletteData& palette) = 0;
    virtual void SetSize(int width, int height) = 0;
    // Fills the whole image with a colour value (red in the low byte).
    virtual void FillBackground(std::uint32_t color) = 0;
    virtual void SetTransparentColor(std::uint32_t color) = 0;
    virtual std::uint8_t* ScanLine(int row) = 0;
    virtual void Progress(TPNGProgressStage, int /*percent*/, bool /*redraw*/, const win::RECT& /*r*/,
                          const std::string& /*message*/) {}
};

// A target in plain memory: top-down rows padded to 4 bytes, as a device-independent bitmap has them.
// The pixels are allocated by the background fill that follows SetSize.
class TPNGMemoryImage final : public TPNGTarget {
public:
    void ReleaseImage() override;
    void SetPixelFormat(TPNGPixelFormat format) override { Format = format; }
    void SetPalette(const TPaletteData& palette) override { Palette = palette; }
    void SetSize(int width, int height) override;
    void FillBackground(std::uint32_t color) override;
    void SetTransparentColor(std::uint32_t color) override { TransparentColor = color; }
    std::uint8_t* ScanLine(int row) override {
        return Pixels.data() + static_cast<std::size_t>(row) * Stride;
    }

    // The colour of pixel (x, y) as 0xAARRGGBB (alpha 255 for formats without alpha).
    std::uint32_t PixelColor(int x, int y) const;
    // The raw sample (palette index or grey level) of pixel (x, y) in 1, 4 and 8-bit formats.
    unsigned PixelIndex(int x, int y) const;

    TPNGPixelFormat Format = TPNGPixelFormat::pfDevice;
    TPaletteData Palette;
    int Width = 0;
    int Height = 0;
    std::size_t Stride = 0;
    std::uint32_t TransparentColor = clNonePNG;
    std::vector<std::uint8_t> Pixels;
};

// The zlib decoder of the image data.
class TLZ77Decoder {
public:
    TLZ77Decoder(int flushMode, bool autoReset);
    ~TLZ77Decoder();
    TLZ77Decoder(const TLZ77Decoder&) = delete;
    TLZ77Decoder& operator=(const TLZ77Decoder&) = delete;

    void DecodeInit();
    // Inflates from `input` into `output`; both pointers advance over what was consumed and produced.
    void Decode(const std::uint8_t*& input, std::uint8_t*& output, int inputSize, int outputSize);
    void DecodeEnd();
    int GetAvailableInput() const { return static_cast<int>(stream_.avail_in); }
    int GetAvailableOutput() const { return static_cast<int>(stream_.avail_out); }
    void Encode() {}
    int ZLibResult() const { return zLibResult_; }

private:
    z_stream stream_{};
    int flushMode_;
    bool autoReset_;
    int zLibResult_ = 0;
    bool initialised_ = false;
};

std::uint32_t SwapLong(std::uint32_t value);
void SwapLong(std::uint32_t* values, std::size_t count);

// The PNG reader. One object keeps the state of one load at a time; it can be reused.
class TPNGReader {
public:
    explicit TPNGReader(TColorManager& colorManager) : colorManager_(colorManager) {}

    // True when more than 8 bytes remain and the next 8 are the PNG signature; the position is kept.
    static bool CanLoad(TPNGSource& source);

    // Reads one PNG from the source's position into the target (every failure raises).
    void LoadFromStream(TPNGSource& source, TPNGTarget& target);

    // The pre-scan of the header and gamma; false for anything that is not a PNG image.
    bool ReadImageProperties(TPNGSource& source, unsigned imageIndex);

    const TImageProperties& ImageProperties() const { return properties_; }
    // The transparency table of indexed images (256 entries once a tRNS chunk was read).
    const std::vector<std::uint8_t>& TransparencyTable() const { return transparency_; }
    std::uint32_t TransparentColor() const { return transparentColor_; }
    std::uint32_t BackgroundColor() const { return backgroundColor_; }

private:
    bool IsChunk(const char (&type)[5]) const;
    std::uint32_t LoadAndSwapHeader();
    void ReadDataAndCheckCRC();
    void LoadIDAT(const TIHDRChunk& header);
    void ReadRow(std::uint8_t* buffer, std::size_t size);
    bool FillStaging();
    int SetupColorDepth(int colorType, int bitDepth);
    void LoadBackgroundColor(const TIHDRChunk& header);
    void LoadTransparency(const TIHDRChunk& header);
    std::uint32_t TransparencyKeyColor(const TIHDRChunk& header) const;
    void SkipChunkRest();
    static TIHDRChunk ParseHeader(const std::vector<std::uint8_t>& data);

    TColorManager& colorManager_;
    TPNGSource* stream_ = nullptr;
    TPNGTarget* target_ = nullptr;
    std::int64_t startPosition_ = 0;
    std::unique_ptr<TLZ77Decoder> decoder_;
    win::RECT progressRect_{};
    TImageProperties properties_;
    std::vector<std::uint8_t> rawBuffer_;
    std::size_t currentSource_ = 0;
    std::size_t idatSize_ = 0;
    // Inflated image data not yet taken by rows, and what the rows still need beyond it.
    std::vector<std::uint8_t> staged_;
    std::size_t stagedPos_ = 0;
    std::size_t stagedEnd_ = 0;
    std::uint64_t remainingOut_ = 0;
    bool streamEnded_ = false;
    bool extraDataPending_ = false;
    bool dataExhausted_ = false;  // the image data ended before the rows did
    TPNGChunkHeader header_;
    std::uint32_t crc_ = 0;
    int sourceBPP_ = 0;
    bool formatReady_ = false;
    bool paletteReady_ = false;
    TPaletteData palette_;
    std::vector<std::uint8_t> transparency_;
    std::uint32_t transparentColor_ = clNonePNG;
    std::uint32_t backgroundColor_ = 0xFFFFFF;
    // Raw samples of a tRNS colour key (grey, or red, green, blue) at the image's own bit depth.
    bool hasKey_ = false;
    std::uint32_t keySamples_[3] = {0, 0, 0};
};

}  // namespace skin
