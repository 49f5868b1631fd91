#include "skin/controls/speed_button.h"

namespace skin {

TsSpeedButton::TsSpeedButton(fw::TComponent* AOwner) : fw::TGraphicControl(AOwner) {
    skinData_ = std::make_unique<TsCtrlSkinData>(this, true);
    skinData_->CtrlCode = 92;
}

TsSpeedButton::~TsSpeedButton() = default;

void TsSpeedButton::Loaded() {
    fw::TGraphicControl::Loaded();
    skinData_->Loaded();
}

void TsSpeedButton::WndProc(fw::TMessage& Message) {
    // The button's own hot state ends when the mouse leaves it.
    if (Message.Msg == fw::CM_MOUSELEAVE) skinData_->Hovered = false;
    fw::TGraphicControl::WndProc(Message);
}

}  // namespace skin
