/*
 * Binds a handler to an existing window and settles which skin state and manager it uses, noting
 * whether it must free that state itself.
 */
#include "skin/windows/sb_utils.h"

#include "skin/core/common_data.h"

namespace skin {

TmvMainWnd::TmvMainWnd(win::HWND Wnd, TsCommonData* SkinData_, TsSkinManager* SkinManager,
                       const std::string& SkinSection, bool /*Repaint*/)
    : WndHandle(Wnd) {
    if (SkinData_ == nullptr) {
        SkinData = new TsCommonData(this, true);
        SkinData->CtrlCode = 0;
        OwnsSkinData = true;
    } else {
        SkinData = SkinData_;
    }
    // Comes after SkinData is set, because a null SkinManager is resolved through it.
    Manager = SkinManager != nullptr ? SkinManager : SkinData->GetSkinManager();
    if (SkinData->SkinSection().empty() && !SkinSection.empty()) SkinData->SetSkinSection(SkinSection);
}

TmvMainWnd::~TmvMainWnd() {
    Detached = true;
    if (OwnsSkinData) delete SkinData;
    SkinData = nullptr;
}

}  // namespace skin
