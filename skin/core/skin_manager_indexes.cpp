// The skin manager's constant indexes (the sections and images every control and form looks up,
// found once per load), the sections' mask indexes with inheritance, and the form shadows.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "skin/core/composition.h"
#include "skin/core/consts.h"
#include "skin/core/png_image.h"
#include "skin/core/skin_manager.h"
#include "skin/core/startup.h"
#include "skin/core/utils.h"

namespace skin {

// Works in three passes: number the sections by name, table each section's own images, then follow
// the parents once per key. ConstIndexes.IndexGlobalInfo must already belong to the arrays now
// loaded, because the last pass skips that section; InitConstantIndexes therefore sets it first
// and makes this call near its end.
void TsSkinManager::InitMaskIndexes() {
    // The five images every section looks up, with inheritance: the first image of each key by
    // exact section name, the sections by name, and every section's answer kept for the sections
    // that inherit from it, so that the whole array is resolved in linear time.
    static const char* const kKeys[5] = {"BORDERSMASK", "IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT",
                                         "IMGBTMRIGHT"};
    // The table views the names the arrays hold (neither array changes its names here). A name is
    // numbered by its first section, and each key's first image is kept by that number.
    const std::size_t n = Sections.size();
    std::unordered_map<std::string_view, int> byName;
    byName.reserve(n);
    // emplace keeps the entry already there, so with two sections of one name at 3 and 7 the name
    // stays numbered 3.
    for (std::size_t i = 0; i < n; ++i) byName.emplace(Sections[i].SectionName, static_cast<int>(i));
    // -1 stands for no image of its own. The test for a negative entry below lets the lowest mask
    // index win when a section repeats a key, and a mask whose section is not in Sections is
    // dropped.
    std::vector<std::array<int, 5>> first(n, {-1, -1, -1, -1, -1});
    for (std::size_t i = 0; i < Masks.size(); ++i)
        for (std::size_t k = 0; k < 5; ++k) {
            if (Masks[i].KeyName != kKeys[k]) continue;
            const auto it = byName.find(Masks[i].SectionName);
            if (it != byName.end() && first[static_cast<std::size_t>(it->second)][k] < 0)
                first[static_cast<std::size_t>(it->second)][k] = static_cast<int>(i);
        }
    std::vector<int> named(n), parent(n, -1);  // the first section of each one's name; its parent
    for (std::size_t i = 0; i < n; ++i) {
        // This find cannot fail, since the loop above entered the name of every section. Sections
        // that share a name also share the images recorded under the first of them.
        named[i] = byName.find(Sections[i].SectionName)->second;
        const std::string& p = Sections[i].ParentClass;
        // An empty parent, a section naming itself and a parent that is not in Sections all leave
        // -1, which ends the walk in resolve.
        if (p.empty() || p == Sections[i].SectionName) continue;
        const auto it = byName.find(p);
        if (it != byName.end()) parent[i] = it->second;
    }
    std::vector<int> value(n), path;
    std::vector<std::uint8_t> state(n);  // 0 unknown, 1 known, 2 on the chain being walked
    // Walks from a section towards its ancestors until one has the image, then gives that answer
    // to the whole path. If A inherits from B, B from C, and only C has the image, at index 12,
    // the walk from A collects A, B and C and stores 12 for all three; a later call for B returns
    // at once from the known state.
    auto resolve = [&](std::size_t k, int start) {
        path.clear();
        int found = -1, cur = start;
        while (cur >= 0) {
            const auto c = static_cast<std::size_t>(cur);
            if (state[c] == 1) {
                found = value[c];
                break;
            }
            // With A and B naming each other as parent and neither having the image, the walk
            // comes back to A in state 2 and both are stored as -1. If B had the image, the walk
            // would have stopped there before closing the loop.
            if (state[c] == 2) break;  // a loop: no image
            state[c] = 2;
            path.push_back(cur);
            // A section's own image is tested before moving to the parent, so it overrides an
            // inherited one.
            if (const int own = first[static_cast<std::size_t>(named[c])][k]; own >= 0) {
                found = own;
                break;
            }
            cur = parent[c];
        }
        // Each section on the path becomes known, also after a loop, so no state 2 is left to be
        // mistaken for a loop by the next walk.
        for (int p : path) {
            state[static_cast<std::size_t>(p)] = 1;
            value[static_cast<std::size_t>(p)] = found;
        }
        return found;
    };
    // The order must match kKeys, because k picks both the key and the field that receives its
    // answer.
    std::int32_t TsGeneralData::*fields[5] = {&TsGeneralData::BorderIndex, &TsGeneralData::ImgTopLeft,
                                              &TsGeneralData::ImgTopRight, &TsGeneralData::ImgBottomLeft,
                                              &TsGeneralData::ImgBottomRight};
    for (std::size_t k = 0; k < 5; ++k) {
        // Answers hold for one key only, so the states are cleared for the next. value needs no
        // clearing, as it is read only where the state is 1.
        std::fill(state.begin(), state.end(), std::uint8_t{0});
        for (std::size_t i = 0; i < n; ++i) {
            // GLOBALINFO keeps its five fields untouched but can still serve as a parent, since
            // resolve reads the table and not these fields. When the section is absent its index
            // matches no i and nothing is skipped.
            if (static_cast<int>(i) == ConstIndexes.IndexGlobalInfo) continue;
            Sections[i].*fields[k] = resolve(k, static_cast<int>(i));
        }
    }
}

// Each section index is found before the images looked up through it. The two calls at the end
// read results stored here, so they must stay last.
void TsSkinManager::InitConstantIndexes() {
    TConstantSkinData& c = ConstIndexes;
    // Both helpers narrow to 16 bits, so an index has to be at most 32767 to be kept intact.
    auto sec = [&](const char* name) { return static_cast<std::int16_t>(GetSkinIndex(name)); };
    auto mask = [&](int index, const char* section, const char* key) {
        return static_cast<std::int16_t>(GetMaskIndex(index, section, key));
    };
    c.IndexGlobalInfo = sec("GLOBALINFO");
    if (c.IndexGlobalInfo >= 0) {
        c.ExBorder = mask(c.IndexGlobalInfo, "GLOBALINFO", "EXBORDER");
        c.CheckBoxChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXCHECKED");
        c.CheckBoxUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXUNCHECKED");
        c.CheckBoxGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "BOXGRAYED");
        c.RadioChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOCHECKED");
        c.RadioUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOUNCHECKED");
        c.RadioGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "RADIOGRAYED");
        c.SmallCheckBoxChecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLCHECKED");
        c.SmallCheckBoxUnchecked = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLUNCHECKED");
        c.SmallCheckBoxGrayed = mask(c.IndexGlobalInfo, "GLOBALINFO", "SMALLGRAYED");
    } else {
        // Overwrites what an earlier skin left in these fields; CheckShadows relies on a negative
        // ExBorder to pass over the skin's own shadow image.
        c.ExBorder = c.CheckBoxChecked = c.CheckBoxUnchecked = c.CheckBoxGrayed = -1;
        c.RadioChecked = c.RadioUnchecked = c.RadioGrayed = -1;
        c.SmallCheckBoxChecked = c.SmallCheckBoxUnchecked = c.SmallCheckBoxGrayed = -1;
    }
    // Four sections with their border masks and, for the scroll buttons, textures and glyphs.
    c.IndexTabTop = sec("TABTOP");
    c.IndexTabBottom = sec("TABBOTTOM");
    c.IndexTabLeft = sec("TABLEFT");
    c.IndexTabRight = sec("TABRIGHT");
    c.MaskTabTop = mask(c.IndexTabTop, "TABTOP", "BORDERSMASK");
    c.MaskTabBottom = mask(c.IndexTabBottom, "TABBOTTOM", "BORDERSMASK");
    c.MaskTabLeft = mask(c.IndexTabLeft, "TABLEFT", "BORDERSMASK");
    c.MaskTabRight = mask(c.IndexTabRight, "TABRIGHT", "BORDERSMASK");

    // The arrays run in parallel: entry 2 of each belongs to SCROLLBTNLEFT and its Left fields. A
    // change of order in one must be made in all of them.
    const char* scroll[4] = {"SCROLLBTNTOP", "SCROLLBTNBOTTOM", "SCROLLBTNLEFT", "SCROLLBTNRIGHT"};
    std::int16_t* scrollIndex[4] = {&c.IndexScrollTop, &c.IndexScrollBottom, &c.IndexScrollLeft,
                                    &c.IndexScrollRight};
    std::int16_t* scrollMask[4] = {&c.MaskScrollTop, &c.MaskScrollBottom, &c.MaskScrollLeft,
                                   &c.MaskScrollRight};
    std::int16_t* scrollTex[4] = {&c.ScrollTextureTop, &c.ScrollTextureBottom, &c.ScrollTextureLeft,
                                  &c.ScrollTextureRight};
    std::int16_t* scrollHot[4] = {&c.ScrollHotTextureTop, &c.ScrollHotTextureBottom, &c.ScrollHotTextureLeft,
                                  &c.ScrollHotTextureRight};
    std::int16_t* scrollGlyph[4] = {&c.ScrollGlyphTop, &c.ScrollGlyphBottom, &c.ScrollGlyphLeft,
                                    &c.ScrollGlyphRight};
    for (int i = 0; i < 4; ++i) {
        *scrollIndex[i] = sec(scroll[i]);
        *scrollMask[i] = mask(*scrollIndex[i], scroll[i], "BORDERSMASK");
        *scrollTex[i] = mask(*scrollIndex[i], scroll[i], "PATTERN");
        *scrollHot[i] = mask(*scrollIndex[i], scroll[i], "HOTPATTERN");
        *scrollGlyph[i] = mask(*scrollIndex[i], scroll[i], "GLYPHMASK");
    }
    c.IndexSliderVert = sec("SCROLLSLIDERV");
    c.IndexSliderHorz = sec("SCROLLSLIDERH");
    c.MaskSliderVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "BORDERSMASK");
    c.MaskSliderHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "BORDERSMASK");
    c.SliderGlyphVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "GLYPHMASK");
    c.SliderGlyphHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "GLYPHMASK");
    c.SliderTextureHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "PATTERN");
    c.SliderHotTextureHorz = mask(c.IndexSliderHorz, "SCROLLSLIDERH", "HOTPATTERN");
    c.SliderTextureVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "PATTERN");
    c.SliderHotTextureVert = mask(c.IndexSliderVert, "SCROLLSLIDERV", "HOTPATTERN");

    // Same parallel scheme as the scroll buttons, without a glyph.
    const char* bars[4] = {"SCROLLBAR1H", "SCROLLBAR1V", "SCROLLBAR2H", "SCROLLBAR2V"};
    std::int16_t* barIndex[4] = {&c.IndexScrollBar1H, &c.IndexScrollBar1V, &c.IndexScrollBar2H,
                                 &c.IndexScrollBar2V};
    std::int16_t* barMask[4] = {&c.MaskScrollBar1H, &c.MaskScrollBar1V, &c.MaskScrollBar2H,
                                &c.MaskScrollBar2V};
    std::int16_t* barTex[4] = {&c.ScrollBarTexture1H, &c.ScrollBarTexture1V, &c.ScrollBarTexture2H,
                               &c.ScrollBarTexture2V};
    std::int16_t* barHot[4] = {&c.ScrollBarHotTexture1H, &c.ScrollBarHotTexture1V, &c.ScrollBarHotTexture2H,
                               &c.ScrollBarHotTexture2V};
    for (int i = 0; i < 4; ++i) {
        *barIndex[i] = sec(bars[i]);
        *barMask[i] = mask(*barIndex[i], bars[i], "BORDERSMASK");
        *barTex[i] = mask(*barIndex[i], bars[i], "PATTERN");
        *barHot[i] = mask(*barIndex[i], bars[i], "HOTPATTERN");
    }
    c.ComboBtnIndex = GetSkinIndex("COMBOBTN");
    c.ComboBtnBorder = GetMaskIndex("COMBOBTN", "BORDERSMASK");
    c.ComboBtnTexture = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "PATTERN");
    c.ComboBtnHotTexture = GetTextureIndex(c.ComboBtnIndex, "COMBOBTN", "HOTPATTERN");
    // The glyph comes from the COMBOBOX section, while the other combo indexes come from COMBOBTN.
    c.ComboGlyph = GetMaskIndex("COMBOBOX", "GLYPHMASK");
    InitMaskIndexes();
    CheckShadows();
}

namespace {

// A 32-bit copy of one W x H frame of an image (its own bitmap, or the master bitmap at its rectangle).
std::unique_ptr<fw::TBitmap> CopyFrame(TsSkinManager* sm, const TsMaskData& m, int frame, int w, int h) {
    // The caller always gets a bitmap, never null: with no source, a size that is not positive or
    // a source of another pixel format, it is returned without any pixel copied.
    auto png = std::make_unique<fw::TBitmap>();
    png->SetPixelFormat(fw::pf32bit);
    png->SetSize(w, h);
    fw::TBitmap* src = m.Bmp ? m.Bmp.get() : sm->MasterBmp.get();
    if (src == nullptr || w <= 0 || h <= 0) return png;
    // Frames lie side by side. With w = 40 and R.left = 100, frame 1 starts at x = 140 in the
    // master bitmap, but at 40 in the image's own bitmap.
    const int sx = (m.Bmp ? 0 : m.R.left) + frame * w;
    const int sy = m.Bmp ? 0 : m.R.top;
    const int sw = src->Width();
    const int sh = src->Height();
    // The rows below are read as 32-bit pixels, which would misread any other format.
    if (src->PixelFormat() != fw::pf32bit) return png;
    for (int y = 0; y < h; ++y) {
        auto* dst = static_cast<std::uint32_t*>(png->ScanLine(y));
        const int yy = sy + y;
        // Rows, and below them columns, that fall outside the source are skipped, so a rectangle
        // reaching past the bitmap never reads beyond its memory.
        if (yy < 0 || yy >= sh) continue;
        const auto* row = static_cast<const std::uint32_t*>(src->ScanLine(yy));
        for (int x = 0; x < w; ++x) {
            const int xx = sx + x;
            if (xx >= 0 && xx < sw) dst[x] = row[xx];
        }
    }
    return png;
}

}  // namespace

// Picks the shadow images and margins: the skin's EXBORDER image first, otherwise the built-in
// pair. InitConstantIndexes calls it after a lookup, and ReloadChosenSkin can call it before
// loading, when it works from the indexes already stored.
void TsSkinManager::CheckShadows() {
    if (!active_ || !GetExtendedBorders()) {
        ShadowMargins = {0, 0, 0, 0};
        return;
    }
    // Starting from new bitmaps means that no earlier shadow remains if neither source below is
    // available.
    ShadowImageA = std::make_unique<fw::TBitmap>();
    ShadowImageI = std::make_unique<fw::TBitmap>();
    if (ConstIndexes.ExBorder >= 0 && IsValidImgIndex(ConstIndexes.ExBorder)) {
        const TsMaskData& m = *MaskAt(ConstIndexes.ExBorder);
        const TsSkinData& d = *skinGlobals_;
        // A nonzero BorderMode gives all four sides FormOffset. Otherwise each side is its border
        // width less the offset: WL = 20 with FormOffset = 5 gives a left margin of 15.
        if (d.BorderMode != 0)
            ShadowMargins = {d.FormOffset, d.FormOffset, d.FormOffset, d.FormOffset};
        else
            ShadowMargins = {m.WL - d.FormOffset, m.WT - d.FormOffset, m.WR - d.FormOffset,
                             m.WB - d.FormOffset};
        const int w = WidthOfImage(m);
        const int h = HeightOfImage(m);
        ShadowImageI = CopyFrame(this, m, 0, w, h);
        // A single frame serves both images, but as two separate bitmaps, because
        // UpdateTransPixels is called on each of them below.
        if (m.ImageCount == 1) {
            ShadowImageA = std::make_unique<fw::TBitmap>();
            ShadowImageA->Assign(ShadowImageI.get());
        } else {
            ShadowImageA = CopyFrame(this, m, 1, w, h);
        }
    } else if (BuiltInShadowA != nullptr && BuiltInShadowI != nullptr) {
        ShadowMargins = {11, 10, 11, 12};
        ShadowImageA->Assign(BuiltInShadowA.get());
        ShadowImageI->Assign(BuiltInShadowI.get());
        // Replaces the margins just set with ones a pixel larger on each side.
        if (AeroIsEnabled()) ShadowMargins = {12, 11, 12, 13};
    }
    // Skips a bitmap that received no image above.
    if (!ShadowImageA->Empty()) UpdateTransPixels(ShadowImageA.get());
    if (!ShadowImageI->Empty()) UpdateTransPixels(ShadowImageI.get());
}

}  // namespace skin
