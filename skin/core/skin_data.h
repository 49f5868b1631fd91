// The records a loaded skin is made of: the global values of the skin, one record per section of
// the description (colours, fonts, gradients, glow, image indexes), one record per image and per
// large texture, and the block of indexes every form needs. The skin manager owns them; painting
// code reads them by index.
//
// Colours are TColor values kept as signed 32-bit integers: 0x00BBGGRR, a system colour
// 0x80000000 + n, or -1 for "none" where a field allows it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/wintypes.h"
#include "skin/core/gradient_data.h"

namespace fw {
class TBitmap;
class TJPEGImage;
}  // namespace fw

namespace skin {

class TsSkinManager;

// Kinds of skin images.
enum TmvImgType : std::uint8_t {
    itisaBorder = 0,
    itisaTexture = 1,
    itisaGlyph = 2,
    itisaGlow = 3,
    itisaPngGlyph = 4
};
// The kind number of an own-file image (0 .. 4) to its image kind.
inline constexpr std::array<TmvImgType, 5> mvImgTypes = {itisaBorder, itisaTexture, itisaGlyph, itisaGlow,
                                                         itisaPngGlyph};

// The global values of a loaded skin (section "GLOBALINFO").
struct TsSkinData {
    std::string SkinPath;  // the skin's folder with a trailing separator; empty for an internal skin
    bool SkinActive = false;
    double Version = 0;
    std::string Author;
    std::string Description;
    std::int32_t Shadow1Color = 0;
    std::int16_t Shadow1Offset = 0;
    std::int16_t Shadow1Blur = 0;
    std::int16_t Shadow1Transparency = 0;
    // Extended borders (form shadows).
    std::int16_t BorderWidth = 0;
    std::int16_t TitleHeight = 0;
    std::int16_t MaxHeight = 0;
    std::int16_t FormOffset = 0;
    std::int16_t AlignOffset = 0;
    std::int16_t CenterOffset = 0;
    std::int16_t BorderMode = 0;
    std::int32_t BorderColor = 0;
    // Title buttons.
    std::int16_t BISpace = 0;
    std::int16_t BIVAlign = 0;
    std::int16_t BIRight = 0;
    std::int16_t BILeft = 0;
    std::int16_t BITop = 0;
    std::int16_t BIKeepHue = 0;
    std::int16_t BIConCloseGlow = 0;
    std::int16_t BIConCloseGlowMargin = 0;
    std::int16_t BIConMaxGlow = 0;
    std::int16_t BIConMaxGlowMargin = 0;
    std::int16_t BIConMinGlow = 0;
    std::int16_t BIConMinGlowMargin = 0;
};

// A text colour and the colours of a one-pixel contour on each side (-1: no contour there).
struct TsFontColor {
    std::int32_t Color = 0;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    friend bool operator==(const TsFontColor&, const TsFontColor&) = default;
};

// The colours of one state of a section.
struct TsGenState {
    std::int32_t Color = 0;
    TsFontColor FontColor;
    std::int32_t GradientPercent = 0;  // 0 .. 100
    std::string GradientData;
    TsGradArray GradientArray;
    std::int32_t ImagePercent = 0;
    std::int32_t GlowColor = 0;
    std::uint8_t GlowSize = 0;
    std::int32_t Transparency = 0;  // percent
    friend bool operator==(const TsGenState&, const TsGenState&) = default;
};
// Index 0: the normal state; index 1: the hot (mouse-over, focused or pressed) state.
using TsProps = std::array<TsGenState, 2>;

// One section of the description.
struct TsGeneralData {
    std::string ParentClass;  // the section missing keys come from; empty for none
    std::string SectionName;  // exactly as in the file
    std::int32_t States = 0;
    TsProps Props;
    bool GiveOwnFont = false;
    bool ReservedBoolean = false;
    bool ShowFocus = false;
    std::int32_t Glow = 0;
    std::int32_t GlowMargin = 0;
    // Mask indexes (-1: none).
    std::int32_t BorderIndex = -1;
    std::int32_t ImgTopLeft = -1;
    std::int32_t ImgTopRight = -1;
    std::int32_t ImgBottomLeft = -1;
    std::int32_t ImgBottomRight = -1;
    // The normal state as read.
    std::int32_t Color = 0;
    std::int32_t Transparency = 0;
    std::int32_t GradientPercent = 0;
    std::string GradientData;
    TsGradArray GradientArray;
    std::int32_t ImagePercent = 0;
    TsFontColor FontColor;
    // The hot state as read.
    std::int32_t HotColor = 0;
    std::int32_t HotTransparency = 0;
    std::int32_t HotGradientPercent = 0;
    std::string HotGradientData;
    TsGradArray HotGradientArray;
    std::int32_t HotImagePercent = 0;
    TsFontColor HotFontColor;
    bool FadingEnabled = false;
    std::int32_t FadingIterations = 0;
    std::int32_t HotGlowColor = 0;
    std::int32_t GlowColor = 0;
    std::uint8_t HotGlowSize = 0;
    std::uint8_t GlowSize = 0;
};
using TsGeneralDataArray = std::vector<TsGeneralData>;

// DrawMode bits of border images.
constexpr int dmStretch = 1;   // edges and centre stretched instead of tiled (images without a mask row)
constexpr int dmNoNormal = 2;  // nothing in state 0
constexpr int dmCentre = 4;    // the centre piece is painted

struct TsTintedTile;

// One skin image: a rectangle of the master bitmap (Bmp null) or an own 32-bit bitmap.
struct TsMaskData {
    std::shared_ptr<fw::TBitmap> Bmp;  // the own bitmap (owned by the manager's arrays), or null
    std::string SectionName;
    std::string KeyName;
    win::RECT R{};                 // in the master bitmap, or (0, 0, width, height) of Bmp
    std::int16_t ImageCount = 0;   // state frames side by side in R
    std::int16_t MaskType = 0;     // rows - 1 (0: one row; 1: image row and mask row ...)
    std::int16_t BorderWidth = 0;  // one width for all four borders
    std::int16_t DrawMode = 0;
    TmvImgType ImgType = itisaBorder;
    TsSkinManager* Manager = nullptr;
    // Border widths cutting the image into nine parts.
    std::int16_t WL = 0;
    std::int16_t WT = 0;
    std::int16_t WR = 0;
    std::int16_t WB = 0;
    // The texture's tile as a background painter last tinted it, kept for the next paint (the
    // painter owns its contents and checks them against the image before each use).
    mutable std::shared_ptr<TsTintedTile> Tinted;
};
using TsMaskArray = std::vector<TsMaskData>;

// A large JPEG texture kept compressed.
struct TsPatternData {
    std::shared_ptr<fw::TJPEGImage> Img;
    std::string SectionName;  // upper case
    std::string KeyName;      // upper case
};
using TsPatternArray = std::vector<TsPatternData>;

// Width of one state frame of an image (0 when it has no frames).
int WidthOfImage(const TsMaskData& md);
// Height of one row of an image.
int HeightOfImage(const TsMaskData& md);

// Section and image indexes looked up once per load (-1: none).
struct TConstantSkinData {
    std::int16_t IndexGlobalInfo = -1;
    std::int16_t ExBorder = -1;

    std::int16_t IndexTabTop = -1, IndexTabBottom = -1, IndexTabLeft = -1, IndexTabRight = -1;
    std::int16_t MaskTabTop = -1, MaskTabBottom = -1, MaskTabLeft = -1, MaskTabRight = -1;

    std::int16_t IndexScrollTop = -1, IndexScrollBottom = -1, IndexScrollLeft = -1, IndexScrollRight = -1;
    std::int16_t MaskScrollTop = -1, MaskScrollBottom = -1, MaskScrollLeft = -1, MaskScrollRight = -1;
    std::int16_t ScrollTextureTop = -1, ScrollTextureBottom = -1, ScrollTextureLeft = -1,
                 ScrollTextureRight = -1;
    std::int16_t ScrollHotTextureTop = -1, ScrollHotTextureBottom = -1, ScrollHotTextureLeft = -1,
                 ScrollHotTextureRight = -1;
    std::int16_t ScrollGlyphTop = -1, ScrollGlyphBottom = -1, ScrollGlyphLeft = -1, ScrollGlyphRight = -1;

    std::int16_t IndexSliderVert = -1, IndexSliderHorz = -1;
    std::int16_t MaskSliderVert = -1, MaskSliderHorz = -1;
    std::int16_t SliderGlyphVert = -1, SliderGlyphHorz = -1;
    std::int16_t SliderTextureHorz = -1, SliderHotTextureHorz = -1;
    std::int16_t SliderTextureVert = -1, SliderHotTextureVert = -1;

    std::int16_t IndexScrollBar1H = -1, IndexScrollBar1V = -1, IndexScrollBar2H = -1, IndexScrollBar2V = -1;
    std::int16_t MaskScrollBar1H = -1, MaskScrollBar1V = -1, MaskScrollBar2H = -1, MaskScrollBar2V = -1;
    std::int16_t ScrollBarTexture1H = -1, ScrollBarTexture1V = -1, ScrollBarTexture2H = -1,
                 ScrollBarTexture2V = -1;
    std::int16_t ScrollBarHotTexture1H = -1, ScrollBarHotTexture1V = -1, ScrollBarHotTexture2H = -1,
                 ScrollBarHotTexture2V = -1;

    std::int16_t CheckBoxChecked = -1, CheckBoxUnchecked = -1, CheckBoxGrayed = -1;
    std::int16_t RadioChecked = -1, RadioUnchecked = -1, RadioGrayed = -1;
    std::int16_t SmallCheckBoxChecked = -1, SmallCheckBoxUnchecked = -1, SmallCheckBoxGrayed = -1;

    std::int32_t ComboBtnIndex = -1;
    std::int32_t ComboBtnBorder = -1;
    std::int32_t ComboBtnTexture = -1, ComboBtnHotTexture = -1;
    std::int32_t ComboGlyph = -1;
};

// Every field of TConstantSkinData by name, in declaration order (for tools and tests).
struct TConstantIndexField {
    const char* Name;
    int Value;
};
std::vector<TConstantIndexField> ConstantIndexFields(const TConstantSkinData& c);

// Integer conversions of the skin loader: leading spaces, an optional sign, decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", nothing after the digits. The strict form
// raises the framework's conversion error for anything else, the lenient form gives 0.
int SkinStrToInt(const std::string& s);
int SkinStrToIntLenient(const std::string& s);

}  // namespace skin
