// The skinned speed button: a graphic control with its own skin data (control-type code 92).
#pragma once

#include <memory>

#include "framework/vcl/controls.h"
#include "skin/core/common_data.h"

namespace skin {

class TsSpeedButton : public fw::TGraphicControl {
    FW_CLASS(TsSpeedButton, fw::TGraphicControl)
public:
    explicit TsSpeedButton(fw::TComponent* AOwner);
    ~TsSpeedButton() override;
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;

private:
    std::unique_ptr<TsCtrlSkinData> skinData_;
};

}  // namespace skin
