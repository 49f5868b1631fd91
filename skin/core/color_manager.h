// Pixel conversion: turns rows of raw image samples (grey, indexed, RGB(A), BGR(A), CMYK, CIE L*a*b*,
// YCbCr, PhotoYCC at 1 to 16 bits per sample) into bitmap scan lines, and builds the palettes of grey
// and indexed bitmaps. The PNG reader owns one manager per image object.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/rtl/sysutils.h"

namespace skin {

/// The colour schemes of raw samples: unknown, indexed, grey (with alpha), RGB(A), BGR(A), CMY(K), CIE
/// L*a*b*, YCbCr and PhotoYCC.
enum TColorScheme : std::uint8_t {
    csUnknown,
    csIndexed,
    csG,
    csGA,
    csRGB,
    csRGBA,
    csBGR,
    csBGRA,
    csCMY,
    csCMYK,
    csCIELab,
    csYCbCr,
    csPhotoYCC
};

/// Conversion options, one bit each (a set in one byte).
using TConvertOptions = std::uint8_t;
/// The samples carry alpha.
inline constexpr TConvertOptions coAlpha = 0x01;
/// Apply the gamma table.
inline constexpr TConvertOptions coApplyGamma = 0x02;
/// 16-bit samples are in the other byte order.
inline constexpr TConvertOptions coNeedByteSwap = 0x04;
/// L*a*b* samples use the byte range.
inline constexpr TConvertOptions coLabByteRange = 0x08;
/// L*a*b* chroma samples are offset by 128.
inline constexpr TConvertOptions coLabChromaOffset = 0x10;

/// How the samples of a raw palette lie: 8 or 16 bits, interleaved or in planes, three or four samples per
/// entry.
enum TRawPaletteFormat : std::uint8_t {
    pfInterlaced8Triple,
    pfInterlaced8Quad,
    pfPlane8Triple,
    pfPlane8Quad,
    pfInterlaced16Triple,
    pfInterlaced16Quad,
    pfPlane16Triple,
    pfPlane16Quad
};

/// The bitmap layout a side of the conversion corresponds to.
enum class TRowPixelFormat : std::uint8_t { pf1bit, pf4bit, pf8bit, pf15bit, pf24bit, pf32bit, pfCustom };

/// One palette entry (red, green, blue, flags) as a logical palette holds it.
struct TPaletteEntry {
    std::uint8_t Red = 0;    ///< Red.
    std::uint8_t Green = 0;  ///< Green.
    std::uint8_t Blue = 0;   ///< Blue.
    std::uint8_t Flags = 0;  ///< The entry's flags.
    /// True when all four bytes are equal.
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};
/// A palette, in index order.
using TPaletteData = std::vector<TPaletteEntry>;

/// Raised for every conversion failure; carries the conversion's own text.
class EColorConversionError : public fw::Exception {
    FW_CLASS(EColorConversionError, fw::Exception)
public:
    /// The exception's constructors.
    using Exception::Exception;
};

/// (a * b) div c on 16-bit values with a 32-bit product; 0 when c is 0.
constexpr std::uint16_t MulDiv16(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return c == 0 ? 0 : static_cast<std::uint16_t>((a * b) / c);
}
/// v limited to 0..255.
constexpr std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

/// Source rows: one pointer for interleaved samples, one per plane otherwise.
using TSourceRows = std::initializer_list<const std::uint8_t*>;

/// Pixel conversion: turns rows of raw image samples into bitmap scan lines and builds the palettes of grey
/// and indexed bitmaps. The PNG reader owns one per image object.
class TColorManager {
public:
    /// RGB 8-bit samples to BGR 8-bit samples, gamma 1 over a display gamma of 2.2.
    TColorManager();

    /// The bits per source sample (1..16); EColorConversionError for another value.
    void SetSourceBitsPerSample(std::uint8_t value);
    /// The bits per target sample (1..16); EColorConversionError for another value.
    void SetTargetBitsPerSample(std::uint8_t value);
    /// The samples per source pixel; EColorConversionError for an impossible value.
    void SetSourceSamplesPerPixel(std::uint8_t value);
    /// The samples per target pixel; EColorConversionError for an impossible value.
    void SetTargetSamplesPerPixel(std::uint8_t value);
    /// The colour scheme of the source.
    void SetSourceColorScheme(TColorScheme value);
    /// The colour scheme of the target.
    void SetTargetColorScheme(TColorScheme value);
    /// The bits per source sample.
    std::uint8_t SourceBitsPerSample() const { return sourceBPS_; }
    /// The bits per target sample.
    std::uint8_t TargetBitsPerSample() const { return targetBPS_; }
    /// The samples per source pixel.
    std::uint8_t SourceSamplesPerPixel() const { return sourceSPP_; }
    /// The samples per target pixel.
    std::uint8_t TargetSamplesPerPixel() const { return targetSPP_; }
    /// The colour scheme of the source.
    TColorScheme SourceColorScheme() const { return sourceScheme_; }
    /// The colour scheme of the target.
    TColorScheme TargetColorScheme() const { return targetScheme_; }

    /// Options are plain fields; the converters read them on every row.
    /// The source's options.
    TConvertOptions SourceOptions = 0;
    /// The target's options.
    TConvertOptions TargetOptions = 0;

    /// Builds the gamma table for the file's gamma and the display's (a value of 0 or less: 1 and 2.2).
    void SetGamma(float fileGamma, float displayGamma);
    /// The file's gamma.
    float MainGamma() const { return mainGamma_; }
    /// The display's gamma.
    float DisplayGamma() const { return displayGamma_; }
    /// The gamma table: a sample in, its corrected value out.
    const std::array<std::uint8_t, 256>& GammaTable() const { return gammaTable_; }

    /// The weights of red, green and blue in the YCbCr conversion.
    void SetYCbCrCoefficients(float red, float green, float blue);

    /// Converts Count target pixels; pixels whose bit in the rotating Mask is 0 are left alone.
    void ConvertRow(TSourceRows source, std::uint8_t* target, std::uint32_t count, std::uint8_t mask);
    /// The same with the source rows as an array of planes pointers.
    void ConvertRow(const std::uint8_t* const* source, std::size_t planes, std::uint8_t* target,
                    std::uint32_t count, std::uint8_t mask);

    /// Index 0: the source side, otherwise the target side.
    TRowPixelFormat GetPixelFormat(int index) const;

    /// A palette of greys for the target's bits per pixel (at most 256), black first (white first when
    /// inverted), through the gamma table when the target asks for it.
    TPaletteData CreateGrayscalePalette(bool inverted) const;
    /// A palette of count entries read from raw palette data of the given format (blueFirst: blue is the
    /// first sample).
    TPaletteData CreateColorPalette(TSourceRows data, TRawPaletteFormat format, std::uint32_t count,
                                    bool blueFirst) const;

    /// Raises EColorConversionError with text.
    [[noreturn]] static void Error(const std::string& text);
    /// Sets a sample setting to value (1..highest, EColorConversionError with error otherwise).
    void SetSampleSetting(std::uint8_t& field, std::uint8_t value, std::uint8_t highest,
                          const std::string& error);

    /// Sample converters of the row converters: a raw sample in, an 8-bit or 16-bit value out.
    /// Returns the value.
    static std::uint8_t ComponentNoConvert8(std::uint8_t value) { return value; }
    /// Returns the value.
    static std::uint16_t ComponentNoConvert16(std::uint16_t value) { return value; }
    /// The value through the gamma table.
    std::uint8_t ComponentGammaConvert(std::uint8_t value) const { return gammaTable_[value]; }
    /// A 16-bit value scaled to 8 bits.
    static std::uint8_t ComponentScaleConvert(std::uint16_t value) {
        return static_cast<std::uint8_t>(MulDiv16(value, 255, 65535));
    }
    /// A 16-bit value scaled to 8 bits, through the gamma table.
    std::uint8_t ComponentScaleGammaConvert(std::uint16_t value) const {
        return gammaTable_[ComponentScaleConvert(value)];
    }
    /// A byte-swapped 16-bit value scaled to 8 bits, through the gamma table.
    std::uint8_t ComponentSwapScaleGammaConvert(std::uint16_t value) const {
        return gammaTable_[ComponentSwapScaleConvert(value)];
    }
    /// A byte-swapped 16-bit value scaled to 8 bits.
    static std::uint8_t ComponentSwapScaleConvert(std::uint16_t value) {
        return ComponentScaleConvert(ComponentSwapConvert(value));
    }
    /// A 16-bit value byte-swapped.
    static std::uint16_t ComponentSwapConvert(std::uint16_t value) {
        return static_cast<std::uint16_t>((value >> 8) | (value << 8));
    }

private:
    using Converter = void (TColorManager::*)(const std::uint8_t* const*, std::size_t, std::uint8_t*,
                                              std::uint32_t, std::uint8_t);

    void PrepareConversion();
    void CreateYCbCrLookup();

    void RowConvertIndexed8(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                            std::uint8_t);
    void RowConvertIndexedBoth16(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                                 std::uint8_t);
    void RowConvertIndexedSource16(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                                   std::uint8_t);
    void RowConvertIndexedTarget16(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                                   std::uint8_t);
    void RowConvertGray(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t, std::uint8_t);
    void RowConvertRGB2BGR(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                           std::uint8_t);
    void RowConvertRGB2RGB(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                           std::uint8_t);
    void RowConvertBGR2RGB(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                           std::uint8_t);
    void RowConvertBGR2BGR(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                           std::uint8_t);
    void RowConvertCMYK2BGR(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                            std::uint8_t);
    void RowConvertCMYK2RGB(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                            std::uint8_t);
    void RowConvertCIELAB2BGR(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                              std::uint8_t);
    void RowConvertCIELAB2RGB(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                              std::uint8_t);
    void RowConvertYCbCr2BGR(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                             std::uint8_t);
    void RowConvertYCbCr2RGB(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                             std::uint8_t);
    void RowConvertPhotoYCC2BGR(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                                std::uint8_t);
    void RowConvertPhotoYCC2RGB(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                                std::uint8_t);

    // Shared bodies of the converter families.
    void ConvertRGBFamily(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t, std::uint8_t,
                          bool sourceBGR, bool targetBGR);
    enum class ThreeChannel { CMYK, Lab, YCC };
    void ConvertThreeChannel(const std::uint8_t* const*, std::size_t, std::uint8_t*, std::uint32_t,
                             std::uint8_t, ThreeChannel kind, bool targetBGR);

    bool changed_ = true;
    std::uint8_t sourceBPS_ = 8;
    std::uint8_t targetBPS_ = 8;
    std::uint8_t sourceSPP_ = 3;
    std::uint8_t targetSPP_ = 3;
    float mainGamma_ = 1.0f;
    float displayGamma_ = 2.2f;
    std::array<std::uint8_t, 256> gammaTable_{};
    float yCbCrCoefficients_[3] = {0.299f, 0.587f, 0.114f};
    [[maybe_unused]] std::uint8_t hSubsampling_ = 1;  // kept with the settings; no converter reads them
    [[maybe_unused]] std::uint8_t vSubsampling_ = 1;
    std::vector<std::int32_t> crToRed_, cbToBlue_, crToGreen_, cbToGreen_;
    TColorScheme sourceScheme_ = csRGB;
    TColorScheme targetScheme_ = csBGR;
    Converter converter_ = nullptr;
};

}  // namespace skin
