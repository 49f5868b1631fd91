/*
 * Small helpers for the skin's records: the size of one frame or row inside an image, the loader's
 * integer conversions, and a listing of the constant indexes by name. They keep no state and
 * change none of the records passed in.
 */
#include "skin/core/skin_data.h"

#include "framework/rtl/sysutils.h"

namespace skin {

int WidthOfImage(const TsMaskData& md) {
    // Covers 0 as well as negative counts, so the division below cannot be by zero.
    if (md.ImageCount <= 0) return 0;
    int w = md.R.right - md.R.left;
    // The division drops any remainder: a rectangle 100 wide with 3 frames gives 33.
    return md.ImageCount == 1 ? w : w / md.ImageCount;
}

// The image is divided by its number of rows, MaskType + 1. A height of 90 with MaskType 2 gives
// 30.
int HeightOfImage(const TsMaskData& md) {
    int h = md.R.bottom - md.R.top;
    switch (md.MaskType) {
        case 0:
            return h;
        case 1:
            return h / 2;
        // Needs its own case: MaskType + 1 would be 0 and the general formula would divide by it.
        case -1:
            return 0;
        default:
            return md.MaskType < -1 ? 0 : h / (md.MaskType + 1);
    }
}

int SkinStrToInt(const std::string& s) {
    return fw::StrToInt(s);
}

int SkinStrToIntLenient(const std::string& s) {
    return fw::StrToIntDef(s, 0);
}

std::vector<TConstantIndexField> ConstantIndexFields(const TConstantSkinData& c) {
// One argument yields both the text and the value, so a name cannot drift from its field. The
// names are string literals and the values are copies, so the result stays usable after c is gone.
#define F(name)           \
    TConstantIndexField { \
#name, c.name     \
    }
    // Kept by hand in declaration order; a field added to TConstantSkinData appears in the listing
    // only when it is added here too.
    return {F(IndexGlobalInfo),
            F(ExBorder),
            F(IndexTabTop),
            F(IndexTabBottom),
            F(IndexTabLeft),
            F(IndexTabRight),
            F(MaskTabTop),
            F(MaskTabBottom),
            F(MaskTabLeft),
            F(MaskTabRight),
            F(IndexScrollTop),
            F(IndexScrollBottom),
            F(IndexScrollLeft),
            F(IndexScrollRight),
            F(MaskScrollTop),
            F(MaskScrollBottom),
            F(MaskScrollLeft),
            F(MaskScrollRight),
            F(ScrollTextureTop),
            F(ScrollTextureBottom),
            F(ScrollTextureLeft),
            F(ScrollTextureRight),
            F(ScrollHotTextureTop),
            F(ScrollHotTextureBottom),
            F(ScrollHotTextureLeft),
            F(ScrollHotTextureRight),
            F(ScrollGlyphTop),
            F(ScrollGlyphBottom),
            F(ScrollGlyphLeft),
            F(ScrollGlyphRight),
            F(IndexSliderVert),
            F(IndexSliderHorz),
            F(MaskSliderVert),
            F(MaskSliderHorz),
            F(SliderGlyphVert),
            F(SliderGlyphHorz),
            F(SliderTextureHorz),
            F(SliderHotTextureHorz),
            F(SliderTextureVert),
            F(SliderHotTextureVert),
            F(IndexScrollBar1H),
            F(IndexScrollBar1V),
            F(IndexScrollBar2H),
            F(IndexScrollBar2V),
            F(MaskScrollBar1H),
            F(MaskScrollBar1V),
            F(MaskScrollBar2H),
            F(MaskScrollBar2V),
            F(ScrollBarTexture1H),
            F(ScrollBarTexture1V),
            F(ScrollBarTexture2H),
            F(ScrollBarTexture2V),
            F(ScrollBarHotTexture1H),
            F(ScrollBarHotTexture1V),
            F(ScrollBarHotTexture2H),
            F(ScrollBarHotTexture2V),
            F(CheckBoxChecked),
            F(CheckBoxUnchecked),
            F(CheckBoxGrayed),
            F(RadioChecked),
            F(RadioUnchecked),
            F(RadioGrayed),
            F(SmallCheckBoxChecked),
            F(SmallCheckBoxUnchecked),
            F(SmallCheckBoxGrayed),
            F(ComboBtnIndex),
            F(ComboBtnBorder),
            F(ComboBtnTexture),
            F(ComboBtnHotTexture),
            F(ComboGlyph)};
#undef F
}

}  // namespace skin
