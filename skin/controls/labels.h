// The library's skinned labels.
#pragma once

#include "framework/vcl/stdctrls.h"

namespace skin {

// Base class of the library's own skinned labels (the control adapter leaves them alone).
class TsCustomLabel : public fw::TCustomLabel {
    FW_CLASS(TsCustomLabel, fw::TCustomLabel)
public:
    explicit TsCustomLabel(fw::TComponent* AOwner);
    // Paint the caption in the skin's font colour.
    bool UseSkinColor() const { return useSkinColor_; }
    void SetUseSkinColor(bool Value);

private:
    bool useSkinColor_ = true;
};

class TsLabel : public TsCustomLabel {
    FW_CLASS(TsLabel, TsCustomLabel)
public:
    using TsCustomLabel::TsCustomLabel;
};

// The label control of a bound label (TsBoundLabel, skin/core/bound_label.h): a TsLabel that keeps
// its partner.
class TsEditLabel : public TsLabel {
    FW_CLASS(TsEditLabel, TsLabel)
public:
    TsEditLabel(fw::TComponent* AOwner, fw::TObject* BoundLabel);
    ~TsEditLabel() override;
    fw::TObject* BoundLabel() const { return boundLabel_; }

private:
    fw::TObject* boundLabel_;
};

}  // namespace skin
