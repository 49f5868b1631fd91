#include "skin/forms/skin_provider.h"

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "skin/core/messages.h"
#include "skin/core/skinned_forms.h"

namespace skin {

TsSkinProvider::TsSkinProvider(fw::TComponent* AOwner) : fw::TComponent(AOwner) {
    skinData_ = std::make_unique<TsCommonData>(this, true);
    skinData_->CtrlCode = 224;
    if (skinData_->SkinSection().empty() || skinData_->SkinSection() == ClassName()) skinData_->SetSkinSection("FORM");
    if (AOwner != nullptr && AOwner->Is<fw::TCustomForm>()) {
        form_ = static_cast<fw::TCustomForm*>(AOwner);
        savedWndProc_ = form_->WindowProc;
        form_->WindowProc = fw::TWndMethod(this, &TsSkinProvider::NewWndProc);
        IntSkinForm(form_);
    }
}

TsSkinProvider::~TsSkinProvider() {
    if (form_ != nullptr) {
        IntUnSkinForm(form_);
        form_->WindowProc = savedWndProc_;
    }
}

void TsSkinProvider::NewWndProc(fw::TMessage& Message) {
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(Message.WParam)) {
            case SKC_GETPROVIDER: Message.Result = reinterpret_cast<win::LRESULT>(this); return;
            case SKC_ISSKINNED: Message.Result = 1; return;
            case SKC_GETCOLOR: Message.Result = static_cast<win::LRESULT>(GetBGColor(skinData_.get(), 0, nullptr)); return;
            default: break;
        }
    }
    if (savedWndProc_) savedWndProc_(Message);
}

void TsSkinProvider::DsgnWndProc(fw::TMessage& Message) {
    if (Message.Msg == SM_MORVANTCMD) CommonMessage(Message, skinData_.get());
}

}  // namespace skin
