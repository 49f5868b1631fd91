/*
 * Draws a tool button's image into a bitmap in three steps: the custom-draw state gives a state
 * index and a place, the index picks the hot or the normal image list, and the image is then drawn
 * by the list or copied with a key colour. Both public overloads share the helpers for these steps
 * and differ in the canvas used for measuring, the disabled list and the way alpha lists are
 * drawn. The place must be found first, because that step also rejects a bar without images, and
 * the list choice relies on it.
 */
#include "skin/graphics/tool_glyph.h"

#include <memory>

#include "framework/graphics/graphics.h"
#include "framework/vcl/bars.h"
#include "framework/vcl/customdraw.h"
#include "framework/vcl/imglist.h"
#include "platform/gdi/gdi.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/fast32.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/blending.h"

namespace skin {

namespace {

// The state index and the place of a tool button's image; false when the bar has no images.
bool ToolBtnImagePlace(fw::TToolBar* ToolBar, fw::TToolButton* Button, unsigned State, fw::TCanvas* Measure,
                       int& StateIndex, win::RECT& R) {
    // 0 is normal, 1 hot or other, 2 pressed or checked. Disabled counts as normal only when it is
    // the sole bit: together with cdsHot it gives 1.
    StateIndex = 1;
    if (State == 0 || State == fw::cdsDisabled)
        StateIndex = 0;
    else if (State & (fw::cdsSelected | fw::cdsChecked))
        StateIndex = 2;
    fw::TCustomImageList* images = ToolBar->Images();
    if (images == nullptr) return false;
    const int iw = images->Width(), ih = images->Height();
    if (ToolBar->List()) {
        R.left = 5;
        R.top = (Button->Height() - ih) / 2;
    } else {
        // Centred plus one pixel, and 8 further left for a drop-down button: a 16-pixel image in a
        // 40-pixel button starts at 13, or at 5 with the drop-down style.
        R.left = (Button->Width() - iw) / 2 + 1 - (Button->Style() == fw::tbsDropDown ? 8 : 0);
        // Room for one caption line is kept below the image, so the result depends on the font of
        // Measure. A button 40 high, an image of 16 and a text height of 13 give a top of 4.
        const int textH = ToolBar->ShowCaptions() ? Measure->TextHeight("A") + 3 : 0;
        R.top = (Button->Height() - ih - textH) / 2;
    }
    R.right = R.left + iw;
    R.bottom = R.top + ih;
    if (StateIndex == 2) win::OffsetRect(&R, 1, 1);
    return true;
}

// The hot list when the state is not normal and it holds the image, else the bar's images.
fw::TCustomImageList* ToolBtnList(fw::TToolBar* ToolBar, fw::TToolButton* Button, int StateIndex) {
    // A hot list shorter than the normal one falls back to the bar's images. A negative index
    // passes this test, so callers check the index against the list they get.
    if (StateIndex != 0 && ToolBar->HotImages() != nullptr &&
        Button->ImageIndex() < ToolBar->HotImages()->Count())
        return ToolBar->HotImages();
    return ToolBar->Images();
}

// An image of a plain list copied over Bmp, keyed by the background colour of the bar's images.
void CopyListImage(fw::TToolBar* ToolBar, fw::TCustomImageList* List, int Index, fw::TBitmap* Bmp, int X,
                   int Y) {
    auto bmp = CreateBmp32(List->Width(), List->Height());
    const fw::TColor bk = ToolBar->Images() != nullptr ? ToolBar->Images()->BkColor() : fw::clNone;
    // The key must be a real RGB value to match pixels, so system colours are resolved first.
    // Image pixels that happen to have the key colour are left out as well.
    const fw::TColor key = bk == fw::clNone ? static_cast<fw::TColor>(sFuchsia) : fw::ColorToRGB(bk);
    bmp->Canvas()->Brush()->SetColor(key);
    bmp->Canvas()->FillRect(win::RECT{0, 0, bmp->Width(), bmp->Height()});
    List->Draw(bmp->Canvas(), 0, 0, Index, true);
    CopyTransBitmaps(Bmp, bmp.get(), X, Y, TsColor::FromC(key));
}

}  // namespace

void CopyToolBtnGlyph(fw::TToolBar* ToolBar, fw::TToolButton* Button, unsigned State, fw::TBitmap* Bmp) {
    if (ToolBar == nullptr || Button == nullptr || Bmp == nullptr) return;
    int stateIndex = 0;
    win::RECT r{};
    if (!ToolBtnImagePlace(ToolBar, Button, State, Bmp->Canvas(), stateIndex, r)) return;
    fw::TCustomImageList* list = ToolBtnList(ToolBar, Button, stateIndex);
    if (Button->ImageIndex() < 0 || Button->ImageIndex() >= list->Count()) return;
    if (list->Is<TsAlphaImageList>()) {
        // Hot goes before checked here, so a button that is both takes cell 1, although its image
        // is still shifted by the pixel for state index 2.
        const int cell = (State & fw::cdsHot) ? 1 : (State & fw::cdsChecked) ? 2 : 0;
        DrawAlphaImgList(list, Bmp, r.left, r.top, Button->ImageIndex(), 0, fw::clNone, cell, 1, false);
        return;
    }
    CopyListImage(ToolBar, list, Button->ImageIndex(), Bmp, r.left, r.top);
}

void CopyToolBtnGlyph(fw::TToolBar* ToolBar, TsCommonData* BarSkinData, fw::TToolButton* Button,
                      unsigned State, fw::TBitmap* Bmp) {
    if (ToolBar == nullptr || Button == nullptr || Bmp == nullptr) return;
    fw::TCanvas* measure = BarSkinData != nullptr && BarSkinData->CacheBitmap != nullptr
                               ? BarSkinData->CacheBitmap->Canvas()
                               : Bmp->Canvas();
    int stateIndex = 0;
    win::RECT r{};
    if (!ToolBtnImagePlace(ToolBar, Button, State, measure, stateIndex, r)) return;
    fw::TCustomImageList* list = ToolBtnList(ToolBar, Button, stateIndex);
    // This replaces the hot or normal list after the place was computed from the size of Images.
    // The index check has to follow, since this list may hold fewer images.
    if (!Button->Enabled() && ToolBar->DisabledImages() != nullptr) list = ToolBar->DisabledImages();
    if (Button->ImageIndex() < 0 || Button->ImageIndex() >= list->Count()) return;
    const bool skinned = BarSkinData != nullptr && BarSkinData->Skinned();
    if (list->Is<TsAlphaImageList>() || !skinned) {
        list->Draw(Bmp->Canvas(), r.left, r.top, Button->ImageIndex(), true);
        return;
    }
    CopyListImage(ToolBar, list, Button->ImageIndex(), Bmp, r.left, r.top);
}

}  // namespace skin
