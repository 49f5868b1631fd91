/*
 * Converts rows of image samples between colour schemes, sample depths and channel orders, and
 * builds matching palettes. The setters store the format and mark it changed; the next ConvertRow
 * then runs PrepareConversion, which picks one row converter, and later rows go straight to that
 * converter until a setting changes again. Channel-based formats share two general loops, reached
 * through thin wrappers that fix the channel order. The source and target options, the gamma table
 * and the YCbCr tables are shared state that the loops read for each row. SetGamma fills its table
 * for the depths in force at the call, so the depths should be set before it.
 */
#include "skin/core/color_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skin {

namespace {

constexpr const char* kInvalidDepth = "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
constexpr const char* kInvalidSamples =
    "Sample count per pixel does not correspond to the given color scheme.";
constexpr const char* kNoMethod = "Color conversion failed. Could not find a proper method.";
constexpr const char* kIndexedMix =
    "Conversion between indexed and non-indexed pixel formats is not supported.";

// Copying through memcpy allows a word at an odd address, which a cast pointer would not. The word
// is in the machine's own byte order; callers swap it where the options ask for that.
inline std::uint16_t LoadWord(const std::uint8_t* p) {
    std::uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}
inline void StoreWord(std::uint8_t* p, std::uint16_t w) {
    std::memcpy(p, &w, 2);
}
inline std::uint16_t Swap16(std::uint16_t w) {
    return static_cast<std::uint16_t>((w >> 8) | (w << 8));
}
// Steps the column mask: the loops test bit 0x80 for the current column and then rotate, so the
// pattern starts over after eight columns. Mask 0xAA (10101010) selects columns 0, 2, 4 and 6 of
// each group of eight.
inline std::uint8_t RotateRight(std::uint8_t b) {
    return static_cast<std::uint8_t>((b >> 1) | (b << 7));
}
// Highest value of a sample, used as the scale end in depth changes: 1 bit gives 1, 4 bits give
// 15, 8 bits give 255. From 16 bits up it stays at 65535.
inline std::uint32_t MaxValue(unsigned bits) {
    return bits >= 16 ? 0xFFFFu : ((1u << bits) - 1u);
}

// Reads sample `index` of a row of packed samples: MSB-first bit fields for 1 to 8 bits (8 div bits
// samples per byte), 16-bit words above 8 bits.
inline std::uint32_t ReadSample(const std::uint8_t* row, std::uint32_t index, unsigned bits, bool swap) {
    if (bits > 8) {
        std::uint16_t w = LoadWord(row + 2 * static_cast<std::size_t>(index));
        // The swap must come before the masking, because the mask keeps the low bits of the word
        // in its final byte order; 12 bits keep 0x0FFF.
        if (swap) w = Swap16(w);
        return w & MaxValue(bits);
    }
    if (bits == 8) return row[index];
    const unsigned perByte = 8 / bits;
    // With 2 bits and index 5 there are 4 samples a byte, so the sample lies in byte 1 and the
    // shift is 8 - 2 * (1 + 1) = 4, which picks bits 5 and 4.
    const unsigned shift = 8 - bits * (index % perByte + 1);
    return (row[index / perByte] >> shift) & MaxValue(bits);
}

inline void WriteSample(std::uint8_t* row, std::uint32_t index, unsigned bits, std::uint32_t value,
                        bool swap) {
    if (bits > 8) {
        auto w = static_cast<std::uint16_t>(value);
        StoreWord(row + 2 * static_cast<std::size_t>(index), swap ? Swap16(w) : w);
        return;
    }
    if (bits == 8) {
        row[index] = static_cast<std::uint8_t>(value);
        return;
    }
    const unsigned perByte = 8 / bits;
    const unsigned shift = 8 - bits * (index % perByte + 1);
    const unsigned fieldMask = MaxValue(bits) << shift;
    std::uint8_t& b = row[index / perByte];
    // Replaces one field and keeps its neighbours in the byte, so pixels the column mask leaves
    // out survive. Writing 9 as 4-bit sample 1 into 0xA0 uses shift 0 and field mask 0x0F and
    // gives 0xA9.
    b = static_cast<std::uint8_t>((b & ~fieldMask) | ((value << shift) & fieldMask));
}

}  // namespace

// Fills the gamma table at once, because the converters and palette builders read it without
// checking that SetGamma was ever called.
TColorManager::TColorManager() {
    SetGamma(1.0f, 2.2f);
}

// Leaves by exception and never returns. Callers depend on this: they carry on after the call
// without a return of their own, and ConvertRow would otherwise call a null converter.
void TColorManager::Error(const std::string& text) {
    throw EColorConversionError(text);
}

// One of the four sample settings: checked against its range, marked changed only when it changes.
void TColorManager::SetSampleSetting(std::uint8_t& field, std::uint8_t value, std::uint8_t highest,
                                     const std::string& error) {
    // The check comes before the store, so a refused value leaves both the old setting and the
    // changed mark as they were.
    if (value < 1 || value > highest) Error(error);
    // Setting the same value again costs nothing: the prepared converter stays in use.
    if (value != field) {
        field = value;
        changed_ = true;
    }
}

void TColorManager::SetSourceBitsPerSample(std::uint8_t value) {
    SetSampleSetting(sourceBPS_, value, 16, kInvalidDepth);
}
void TColorManager::SetTargetBitsPerSample(std::uint8_t value) {
    SetSampleSetting(targetBPS_, value, 16, kInvalidDepth);
}
void TColorManager::SetSourceSamplesPerPixel(std::uint8_t value) {
    SetSampleSetting(sourceSPP_, value, 4, kInvalidSamples);
}
void TColorManager::SetTargetSamplesPerPixel(std::uint8_t value) {
    SetSampleSetting(targetSPP_, value, 4, kInvalidSamples);
}

// Any scheme is accepted here. Whether the pair of schemes can be converted is decided in
// PrepareConversion, so both can be set one after the other without a clash halfway.
void TColorManager::SetSourceColorScheme(TColorScheme value) {
    if (value != sourceScheme_) {
        sourceScheme_ = value;
        changed_ = true;
    }
}

void TColorManager::SetTargetColorScheme(TColorScheme value) {
    if (value != targetScheme_) {
        targetScheme_ = value;
        changed_ = true;
    }
}

// The coefficients take effect through the lookup tables, which PrepareConversion rebuilds before
// the next row when the source is YCbCr or PhotoYCC. Marking the change is what triggers that.
void TColorManager::SetYCbCrCoefficients(float red, float green, float blue) {
    if (red != yCbCrCoefficients_[0] || green != yCbCrCoefficients_[1] || blue != yCbCrCoefficients_[2]) {
        yCbCrCoefficients_[0] = red;
        yCbCrCoefficients_[1] = green;
        yCbCrCoefficients_[2] = blue;
        changed_ = true;
    }
}

void TColorManager::SetGamma(float fileGamma, float displayGamma) {
    // Zero or negative gammas fall back to 1.0 and 2.2, which also keeps the division below from
    // meeting a zero product.
    mainGamma_ = fileGamma > 0 ? fileGamma : 1.0f;
    displayGamma_ = displayGamma > 0 ? displayGamma : 2.2f;
    // The table is indexed by bytes at most, so depths of 8 bits and more share the range 0 to
    // 255. A 4-bit source fills entries 0 to 15 and leaves the others as they were.
    const unsigned sourceHigh = sourceBPS_ >= 8 ? 255u : MaxValue(sourceBPS_);
    const unsigned targetHigh = targetBPS_ >= 8 ? 255u : MaxValue(targetBPS_);
    auto fill = [&](std::array<std::uint8_t, 256>& table) {
        const double g = 1.0 / (static_cast<double>(mainGamma_) * static_cast<double>(displayGamma_));
        for (unsigned i = 0; i <= sourceHigh; ++i) {
            // With gammas 1.0 and 2.2 the exponent is 1 / 2.2, about 0.4545; for 8-bit depths
            // sample 128 becomes (128 / 255) ^ 0.4545 * 255, rounded to 186. The ends 0 and the
            // highest sample keep their places at 0 and the highest target value.
            const double v = std::nearbyint(std::pow(static_cast<double>(i) / sourceHigh, g) * targetHigh);
            table[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    };
    // Every manager starts with the same table: compute it once.
    if (mainGamma_ == 1.0f && displayGamma_ == 2.2f && sourceHigh == 255 && targetHigh == 255) {
        // The static is filled through the first manager that gets here. That is sound for later
        // ones because the condition above fixes all four values the fill depends on.
        static const std::array<std::uint8_t, 256> standard = [&] {
            std::array<std::uint8_t, 256> table{};
            fill(table);
            return table;
        }();
        gammaTable_ = standard;
        return;
    }
    fill(gammaTable_);
}

// Index 0 asks for the source format, any other index for the target.
TRowPixelFormat TColorManager::GetPixelFormat(int index) const {
    const unsigned samples = index == 0 ? sourceSPP_ : targetSPP_;
    const unsigned bits = index == 0 ? sourceBPS_ : targetBPS_;
    switch (samples) {
        case 1:
            if (bits == 1) return TRowPixelFormat::pf1bit;
            // Depths are rounded up to the next available format, so 2 bits a sample report
            // pf4bit; 5 to 7 bits have no match and report pfCustom.
            if (bits >= 2 && bits <= 4) return TRowPixelFormat::pf4bit;
            if (bits >= 8 && bits <= 16) return TRowPixelFormat::pf8bit;
            return TRowPixelFormat::pfCustom;
        case 3:
            // Three samples of up to 5 bits fit the 15-bit format; all deeper ones, 16 bits
            // included, report pf24bit.
            return bits >= 1 && bits <= 5 ? TRowPixelFormat::pf15bit : TRowPixelFormat::pf24bit;
        case 4:
            return bits >= 8 ? TRowPixelFormat::pf32bit : TRowPixelFormat::pfCustom;
        default:
            return TRowPixelFormat::pfCustom;
    }
}

void TColorManager::PrepareConversion() {
    // Dropping the old converter first means a failed preparation cannot leave one for the
    // previous format. If the check below throws, changed_ stays true and the next row prepares
    // again.
    converter_ = nullptr;
    // Grey with alpha counts as indexed on the source side alone, so it can be turned into plain
    // grey but cannot be a target for indexed or grey sources.
    const bool sourceIndexed = sourceScheme_ == csIndexed || sourceScheme_ == csG || sourceScheme_ == csGA;
    const bool targetIndexed = targetScheme_ == csIndexed || targetScheme_ == csG;
    if (sourceIndexed != targetIndexed) Error(kIndexedMix);
    auto hasAlpha = [](TColorScheme s) { return s == csGA || s == csRGBA || s == csBGRA; };
    // The alpha bits follow the schemes and override what a caller put there, while the other
    // option bits are kept. The row loops take their pixel step from these bits, so a wrong one
    // would shift every pixel after the first.
    SourceOptions = hasAlpha(sourceScheme_) ? (SourceOptions | coAlpha) : (SourceOptions & ~coAlpha);
    TargetOptions = hasAlpha(targetScheme_) ? (TargetOptions | coAlpha) : (TargetOptions & ~coAlpha);
    auto rgbTarget = [this] { return targetScheme_ == csRGB || targetScheme_ == csRGBA; };
    auto bgrTarget = [this] { return targetScheme_ == csBGR || targetScheme_ == csBGRA; };
    switch (sourceScheme_) {
        case csIndexed:
            // The 16-bit cases have loops of their own; the remaining depths share the bit-field
            // loop.
            if (sourceBPS_ == 16 && targetBPS_ == 16)
                converter_ = &TColorManager::RowConvertIndexedBoth16;
            else if (sourceBPS_ == 16)
                converter_ = &TColorManager::RowConvertIndexedSource16;
            else if (targetBPS_ == 16)
                converter_ = &TColorManager::RowConvertIndexedTarget16;
            else
                converter_ = &TColorManager::RowConvertIndexed8;
            break;
        case csG:
            if (sourceBPS_ == 16 || targetBPS_ == 16) {
                // When one side has 16 bits, the other needs at least 8. Converting 16-bit grey to
                // 4 bits finds no converter, and ConvertRow reports that.
                if (sourceBPS_ >= 8 && targetBPS_ >= 8) converter_ = &TColorManager::RowConvertGray;
            } else {
                converter_ = &TColorManager::RowConvertIndexed8;
            }
            break;
        case csGA:
            // Only whole-byte depths are taken, as the grey loop steps over the alpha sample by
            // bytes.
            if ((sourceBPS_ == 8 || sourceBPS_ == 16) && (targetBPS_ == 8 || targetBPS_ == 16))
                converter_ = &TColorManager::RowConvertGray;
            break;
        case csRGB:
        case csRGBA:
            if (rgbTarget())
                converter_ = &TColorManager::RowConvertRGB2RGB;
            else if (bgrTarget())
                converter_ = &TColorManager::RowConvertRGB2BGR;
            break;
        case csBGR:
        case csBGRA:
            if (rgbTarget())
                converter_ = &TColorManager::RowConvertBGR2RGB;
            else if (bgrTarget())
                converter_ = &TColorManager::RowConvertBGR2BGR;
            break;
        case csCMYK:
            if (rgbTarget())
                converter_ = &TColorManager::RowConvertCMYK2RGB;
            else if (bgrTarget())
                converter_ = &TColorManager::RowConvertCMYK2BGR;
            break;
        case csCIELab:
            if (rgbTarget())
                converter_ = &TColorManager::RowConvertCIELAB2RGB;
            else if (bgrTarget())
                converter_ = &TColorManager::RowConvertCIELAB2BGR;
            break;
        case csYCbCr:
        case csPhotoYCC:
            // The tables depend on the coefficients and on which of the two schemes is set, so
            // they are built again on each preparation, before a converter that reads them can
            // run.
            CreateYCbCrLookup();
            if (sourceScheme_ == csYCbCr) {
                if (rgbTarget())
                    converter_ = &TColorManager::RowConvertYCbCr2RGB;
                else if (bgrTarget())
                    converter_ = &TColorManager::RowConvertYCbCr2BGR;
            } else {
                if (rgbTarget())
                    converter_ = &TColorManager::RowConvertPhotoYCC2RGB;
                else if (bgrTarget())
                    converter_ = &TColorManager::RowConvertPhotoYCC2BGR;
            }
            break;
        case csUnknown:
        case csCMY:
            break;
    }
    // Cleared even when no converter was found: ConvertRow then throws on each call, without
    // preparing again, until a setting changes.
    changed_ = false;
}

void TColorManager::CreateYCbCrLookup() {
    const double lr = yCbCrCoefficients_[0], lg = yCbCrCoefficients_[1], lb = yCbCrCoefficients_[2];
    // Factors for turning colour differences back into red, blue and green. Coefficients 0.299,
    // 0.587 and 0.114 give f1 = 1.402, f2 = 1.772, f3 = 0.714 and f4 = 0.344.
    const double f1 = 2 - 2 * lr;
    const double f2 = 2 - 2 * lb;
    // A green coefficient of zero would divide by zero; the green corrections are then dropped.
    const double f3 = lg != 0 ? lr * f1 / lg : 0;
    const double f4 = lg != 0 ? lb * f2 / lg : 0;
    // The sample value that stands for no colour difference; the table entry at this index is 0.
    // PhotoYCC has its own zero point for each of the two channels, YCbCr uses 128 for both.
    const int crOffset = sourceScheme_ == csPhotoYCC ? 137 : 128;
    const int cbOffset = sourceScheme_ == csPhotoYCC ? 156 : 128;
    crToRed_.assign(256, 0);
    cbToBlue_.assign(256, 0);
    crToGreen_.assign(256, 0);
    cbToGreen_.assign(256, 0);
    auto round = [](double v) { return static_cast<std::int32_t>(std::nearbyint(v)); };
    for (int i = 0; i < 256; ++i) {
        // With f1 = 1.402 and offset 128, a Cr sample of 200 gives 1.402 * 72 = 100.9, stored as
        // 101. With f3 = 0.714 the green table holds -51 for it; the minus sign is stored so that
        // the row loop merely adds.
        crToRed_[i] = round(f1 * (i - crOffset));
        cbToBlue_[i] = round(f2 * (i - cbOffset));
        crToGreen_[i] = -round(f3 * (i - crOffset));
        cbToGreen_[i] = -round(f4 * (i - cbOffset));
    }
}

// The length of the list becomes the number of planes: one pointer means interleaved samples, more
// than one means a plane for each channel.
void TColorManager::ConvertRow(TSourceRows source, std::uint8_t* target, std::uint32_t count,
                               std::uint8_t mask) {
    ConvertRow(source.begin(), source.size(), target, count, mask);
}

void TColorManager::ConvertRow(const std::uint8_t* const* source, std::size_t planes, std::uint8_t* target,
                               std::uint32_t count, std::uint8_t mask) {
    // Preparation waits until a row is needed, so several settings can change in any order and be
    // checked once, together.
    if (changed_) PrepareConversion();
    if (converter_ == nullptr) Error(kNoMethod);
    (this->*converter_)(source, planes, target, count, mask);
}

// --- indexed and grey -----------------------------------------------------------------------------

void TColorManager::RowConvertIndexed8(const std::uint8_t* const* source, std::size_t, std::uint8_t* target,
                                       std::uint32_t count, std::uint8_t mask) {
    const unsigned sb = sourceBPS_, tb = targetBPS_;
    // Equal depths and a full mask allow a plain copy. The byte count is rounded up: 3 pixels of 4
    // bits are 12 bits, so (12 + 7) / 8 = 2 bytes are copied, including the unused bits of the
    // last one.
    if (sb == tb && mask == 0xFF) {
        const std::size_t bytes =
            sb > 8 ? 2 * static_cast<std::size_t>(count) : (static_cast<std::size_t>(sb) * count + 7) / 8;
        std::memcpy(target, source[0], bytes);
        return;
    }
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const std::uint32_t sourceMax = MaxValue(sb), targetMax = MaxValue(tb);
    // The source holds just the selected pixels, packed together, while the target has room for
    // all columns. Hence s advances on selected columns and i on every one: with mask 0x88 source
    // samples 0 and 1 go to columns 0 and 4.
    std::uint32_t s = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mask & 0x80) {
            const std::uint32_t v = ReadSample(source[0], s++, sb, swap);
            // Scales the full source range onto the full target range, so a 4-bit 5 becomes 5 *
            // 255 / 15 = 85 in 8 bits. CreateColorPalette spreads its entries by the same ratio,
            // which keeps a scaled index on its colour.
            WriteSample(target, i, tb, MulDiv16(v, targetMax, sourceMax), false);
        }
        mask = RotateRight(mask);
    }
}

void TColorManager::RowConvertIndexedBoth16(const std::uint8_t* const* source, std::size_t,
                                            std::uint8_t* target, std::uint32_t count, std::uint8_t mask) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    // A needed byte swap rules out the plain copy, even with a full mask.
    if (mask == 0xFF && !swap) {
        std::memcpy(target, source[0], 2 * static_cast<std::size_t>(count));
        return;
    }
    std::uint32_t s = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mask & 0x80) {
            const std::uint16_t w = LoadWord(source[0] + 2 * static_cast<std::size_t>(s++));
            StoreWord(target + 2 * static_cast<std::size_t>(i), swap ? Swap16(w) : w);
        }
        mask = RotateRight(mask);
    }
}

void TColorManager::RowConvertIndexedSource16(const std::uint8_t* const* source, std::size_t,
                                              std::uint8_t* target, std::uint32_t count, std::uint8_t mask) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const std::uint32_t targetMax = MaxValue(targetBPS_);
    std::uint32_t s = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mask & 0x80) {
            // The source is read as full 16-bit words, swapped first where the options ask, and
            // then scaled from 65535 to the target's highest value.
            const std::uint32_t v = ReadSample(source[0], s++, 16, swap);
            WriteSample(target, i, targetBPS_, MulDiv16(v, targetMax, 65535), false);
        }
        mask = RotateRight(mask);
    }
}

void TColorManager::RowConvertIndexedTarget16(const std::uint8_t* const* source, std::size_t,
                                              std::uint8_t* target, std::uint32_t count, std::uint8_t mask) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const std::uint32_t sourceMax = MaxValue(sourceBPS_);
    std::uint32_t s = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mask & 0x80) {
            const std::uint32_t v = ReadSample(source[0], s++, sourceBPS_, false);
            // The byte-swap option acts on the word written here; the source sample is read
            // without it.
            WriteSample(target, i, 16, MulDiv16(v, 65535, sourceMax), swap);
        }
        mask = RotateRight(mask);
    }
}

void TColorManager::RowConvertGray(const std::uint8_t* const* source, std::size_t, std::uint8_t* target,
                                   std::uint32_t count, std::uint8_t mask) {
    // With alpha each source pixel has two samples. The grey one is converted and the alpha after
    // it is skipped by the step, never written.
    const unsigned step = (SourceOptions & coAlpha) ? 2 : 1;
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const bool source16 = sourceBPS_ > 8, target16 = targetBPS_ > 8;
    const std::uint8_t* s = source[0];
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mask & 0x80) {
            if (!source16 && !target16) {
                target[i] = *s;
            } else if (!source16) {
                // Widening multiplies by 65535 / 255 = 257, so 200 becomes 51400 and 255 reaches
                // 65535 exactly; the narrowing below takes 51400 back to 200.
                StoreWord(target + 2 * static_cast<std::size_t>(i), MulDiv16(*s, 65535, 255));
            } else {
                std::uint16_t w = LoadWord(s);
                if (swap) w = Swap16(w);
                if (target16)
                    StoreWord(target + 2 * static_cast<std::size_t>(i), w);
                else
                    target[i] = static_cast<std::uint8_t>(MulDiv16(w, 255, 65535));
            }
            // The step in bytes: 16-bit grey with alpha moves on by 2 * 2 = 4. It is taken for
            // selected columns alone, since the source holds no others.
            s += step * (source16 ? 2 : 1);
        }
        mask = RotateRight(mask);
    }
}

// --- RGB family -----------------------------------------------------------------------------------

void TColorManager::ConvertRGBFamily(const std::uint8_t* const* source, std::size_t planes,
                                     std::uint8_t* target, std::uint32_t count, std::uint8_t mask,
                                     bool sourceBGR, bool targetBGR) {
    const bool sourceAlpha = (SourceOptions & coAlpha) != 0;
    const bool targetAlpha = (TargetOptions & coAlpha) != 0;
    // Alpha is copied when both sides have it. A target alpha without a source alpha is stepped
    // over and keeps its old content, so the caller must fill it.
    const bool copyAlpha = sourceAlpha && targetAlpha;
    const bool gamma = (TargetOptions & coApplyGamma) != 0;
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const bool planar = planes > 1;
    const bool source16 = sourceBPS_ > 8, target16 = targetBPS_ > 8;
    const unsigned sampleBytes = source16 ? 2 : 1;
    // The source step counts samples and the target step counts bytes: a 16-bit RGBA target moves
    // on by 4 * 2 = 8.
    const unsigned sourceStep = planar ? 1 : (sourceAlpha ? 4 : 3);
    const unsigned targetSampleBytes = target16 ? 2 : 1;
    const unsigned targetStep = (targetAlpha ? 4 : 3) * targetSampleBytes;
    // Positions of red and blue inside a pixel. Green is at 1 in both orders, so swapping these
    // two offsets is the whole difference between RGB and BGR.
    const unsigned sr = sourceBGR ? 2 : 0, sb = sourceBGR ? 0 : 2;
    const unsigned tr = targetBGR ? 2 : 0, tb = targetBGR ? 0 : 2;
    const auto& table = gammaTable_;

    // The common case: 8-bit interleaved samples into 8-bit pixels.
    if (!planar && !source16 && !target16) {
        const std::uint8_t* s = source[0];
        auto put = [&](std::uint8_t* t) {
            if (gamma) {
                t[tr] = table[s[sr]];
                t[1] = table[s[1]];
                t[tb] = table[s[sb]];
            } else {
                t[tr] = s[sr];
                t[1] = s[1];
                t[tb] = s[sb];
            }
            // Alpha bypasses the gamma table, because it is a coverage and not a brightness.
            if (copyAlpha) t[3] = s[3];
            s += sourceStep;
        };
        if (mask == 0xFF) {
            // Gamma needs a lookup for each colour byte, so this shortcut is for plain copies of
            // pixels with alpha on both sides.
            if (!gamma && copyAlpha && sourceStep == 4 && targetStep == 4) {
                // Four bytes a pixel on both sides: whole words, red and blue exchanged where the
                // orders differ (a loop the compiler turns into vector code).
                if (sr == tr) {
                    std::memcpy(target, s, static_cast<std::size_t>(count) * 4);
                    return;
                }
                for (std::uint32_t i = 0; i < count; ++i) {
                    std::uint32_t v;
                    std::memcpy(&v, s + static_cast<std::size_t>(i) * 4, 4);
                    // Keeps bytes 1 and 3 of the word and exchanges bytes 0 and 2. On a
                    // little-endian machine the bytes 11 22 33 44 load as 0x44332211, become
                    // 0x44112233 and are stored as 33 22 11 44.
                    v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
                    std::memcpy(target + static_cast<std::size_t>(i) * 4, &v, 4);
                }
                return;
            }
            std::uint8_t* t = target;
            for (std::uint32_t i = 0; i < count; ++i, t += targetStep) put(t);
            return;
        }
        // Only the columns the mask selects, group of eight by group of eight.
        unsigned columns[8], selected = 0;
        // Lists the selected columns once instead of testing the mask for each pixel; mask 0x88
        // gives columns 0 and 4. An empty mask gives none, and nothing is written.
        for (unsigned k = 0; k < 8; ++k, mask = RotateRight(mask))
            if (mask & 0x80) columns[selected++] = k;
        // The columns rise, so the inner loop can stop at the first one past the row's end: with
        // 10 pixels and columns 0 and 4, the second group writes column 8 and stops before 12. The
        // source pointer moves on inside put, once for each pixel written.
        for (std::uint32_t group = 0; group < count; group += 8)
            for (unsigned j = 0; j < selected && group + columns[j] < count; ++j)
                put(target + static_cast<std::size_t>(group + columns[j]) * targetStep);
        return;
    }

    // Reads channel c (0..3 in source order) of source pixel `pixel`.
    auto sample = [&](std::uint32_t pixel, unsigned c) -> std::uint32_t {
        // A plane that is absent or null reads as 0 instead of failing.
        const std::uint8_t* p = planar ? (c < planes ? source[c] : nullptr) : source[0];
        if (p == nullptr) return 0;
        // Interleaved samples are found by pixel and channel, planar ones by pixel alone. For
        // 16-bit RGBA, channel 1 of pixel 2 starts at byte (2 * 4 + 1) * 2 = 18.
        const std::size_t offset =
            (planar ? pixel : static_cast<std::size_t>(pixel) * sourceStep + c) * sampleBytes;
        if (!source16) return p[offset];
        const std::uint16_t w = LoadWord(p + offset);
        return swap ? Swap16(w) : w;
    };
    auto colour8 = [&](std::uint32_t v) -> std::uint32_t {
        if (source16)
            return gamma ? ComponentScaleGammaConvert(static_cast<std::uint16_t>(v))
                         : ComponentScaleConvert(static_cast<std::uint16_t>(v));
        return gamma ? ComponentGammaConvert(static_cast<std::uint8_t>(v)) : v;
    };
    // An 8-bit colour for a 16-bit target goes through the gamma table first and is then
    // multiplied by 257, which takes 255 to 65535. A 16-bit sample for a 16-bit target passes
    // unchanged.
    auto colour = [&](std::uint32_t v) -> std::uint32_t {
        if (!target16) return colour8(v);
        if (!source16) return (gamma ? table[v] : v) * 257u;
        return v;
    };
    // Changes the depth as for the colours but leaves gamma out.
    auto alpha = [&](std::uint32_t v) -> std::uint32_t {
        if (!target16) return source16 ? ComponentScaleConvert(static_cast<std::uint16_t>(v)) : v;
        return source16 ? v : v * 257u;
    };
    auto put = [&](std::uint8_t* t, unsigned c, std::uint32_t v) {
        if (target16)
            StoreWord(t + 2 * c, static_cast<std::uint16_t>(v));
        else
            t[c] = static_cast<std::uint8_t>(v);
    };

    // Counts source pixels, which are packed as in the indexed loops, so it moves on for selected
    // columns only.
    std::uint32_t s = 0;
    std::uint8_t* t = target;
    for (std::uint32_t i = 0; i < count; ++i, t += targetStep) {
        if (mask & 0x80) {
            put(t, tr, colour(sample(s, sr)));
            put(t, 1, colour(sample(s, 1)));
            put(t, tb, colour(sample(s, sb)));
            if (copyAlpha) put(t, 3, alpha(sample(s, 3)));
            ++s;
        }
        mask = RotateRight(mask);
    }
}

// The two flags of these four wrappers give the channel order of the source and then of the
// target. Depth, alpha, gamma and planes are sorted out inside the shared loop.
void TColorManager::RowConvertRGB2BGR(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                      std::uint32_t c, std::uint8_t m) {
    ConvertRGBFamily(s, n, t, c, m, false, true);
}
void TColorManager::RowConvertRGB2RGB(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                      std::uint32_t c, std::uint8_t m) {
    ConvertRGBFamily(s, n, t, c, m, false, false);
}
void TColorManager::RowConvertBGR2RGB(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                      std::uint32_t c, std::uint8_t m) {
    ConvertRGBFamily(s, n, t, c, m, true, false);
}
void TColorManager::RowConvertBGR2BGR(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                      std::uint32_t c, std::uint8_t m) {
    ConvertRGBFamily(s, n, t, c, m, true, true);
}

// --- CMYK, CIE L*a*b*, YCbCr and PhotoYCC -------------------------------------------------------------

void TColorManager::ConvertThreeChannel(const std::uint8_t* const* source, std::size_t planes,
                                        std::uint8_t* target, std::uint32_t count, std::uint8_t mask,
                                        ThreeChannel kind, bool targetBGR) {
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const bool planar = planes > 1;
    const bool source16 = sourceBPS_ > 8, target16 = targetBPS_ > 8;
    const unsigned sampleBytes = source16 ? 2 : 1;
    // CMYK reads a fourth sample for black; the other kinds have three. An interleaved source
    // moves on by this number of samples for each pixel.
    const unsigned channels = kind == ThreeChannel::CMYK ? 4 : 3;
    const unsigned sourceStep = planar ? 1 : channels;
    const unsigned targetSampleBytes = target16 ? 2 : 1;
    const unsigned targetStep = ((TargetOptions & coAlpha) ? 4 : 3) * targetSampleBytes;
    const unsigned tr = targetBGR ? 2 : 0, tb = targetBGR ? 0 : 2;

    auto sample = [&](std::uint32_t pixel, unsigned c) -> std::uint32_t {
        const std::uint8_t* p = planar ? (c < planes ? source[c] : nullptr) : source[0];
        if (p == nullptr) return 0;
        const std::size_t offset =
            (planar ? pixel : static_cast<std::size_t>(pixel) * sourceStep + c) * sampleBytes;
        if (!source16) return p[offset];
        const std::uint16_t w = LoadWord(p + offset);
        return swap ? Swap16(w) : w;
    };
    // Lab and YCC are worked out from bytes, so 16-bit samples are reduced first. This also keeps
    // the YCC table indexes within 0 to 255.
    auto byteOf = [&](std::uint32_t v) -> std::uint32_t { return source16 ? MulDiv16(v, 255, 65535) : v; };
    // A negative v16 means that no 16-bit result was worked out; the byte is then widened by 257
    // for a 16-bit target.
    auto put = [&](std::uint8_t* t, unsigned c, std::uint32_t v8, std::int64_t v16) {
        if (target16)
            StoreWord(t + 2 * c,
                      static_cast<std::uint16_t>(v16 >= 0 ? v16 : static_cast<std::int64_t>(v8) * 257));
        else
            t[c] = static_cast<std::uint8_t>(v8);
    };

    std::uint32_t s = 0;
    std::uint8_t* t = target;
    for (std::uint32_t i = 0; i < count; ++i, t += targetStep) {
        if (mask & 0x80) {
            std::uint32_t rgb[3];
            std::int64_t wide[3] = {-1, -1, -1};
            if (kind == ThreeChannel::CMYK) {
                // Black is the fourth channel, and its value is shared by the three colours of the
                // pixel.
                const std::uint32_t k = sample(s, 3);
                for (unsigned c = 0; c < 3; ++c) {
                    const std::uint32_t x = sample(s, c);
                    if (source16) {
                        // Ink and black are combined as x + k - x * k / 65535, which cannot pass
                        // full ink. With both at 32768 the sum is 49152, giving 255 - 191 = 64 as
                        // byte and 16383 as 16-bit value. The product can exceed a signed 32-bit
                        // number, hence the 64-bit arithmetic.
                        const std::int64_t sum =
                            static_cast<std::int64_t>(x) + k - (static_cast<std::int64_t>(x) * k) / 65535;
                        rgb[c] = static_cast<std::uint32_t>(
                            std::clamp<std::int64_t>(255 - sum * 255 / 65535, 0, 255));
                        wide[c] = std::clamp<std::int64_t>(65535 - sum, 0, 65535);
                    } else {
                        // The same formula in bytes, already subtracted from 255: x = 100 and k =
                        // 50 give 19 - 100 - 50 + 255 = 124.
                        rgb[c] = ClampByte(static_cast<int>(x * k / 255) - static_cast<int>(x) -
                                           static_cast<int>(k) + 255);
                    }
                }
            } else if (kind == ThreeChannel::Lab) {
                const std::uint32_t lRaw = byteOf(sample(s, 0));
                const std::uint32_t aRaw = byteOf(sample(s, 1));
                const std::uint32_t bRaw = byteOf(sample(s, 2));
                // With coLabByteRange lightness fills the whole byte, and 255 / 2.55 gives 100;
                // without it the sample is already on the scale to 100.
                const double l = (SourceOptions & coLabByteRange) ? lRaw / 2.55 : static_cast<double>(lRaw);
                // The two chroma encodings differ in their zero: with the offset option 118 means
                // -10, without it the byte is signed and 246 means -10.
                const double a = (SourceOptions & coLabChromaOffset)
                                     ? static_cast<double>(aRaw) - 128
                                     : static_cast<double>(static_cast<std::int8_t>(aRaw));
                const double b = (SourceOptions & coLabChromaOffset)
                                     ? static_cast<double>(bRaw) - 128
                                     : static_cast<double>(static_cast<std::int8_t>(bRaw));
                double x, y, z;
                // Dark colours use a straight line in place of the cube. The two branches meet at
                // the limit, where both give y of about 0.00886, so there is no step in the tones.
                if (l < 7.9996) {
                    y = l / 903.3;
                    x = y + a / 3893.5;
                    z = y - b / 1557.4;
                } else {
                    const double f = (l + 16) / 116;
                    x = std::pow(f + a / 500, 3);
                    y = f * f * f;
                    z = std::pow(f - b / 200, 3);
                }
                // The factors of each row add up to about 1, so greys stay grey: lightness 100
                // with no chroma gives x = y = z = 1 and, after rounding, 255 in all three
                // channels.
                const double values[3] = {2.998 * x - 1.458 * y - 0.541 * z,
                                          -0.952 * x + 1.893 * y + 0.059 * z,
                                          0.099 * x - 0.198 * y + 1.099 * z};
                // Lab can describe colours outside the RGB range; clamping before the cast keeps
                // negative results from wrapping round.
                for (unsigned c = 0; c < 3; ++c)
                    rgb[c] =
                        static_cast<std::uint32_t>(std::clamp(std::nearbyint(values[c] * 255), 0.0, 255.0));
            } else {
                const int y = static_cast<int>(byteOf(sample(s, 0)));
                const std::uint32_t cb = byteOf(sample(s, 1)), cr = byteOf(sample(s, 2));
                // The table entries may be negative and the sums may leave the byte range, so each
                // is clamped. With the coefficients from the example in CreateYCbCrLookup, y =
                // 100, cb = 128 and cr = 200 give 201, 49 and 100.
                rgb[0] = ClampByte(y + crToRed_[cr]);
                rgb[1] = ClampByte(y + cbToGreen_[cb] + crToGreen_[cr]);
                rgb[2] = ClampByte(y + cbToBlue_[cb]);
            }
            // Three channels are written; a target alpha is stepped over and keeps its old
            // content.
            put(t, tr, rgb[0], wide[0]);
            put(t, 1, rgb[1], wide[1]);
            put(t, tb, rgb[2], wide[2]);
            ++s;
        }
        mask = RotateRight(mask);
    }
}

void TColorManager::RowConvertCMYK2BGR(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                       std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::CMYK, true);
}
void TColorManager::RowConvertCMYK2RGB(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                       std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::CMYK, false);
}
void TColorManager::RowConvertCIELAB2BGR(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                         std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::Lab, true);
}
void TColorManager::RowConvertCIELAB2RGB(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                         std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::Lab, false);
}
void TColorManager::RowConvertYCbCr2BGR(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                        std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::YCC, true);
}
void TColorManager::RowConvertYCbCr2RGB(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                        std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::YCC, false);
}
// PhotoYCC runs the same loop as YCbCr. The difference lies in the zero points that
// CreateYCbCrLookup built into the tables for the scheme.
void TColorManager::RowConvertPhotoYCC2BGR(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                           std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::YCC, true);
}
void TColorManager::RowConvertPhotoYCC2RGB(const std::uint8_t* const* s, std::size_t n, std::uint8_t* t,
                                           std::uint32_t c, std::uint8_t m) {
    ConvertThreeChannel(s, n, t, c, m, ThreeChannel::YCC, false);
}

// --- palettes -------------------------------------------------------------------------------------

TPaletteData TColorManager::CreateGrayscalePalette(bool inverted) const {
    // The palette covers the bits of a whole target pixel, up to 256 entries. For 4 bits there are
    // 16 entries with a step of 255 / 15 = 17, from 0 to 255.
    const unsigned bits = std::min<unsigned>(static_cast<unsigned>(targetBPS_) * targetSPP_, 8);
    const unsigned n = 1u << bits;
    const unsigned step = 255 / (n - 1);
    const bool gamma = (TargetOptions & coApplyGamma) != 0;
    TPaletteData palette(n);
    for (unsigned i = 0; i < n; ++i) {
        const auto raw = static_cast<std::uint8_t>(step * i);
        const std::uint8_t v = gamma ? gammaTable_[raw] : raw;
        // Inverting fills the palette from its end, so entry 0 becomes white and the last one
        // black.
        TPaletteEntry& e = palette[inverted ? n - 1 - i : i];
        e.Red = e.Green = e.Blue = v;
    }
    return palette;
}

TPaletteData TColorManager::CreateColorPalette(TSourceRows data, TRawPaletteFormat format,
                                               std::uint32_t count, bool blueFirst) const {
    // Entries past 256 are ignored.
    const std::uint32_t entries = std::min<std::uint32_t>(count, 256);
    const bool gamma = (TargetOptions & coApplyGamma) != 0;
    const bool swap = (SourceOptions & coNeedByteSwap) != 0;
    const bool quad = format == pfInterlaced8Quad || format == pfPlane8Quad || format == pfInterlaced16Quad ||
                      format == pfPlane16Quad;
    const bool planar = format == pfPlane8Triple || format == pfPlane8Quad || format == pfPlane16Triple ||
                        format == pfPlane16Quad;
    // Relies on the order of the enumeration: the 16-bit formats must come after the 8-bit ones,
    // starting with pfInterlaced16Triple.
    const bool wide = format >= pfInterlaced16Triple;
    const std::size_t groupBytes = quad ? 4 : 3;
    std::vector<const std::uint8_t*> planes(data.begin(), data.end());

    // Fetches one colour component as a byte, reduced from 16 bits and passed through gamma where
    // asked. A missing plane gives 0.
    auto component = [&](std::uint32_t entry, unsigned channel) -> std::uint8_t {
        const std::uint8_t* p = nullptr;
        std::size_t offset = 0;
        if (planar) {
            p = channel < planes.size() ? planes[channel] : nullptr;
            offset = entry;
        } else {
            p = planes.empty() ? nullptr : planes[0];
            // Counted in components and doubled for 16-bit data. In a quad palette, channel 1 of
            // entry 2 is component 9; the fourth component of each entry is never read.
            offset = entry * groupBytes + channel;
        }
        if (p == nullptr) return 0;
        if (!wide) return gamma ? gammaTable_[p[offset]] : p[offset];
        std::uint16_t w = LoadWord(p + 2 * offset);
        if (swap) w = Swap16(w);
        const auto scaled = static_cast<std::uint8_t>(MulDiv16(w, 255, 65535));
        return gamma ? gammaTable_[scaled] : scaled;
    };

    // Made at full size because the spreading below may fill up to 256 entries, more than were
    // given; it is cut to the used length at the end.
    std::vector<TPaletteEntry> record(256);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t first = component(i, 0), second = component(i, 1), third = component(i, 2);
        record[i].Red = blueFirst ? third : first;
        record[i].Green = second;
        record[i].Blue = blueFirst ? first : third;
    }
    std::uint32_t used = entries;
    if (targetBPS_ <= 8) {
        const std::uint32_t sourceMax = MaxValue(sourceBPS_);
        const std::uint32_t targetMax = MaxValue(targetBPS_);
        if (sourceMax != targetMax) {
            // The entries are read from a copy, since the loop overwrites the record in an order
            // that would otherwise destroy colours still needed.
            const std::vector<TPaletteEntry> given = record;
            for (std::uint32_t i = 0; i <= targetMax; ++i) {
                // Each target index takes the colour of the source index it was scaled from. Going
                // from 4 to 8 bits, entry 85 takes 85 * 15 / 255 = 5; going from 8 to 4 bits,
                // entry 5 takes 85.
                const std::uint32_t from = MulDiv16(i, sourceMax, targetMax);
                // A source depth above 8 bits can point past the 256 stored entries; such places
                // get a default entry.
                record[i] = from < given.size() ? given[from] : TPaletteEntry{};
            }
            // After spreading, the length follows the target depth, 16 entries for 4 bits,
            // whatever count was passed in.
            used = targetMax + 1;
        }
    }
    record.resize(used);
    return record;
}

}  // namespace skin
