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

/// Kinds of skin images.
/// Borders, textures, glyphs, glows and PNG glyphs.
enum TmvImgType : std::uint8_t {
    itisaBorder = 0,
    itisaTexture = 1,
    itisaGlyph = 2,
    itisaGlow = 3,
    itisaPngGlyph = 4
};
/// The kind number of an own-file image (0 .. 4) to its image kind.
inline constexpr std::array<TmvImgType, 5> mvImgTypes = {itisaBorder, itisaTexture, itisaGlyph, itisaGlow,
                                                         itisaPngGlyph};

/// The global values of a loaded skin (section "GLOBALINFO").
/// The skin manager owns it.
struct TsSkinData {
    std::string SkinPath;     ///< The skin's folder with a trailing separator; empty for an internal skin.
    bool SkinActive = false;  ///< True while a skin is loaded.
    double Version = 0;       ///< The skin's version.
    std::string Author;       ///< The skin's author (UTF-8).
    std::string Description;  ///< The skin's description (UTF-8).
    std::int32_t Shadow1Color = 0;         ///< The colour of the skin's text shadow.
    std::int16_t Shadow1Offset = 0;        ///< The offset of the text shadow, in pixels.
    std::int16_t Shadow1Blur = 0;          ///< The blur of the text shadow.
    std::int16_t Shadow1Transparency = 0;  ///< The transparency of the text shadow, in percent.
    /// Extended borders (form shadows).
    /// The width of the extended border, in pixels.
    std::int16_t BorderWidth = 0;
    /// The height of the title inside the extended border, in pixels (TITLEHEIGHT, 30 by default).
    std::int16_t TitleHeight = 0;
    /// The height of a maximized form's title, in pixels (TitleHeight when the skin names none).
    std::int16_t MaxHeight = 0;
    /// The inset of the form in its extended-border image, in pixels (the shadow margins follow from it).
    std::int16_t FormOffset = 0;
    /// The skin's ALIGNOFFSET, in pixels.
    std::int16_t AlignOffset = 0;
    /// How far the icon and title buttons move down in BorderMode 1, in pixels.
    std::int16_t CenterOffset = 0;
    /// How the extended border frames the form (0 from the border mask's widths, 1 whole).
    std::int16_t BorderMode = 0;
    /// The colour of the border around the skin's frames.
    std::int32_t BorderColor = 0;
    /// Title buttons.
    /// The space between title buttons, in pixels.
    std::int16_t BISpace = 0;
    /// The vertical alignment of the title buttons (1: aligned to the caption as the skin says).
    std::int16_t BIVAlign = 0;
    /// The distance of the title buttons from the right edge, in pixels.
    std::int16_t BIRight = 0;
    /// The distance of the icon from the left edge, in pixels.
    std::int16_t BILeft = 0;
    /// The distance of the title buttons from the top edge, in pixels.
    std::int16_t BITop = 0;
    /// How the title buttons take the form's hue changes (BIKEEPHUE).
    std::int16_t BIKeepHue = 0;
    /// The glow of the close button.
    std::int16_t BIConCloseGlow = 0;
    /// The glow margin of the close button, in pixels.
    std::int16_t BIConCloseGlowMargin = 0;
    /// The glow of the maximize button.
    std::int16_t BIConMaxGlow = 0;
    /// The glow margin of the maximize button, in pixels.
    std::int16_t BIConMaxGlowMargin = 0;
    /// The glow of the minimize button.
    std::int16_t BIConMinGlow = 0;
    /// The glow margin of the minimize button, in pixels.
    std::int16_t BIConMinGlowMargin = 0;
};

/// A text colour and the colours of a one-pixel contour on each side (-1: no contour there).
struct TsFontColor {
    std::int32_t Color = 0;   ///< The text colour.
    std::int32_t Left = 0;    ///< The contour's colour on the left (-1: none).
    std::int32_t Top = 0;     ///< The contour's colour above (-1: none).
    std::int32_t Right = 0;   ///< The contour's colour on the right (-1: none).
    std::int32_t Bottom = 0;  ///< The contour's colour below (-1: none).
    /// True when all colours are equal.
    friend bool operator==(const TsFontColor&, const TsFontColor&) = default;
};

/// The colours of one state of a section.
struct TsGenState {
    std::int32_t Color = 0;            ///< The background colour.
    TsFontColor FontColor;             ///< The text colour and contours.
    std::int32_t GradientPercent = 0;  ///< The gradient's share of the background, 0 .. 100.
    std::string GradientData;          ///< The gradient as the skin describes it.
    TsGradArray GradientArray;         ///< The gradient's parsed stops.
    std::int32_t ImagePercent = 0;     ///< The texture's share of the background, in percent.
    std::int32_t GlowColor = 0;        ///< The glow's colour.
    std::uint8_t GlowSize = 0;         ///< The glow's size, in pixels.
    std::int32_t Transparency = 0;     ///< Transparency, in percent.
    /// True when all values are equal.
    friend bool operator==(const TsGenState&, const TsGenState&) = default;
};
/// Index 0: the normal state; index 1: the hot (mouse-over, focused or pressed) state.
using TsProps = std::array<TsGenState, 2>;

/// One section of the description.
/// The skin manager owns it (in its array of sections).
struct TsGeneralData {
    std::string ParentClass;   ///< The section missing keys come from; empty for none.
    std::string SectionName;   ///< Exactly as in the file.
    std::int32_t States = 0;   ///< The number of states the section has images for.
    TsProps Props;             ///< The colours of the normal and hot states.
    bool GiveOwnFont = false;  ///< The control keeps its own font.
    /// A flag some sections use for their own purpose (the scroll buttons, the gauge).
    bool ReservedBoolean = false;
    bool ShowFocus = false;       ///< Whether the focus frame is drawn.
    std::int32_t Glow = 0;        ///< The glow's kind, 0 for none.
    std::int32_t GlowMargin = 0;  ///< The glow's margin, in pixels.
    /// Mask indexes (-1: none).
    /// The border mask.
    std::int32_t BorderIndex = -1;
    /// The top-left corner image.
    std::int32_t ImgTopLeft = -1;
    /// The top-right corner image.
    std::int32_t ImgTopRight = -1;
    /// The bottom-left corner image.
    std::int32_t ImgBottomLeft = -1;
    /// The bottom-right corner image.
    std::int32_t ImgBottomRight = -1;
    /// The normal state as read.
    /// The background colour.
    std::int32_t Color = 0;
    /// Transparency, in percent.
    std::int32_t Transparency = 0;
    /// The gradient's share of the background, 0 .. 100.
    std::int32_t GradientPercent = 0;
    /// The gradient as the skin describes it.
    std::string GradientData;
    /// The gradient's parsed stops.
    TsGradArray GradientArray;
    /// The texture's share of the background, in percent.
    std::int32_t ImagePercent = 0;
    /// The text colour and contours.
    TsFontColor FontColor;
    /// The hot state as read.
    /// The background colour.
    std::int32_t HotColor = 0;
    /// Transparency, in percent.
    std::int32_t HotTransparency = 0;
    /// The gradient's share of the background, 0 .. 100.
    std::int32_t HotGradientPercent = 0;
    /// The gradient as the skin describes it.
    std::string HotGradientData;
    /// The gradient's parsed stops.
    TsGradArray HotGradientArray;
    /// The texture's share of the background, in percent.
    std::int32_t HotImagePercent = 0;
    /// The text colour and contours.
    TsFontColor HotFontColor;
    bool FadingEnabled = false;         ///< Whether state changes fade.
    std::int32_t FadingIterations = 0;  ///< The number of frames a fade takes.
    std::int32_t HotGlowColor = 0;      ///< The hot state's glow colour.
    std::int32_t GlowColor = 0;         ///< The normal state's glow colour.
    std::uint8_t HotGlowSize = 0;       ///< The hot state's glow size, in pixels.
    std::uint8_t GlowSize = 0;          ///< The normal state's glow size, in pixels.
};
/// The sections of a skin, by index.
using TsGeneralDataArray = std::vector<TsGeneralData>;

// DrawMode bits of border images.
constexpr int dmStretch = 1;   ///< Edges and centre stretched instead of tiled (images without a mask row).
constexpr int dmNoNormal = 2;  ///< Nothing in state 0.
constexpr int dmCentre = 4;    ///< The centre piece is painted.

struct TsTintedTile;

/// One skin image: a rectangle of the master bitmap (Bmp null) or an own 32-bit bitmap.
/// The skin manager owns it (in its array of images).
struct TsMaskData {
    std::shared_ptr<fw::TBitmap> Bmp;  ///< The own bitmap (owned by the manager's arrays), or null.
    std::string SectionName;           ///< The section the image belongs to.
    std::string KeyName;               ///< The key that names the image in its section.
    win::RECT R{};                     ///< In the master bitmap, or (0, 0, width, height) of Bmp.
    std::int16_t ImageCount = 0;       ///< State frames side by side in R.
    std::int16_t MaskType = 0;         ///< Rows - 1 (0: one row; 1: image row and mask row ...).
    std::int16_t BorderWidth = 0;      ///< One width for all four borders.
    std::int16_t DrawMode = 0;         ///< The dm* bits.
    TmvImgType ImgType = itisaBorder;  ///< The kind of the image.
    TsSkinManager* Manager = nullptr;  ///< The manager whose master bitmap R lies in; not owned.
    /// Border widths cutting the image into nine parts.
    /// Left.
    std::int16_t WL = 0;
    /// Top.
    std::int16_t WT = 0;
    /// Right.
    std::int16_t WR = 0;
    /// Bottom.
    std::int16_t WB = 0;
    /// The texture's tile as a background painter last tinted it, kept for the next paint (the
    /// painter owns its contents and checks them against the image before each use).
    mutable std::shared_ptr<TsTintedTile> Tinted;
};
/// The images of a skin, by index.
using TsMaskArray = std::vector<TsMaskData>;

/// A large JPEG texture kept compressed.
/// The skin manager owns it.
struct TsPatternData {
    std::shared_ptr<fw::TJPEGImage> Img;  ///< The texture; shared with the manager's array.
    std::string SectionName;              ///< Upper case.
    std::string KeyName;                  ///< Upper case.
};
/// The large textures of a skin, by index.
using TsPatternArray = std::vector<TsPatternData>;

/// Width of one state frame of an image (0 when it has no frames).
int WidthOfImage(const TsMaskData& md);
/// Height of one row of an image.
int HeightOfImage(const TsMaskData& md);

/// Section and image indexes looked up once per load (-1: none).
/// The skin manager owns it.
struct TConstantSkinData {
    std::int16_t IndexGlobalInfo = -1;  ///< The section "GLOBALINFO".
    std::int16_t ExBorder = -1;         ///< The section of the extended borders.

    /// The tab sections by side.
    ///@{
    std::int16_t IndexTabTop = -1, IndexTabBottom = -1, IndexTabLeft = -1, IndexTabRight = -1;
    ///@}
    /// The tab sections' border masks by side.
    ///@{
    std::int16_t MaskTabTop = -1, MaskTabBottom = -1, MaskTabLeft = -1, MaskTabRight = -1;
    ///@}

    /// The scroll-button sections by direction.
    ///@{
    std::int16_t IndexScrollTop = -1, IndexScrollBottom = -1, IndexScrollLeft = -1, IndexScrollRight = -1;
    ///@}
    /// The scroll-button border masks by direction.
    ///@{
    std::int16_t MaskScrollTop = -1, MaskScrollBottom = -1, MaskScrollLeft = -1, MaskScrollRight = -1;
    ///@}
    /// The scroll-button textures by direction.
    ///@{
    std::int16_t ScrollTextureTop = -1, ScrollTextureBottom = -1, ScrollTextureLeft = -1,
                 ScrollTextureRight = -1;
    ///@}
    /// The scroll-button hot textures by direction.
    ///@{
    std::int16_t ScrollHotTextureTop = -1, ScrollHotTextureBottom = -1, ScrollHotTextureLeft = -1,
                 ScrollHotTextureRight = -1;
    ///@}
    /// The scroll-button arrow glyphs by direction.
    ///@{
    std::int16_t ScrollGlyphTop = -1, ScrollGlyphBottom = -1, ScrollGlyphLeft = -1, ScrollGlyphRight = -1;
    ///@}

    /// The scroll-bar thumb sections.
    ///@{
    std::int16_t IndexSliderVert = -1, IndexSliderHorz = -1;
    ///@}
    /// The thumb border masks.
    ///@{
    std::int16_t MaskSliderVert = -1, MaskSliderHorz = -1;
    ///@}
    /// The thumb glyphs.
    ///@{
    std::int16_t SliderGlyphVert = -1, SliderGlyphHorz = -1;
    ///@}
    /// The horizontal thumb's textures.
    ///@{
    std::int16_t SliderTextureHorz = -1, SliderHotTextureHorz = -1;
    ///@}
    /// The vertical thumb's textures.
    ///@{
    std::int16_t SliderTextureVert = -1, SliderHotTextureVert = -1;
    ///@}

    /// The scroll-bar track sections (before and after the thumb, horizontal and vertical).
    ///@{
    std::int16_t IndexScrollBar1H = -1, IndexScrollBar1V = -1, IndexScrollBar2H = -1, IndexScrollBar2V = -1;
    ///@}
    /// The track border masks.
    ///@{
    std::int16_t MaskScrollBar1H = -1, MaskScrollBar1V = -1, MaskScrollBar2H = -1, MaskScrollBar2V = -1;
    ///@}
    /// The track textures.
    ///@{
    std::int16_t ScrollBarTexture1H = -1, ScrollBarTexture1V = -1, ScrollBarTexture2H = -1,
                 ScrollBarTexture2V = -1;
    ///@}
    /// The track hot textures.
    ///@{
    std::int16_t ScrollBarHotTexture1H = -1, ScrollBarHotTexture1V = -1, ScrollBarHotTexture2H = -1,
                 ScrollBarHotTexture2V = -1;
    ///@}

    /// The check-box images.
    ///@{
    std::int16_t CheckBoxChecked = -1, CheckBoxUnchecked = -1, CheckBoxGrayed = -1;
    ///@}
    /// The radio-button images.
    ///@{
    std::int16_t RadioChecked = -1, RadioUnchecked = -1, RadioGrayed = -1;
    ///@}
    /// The small check-box images.
    ///@{
    std::int16_t SmallCheckBoxChecked = -1, SmallCheckBoxUnchecked = -1, SmallCheckBoxGrayed = -1;
    ///@}

    std::int32_t ComboBtnIndex = -1;   ///< The combo button's section.
    std::int32_t ComboBtnBorder = -1;  ///< The combo button's border mask.
    /// The combo button's textures.
    ///@{
    std::int32_t ComboBtnTexture = -1, ComboBtnHotTexture = -1;
    ///@}
    std::int32_t ComboGlyph = -1;  ///< The combo button's arrow glyph.
};

/// Every field of TConstantSkinData by name, in declaration order (for tools and tests).
struct TConstantIndexField {
    const char* Name;  ///< The field's name.
    int Value;         ///< The field's value.
};
/// Every field of c with its name.
std::vector<TConstantIndexField> ConstantIndexFields(const TConstantSkinData& c);

/// Integer conversions of the skin loader: leading spaces, an optional sign, decimal digits or
/// hexadecimal digits after "$", "x", "X", "0x" or "0X", nothing after the digits. The strict form
/// raises the framework's conversion error for anything else, the lenient form gives 0.
int SkinStrToInt(const std::string& s);
/// The same, giving 0 for anything that is not a number.
int SkinStrToIntLenient(const std::string& s);

}  // namespace skin
