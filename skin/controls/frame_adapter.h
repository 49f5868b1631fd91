// The frame adapter: skins a frame (a TCustomFrame) that has no skin state of its own. It is owned
// by the frame and holds the frame's skin state (control-type code 226, section "GROUPBOX").
#pragma once

#include <memory>

#include "framework/rtl/classes.h"

namespace skin {

class TsCommonData;

// Text of the refusal of an owner that is not a frame.
extern const char* const sFrameAdapterFramesOnly;

class TsFrameAdapter : public fw::TComponent {
    FW_CLASS(TsFrameAdapter, fw::TComponent)
public:
    // AOwner must be a frame (fw::EInvalidOperation otherwise).
    explicit TsFrameAdapter(fw::TComponent* AOwner);
    ~TsFrameAdapter() override;
    TsCommonData* SkinData() const { return skinData_.get(); }

private:
    std::unique_ptr<TsCommonData> skinData_;
};

}  // namespace skin
