#include "skin/controls/frame_adapter.h"

#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/menus.h"

namespace skin {

const char* const sFrameAdapterFramesOnly = "TsFrameAdapter may be used with frames only!";

TsFrameAdapter::TsFrameAdapter(fw::TComponent* AOwner) : fw::TComponent(nullptr) {
    if (AOwner == nullptr || !AOwner->Is<fw::TCustomFrame>())
        throw fw::EInvalidOperation(sFrameAdapterFramesOnly);
    auto* frame = static_cast<fw::TCustomFrame*>(AOwner);
    skinData_ = std::make_unique<TsCommonData>(this, true);
    skinData_->CtrlCode = 226;
    skinData_->HostControl = frame;
    skinData_->HostObject = frame;
    if (skinData_->SkinSection().empty() || skinData_->SkinSection() == ClassName())
        skinData_->SetSkinSection("GROUPBOX");
    AOwner->InsertComponent(this);
    skinData_->UpdateIndexes();
    TsSkinManager* manager = skinData_->GetSkinManager();
    if (manager != nullptr && manager->SkinableMenus() != nullptr && frame->PopupMenu() != nullptr)
        manager->SkinableMenus()->HookPopupMenu(frame->PopupMenu(), manager->Active());
    frame->Invalidate();
}

TsFrameAdapter::~TsFrameAdapter() = default;

}  // namespace skin
