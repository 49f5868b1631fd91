#include "skin/controls/labels.h"

#include "skin/core/bound_label.h"

namespace skin {

TsCustomLabel::TsCustomLabel(fw::TComponent* AOwner) : fw::TCustomLabel(AOwner) {}

void TsCustomLabel::SetUseSkinColor(bool Value) {
    if (Value == useSkinColor_) return;
    useSkinColor_ = Value;
    Invalidate();
}

TsEditLabel::TsEditLabel(fw::TComponent* AOwner, fw::TObject* BoundLabel)
    : TsLabel(AOwner), boundLabel_(BoundLabel) {}

TsEditLabel::~TsEditLabel() {
    // Freed by its owner or its parent: the partner must not free it again.
    if (boundLabel_ != nullptr && boundLabel_->Is<TsBoundLabel>())
        static_cast<TsBoundLabel*>(boundLabel_)->LabelDestroyed(this);
}

}  // namespace skin
