/*
 * Shapes a popup window to its skin. UpdateRegion subtracts the border mask's transparent corners
 * from the window rectangle, and WndProc calls it on WM_NCPAINT before the form's own handling, so
 * the shape follows the current size and skin.
 */
#include "skin/compound/popup_form.h"

#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/graphics/bg_info.h"

namespace skin {

TsPopupForm::TsPopupForm(fw::TComponent* AOwner) : fw::TForm(AOwner) {
    SetTag(kLibraryFormTag);
}

void TsPopupForm::CreateParams(fw::TCreateParams& Params) {
    fw::TForm::CreateParams(Params);
    Params.WindowClass.style |= win::CS_DROPSHADOW;
}

TsSkinManager* TsPopupForm::Manager() const {
    if (regionSkinData_ != nullptr) return regionSkinData_->GetSkinManager();
    return DefaultManager;
}

void TsPopupForm::UpdateRegion() {
    if (!HandleAllocated()) return;
    TsSkinArrays* m = SkinOf(Manager());
    if (regionSkinData_ == nullptr || m == nullptr || !m->IsValidImgIndex(regionSkinData_->BorderMaskIndex)) {
        // A null region removes an earlier shape, so the window is a full rectangle again.
        win::SetWindowRgn(Handle(), nullptr, win::FALSE);
        return;
    }
    const TsMaskData& md = *m->MaskAt(regionSkinData_->BorderMaskIndex);
    TAOR corners;
    // The first call collects the top corners, the second the bottom ones: with a height of 200
    // and a WB of 6 these start at row 194.
    AddRgn(corners, Width(), md, 0, false);
    AddRgn(corners, Width(), md, Height() - md.WB, true);
    win::HRGN region = win::CreateRectRgn(0, 0, Width(), Height());
    for (const win::RECT& r : corners) {
        win::HRGN cut = win::CreateRectRgnIndirect(&r);
        win::CombineRgn(region, region, cut, win::RGN_DIFF);
        win::DeleteObject(cut);
    }
    // The window owns the region from here on.
    win::SetWindowRgn(Handle(), region, win::FALSE);
}

void TsPopupForm::WndProc(fw::TMessage& m) {
    switch (m.Msg) {
        case win::WM_ERASEBKGND:
            if (DefaultManager != nullptr && LookOf(DefaultManager)->Active()) {
                // A result of 1 tells Windows that the background is already erased.
                m.Result = 1;
                return;
            }
            break;
        case win::WM_NCPAINT:
            if (TsSkinManager* manager = Manager(); manager != nullptr && LookOf(manager)->Active())
                UpdateRegion();
            break;
        default:
            break;
    }
    fw::TForm::WndProc(m);
}

}  // namespace skin
