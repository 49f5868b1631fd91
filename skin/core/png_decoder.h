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

/// zlib initialisation or shutdown failed.
class EGraphicCompression : public fw::Exception {
    FW_CLASS(EGraphicCompression, fw::Exception)
public:
    /// The exception's constructors.
    using Exception::Exception;
};

/// The eight-byte signature every PNG file starts with.
inline constexpr std::array<std::uint8_t, 8> PNGMagic = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
/// The "no colour" value of transparent and background colours.
inline constexpr std::uint32_t clNonePNG = 0x1FFFFFFF;

/// Largest image the reader accepts (pixels); larger ones are refused as invalid before anything is
/// allocated.
inline constexpr std::uint64_t PNGMaxPixels = 0x2000000;
/// Largest width or height the reader accepts, in pixels.
inline constexpr std::uint32_t PNGMaxDimension = 0x100000;

/// The compression of the image data: unknown, none, or zlib's deflate (the only one PNG knows).
enum TCompressionType : std::uint8_t { ctUnknown, ctNone, ctLZ77 };

/// Options of an image, one bit each.
using TImageOptions = std::uint8_t;
/// 16-bit samples are stored big-endian (every PNG).
inline constexpr TImageOptions ioBigEndian = 0x01;
/// The image names a gamma (gAMA chunk).
inline constexpr TImageOptions ioUseGamma = 0x02;

/// The header of a chunk: its data length and its type.
struct TPNGChunkHeader {
    std::uint32_t Length = 0;         ///< The length of the chunk's data, in bytes.
    std::array<char, 4> ChunkType{};  ///< The four letters of the chunk's type.
};

/// What the pre-scan of a PNG image found: its size, samples, compression, gamma and interlacing.
struct TImageProperties {
    TImageOptions Options = 0;                 ///< The image's options.
    std::uint32_t Width = 0;                   ///< The width, in pixels.
    std::uint32_t Height = 0;                  ///< The height, in pixels.
    TColorScheme ColorScheme = csUnknown;      ///< The colour scheme of the samples.
    std::uint8_t BitsPerSample = 0;            ///< The bits per sample (1, 2, 4, 8 or 16).
    std::uint8_t SamplesPerPixel = 0;          ///< The samples per pixel.
    std::uint8_t BitsPerPixel = 0;             ///< The bits per pixel.
    TCompressionType Compression = ctUnknown;  ///< The compression of the image data.
    float FileGamma = 1.0f;                    ///< The file's gamma (1 when it names none).
    bool Interlaced = false;                   ///< True for an Adam7-interlaced image.
    bool HasAlpha = false;                     ///< True when the image carries an alpha sample.
    std::uint8_t FilterMode = 0;               ///< The filter method (0).
};

/// The 13-byte IHDR record.
struct TIHDRChunk {
    std::uint32_t Width = 0;       ///< The width, in pixels.
    std::uint32_t Height = 0;      ///< The height, in pixels.
    std::uint8_t BitDepth = 0;     ///< The bits per sample.
    std::uint8_t ColorType = 0;    ///< The PNG colour type (0, 2, 3, 4 or 6).
    std::uint8_t Compression = 0;  ///< The compression method (0).
    std::uint8_t Filter = 0;       ///< The filter method (0).
    std::uint8_t Interlaced = 0;   ///< The interlace method (0 none, 1 Adam7).
};

/// Bytes of a PNG stream. ReadBuffer reads exactly `count` bytes or raises the framework's stream
/// read error.
class TPNGSource {
public:
    /// Frees the source.
    virtual ~TPNGSource() = default;
    /// Reads exactly count bytes into buffer (the framework's read error otherwise).
    virtual void ReadBuffer(void* buffer, std::size_t count) = 0;
    /// The position, in bytes.
    virtual std::int64_t Position() const = 0;
    /// Moves to position.
    virtual void SetPosition(std::int64_t position) = 0;
    /// The size, in bytes.
    virtual std::int64_t Size() const = 0;
};

/// A source over a block of memory owned by the caller.
class TPNGMemorySource final : public TPNGSource {
public:
    /// Reads size bytes from data, which stays the caller's and must outlive the source.
    TPNGMemorySource(const void* data, std::size_t size)
        : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    /// Reads exactly count bytes into buffer (the framework's read error otherwise).
    void ReadBuffer(void* buffer, std::size_t count) override;
    /// The position, in bytes.
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    /// Moves to position.
    void SetPosition(std::int64_t position) override;
    /// The size, in bytes.
    std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

/// Bitmap layouts the reader produces.
enum class TPNGPixelFormat : std::uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

/// Where a load stands when the target hears of its progress.
enum class TPNGProgressStage : std::uint8_t { psStarting, psRunning, psEnding };

/// The image the reader writes into. Scan lines hold the pixel format's packed samples (1, 4 or 8
/// bits per index, 24-bit B, G, R or 32-bit B, G, R, A pixels).
class TPNGTarget {
public:
    /// Frees the target.
    virtual ~TPNGTarget() = default;
    /// Frees the image before a new one is read.
    virtual void ReleaseImage() = 0;
    /// Sets the image's pixel format.
    virtual void SetPixelFormat(TPNGPixelFormat format) = 0;
    /// Sets the palette of an indexed or grey image.
    virtual void SetPalette(const TPaletteData& palette) = 0;
    /// Sets the image's size, in pixels.
    virtual void SetSize(int width, int height) = 0;
    /// Fills the whole image with a colour value (red in the low byte).
    virtual void FillBackground(std::uint32_t color) = 0;
    /// Names the colour (red in the low byte) that is transparent in the image.
    virtual void SetTransparentColor(std::uint32_t color) = 0;
    /// The address of the scan line row.
    virtual std::uint8_t* ScanLine(int row) = 0;
    /// Told as the load progresses; nothing by default.
    virtual void Progress(TPNGProgressStage, int /*percent*/, bool /*redraw*/, const win::RECT& /*r*/,
                          const std::string& /*message*/) {}
};

/// A target in plain memory: top-down rows padded to 4 bytes, as a device-independent bitmap has them.
/// The pixels are allocated by the background fill that follows SetSize.
class TPNGMemoryImage final : public TPNGTarget {
public:
    /// Frees the pixels.
    void ReleaseImage() override;
    /// Sets Format.
    void SetPixelFormat(TPNGPixelFormat format) override { Format = format; }
    /// Sets Palette.
    void SetPalette(const TPaletteData& palette) override { Palette = palette; }
    /// Sets the size and the stride of the rows.
    void SetSize(int width, int height) override;
    /// Allocates the pixels and fills them with the colour.
    void FillBackground(std::uint32_t color) override;
    /// Sets TransparentColor.
    void SetTransparentColor(std::uint32_t color) override { TransparentColor = color; }
    /// The address of row in Pixels.
    std::uint8_t* ScanLine(int row) override {
        return Pixels.data() + static_cast<std::size_t>(row) * Stride;
    }

    /// The colour of pixel (x, y) as 0xAARRGGBB (alpha 255 for formats without alpha).
    std::uint32_t PixelColor(int x, int y) const;
    /// The raw sample (palette index or grey level) of pixel (x, y) in 1, 4 and 8-bit formats.
    unsigned PixelIndex(int x, int y) const;

    TPNGPixelFormat Format = TPNGPixelFormat::pfDevice;  ///< The pixel format.
    TPaletteData Palette;                                ///< The palette of an indexed or grey image.
    int Width = 0;                                       ///< The width, in pixels.
    int Height = 0;                                      ///< The height, in pixels.
    std::size_t Stride = 0;                              ///< The bytes per row (padded to 4).
    std::uint32_t TransparentColor = clNonePNG;          ///< The transparent colour, clNonePNG for none.
    std::vector<std::uint8_t> Pixels;                    ///< The pixels, top row first.
};

/// The zlib decoder of the image data.
/// The reader owns it.
class TLZ77Decoder {
public:
    /// A decoder with zlib's flushMode; autoReset resets zlib's state before every Decode.
    TLZ77Decoder(int flushMode, bool autoReset);
    /// Ends zlib's state.
    ~TLZ77Decoder();
    /// Not copyable.
    TLZ77Decoder(const TLZ77Decoder&) = delete;
    /// Not copyable.
    TLZ77Decoder& operator=(const TLZ77Decoder&) = delete;

    /// Starts inflating (EGraphicCompression when zlib fails).
    void DecodeInit();
    /// Inflates from `input` into `output`; both pointers advance over what was consumed and produced.
    void Decode(const std::uint8_t*& input, std::uint8_t*& output, int inputSize, int outputSize);
    /// Ends inflating.
    void DecodeEnd();
    /// The input bytes zlib has not taken yet.
    int GetAvailableInput() const { return static_cast<int>(stream_.avail_in); }
    /// The room left in the output, in bytes.
    int GetAvailableOutput() const { return static_cast<int>(stream_.avail_out); }
    /// Nothing: the decoder only inflates.
    void Encode() {}
    /// zlib's code of the last call.
    int ZLibResult() const { return zLibResult_; }

private:
    z_stream stream_{};
    int flushMode_;
    bool autoReset_;
    int zLibResult_ = 0;
    bool initialised_ = false;
};

/// The value with its byte order reversed.
std::uint32_t SwapLong(std::uint32_t value);
/// Reverses the byte order of count values in place.
void SwapLong(std::uint32_t* values, std::size_t count);

/// The PNG reader. One object keeps the state of one load at a time; it can be reused.
class TPNGReader {
public:
    /// A reader converting samples through colorManager (which must outlive it).
    explicit TPNGReader(TColorManager& colorManager) : colorManager_(colorManager) {}

    /// True when more than 8 bytes remain and the next 8 are the PNG signature; the position is kept.
    static bool CanLoad(TPNGSource& source);

    /// Reads one PNG from the source's position into the target (every failure raises).
    void LoadFromStream(TPNGSource& source, TPNGTarget& target);

    /// The pre-scan of the header and gamma; false for anything that is not a PNG image.
    bool ReadImageProperties(TPNGSource& source, unsigned imageIndex);

    /// What the last read found.
    const TImageProperties& ImageProperties() const { return properties_; }
    /// The transparency table of indexed images (256 entries once a tRNS chunk was read).
    const std::vector<std::uint8_t>& TransparencyTable() const { return transparency_; }
    /// The transparent colour a tRNS chunk named (red in the low byte), clNonePNG for none.
    std::uint32_t TransparentColor() const { return transparentColor_; }
    /// The background colour a bKGD chunk named (red in the low byte), white by default.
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
