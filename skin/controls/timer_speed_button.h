// TsTimerSpeedButton: a small skinned speed button as wide as it is high less 4 pixels (the
// month and year arrows of the month calendar).
#pragma once

#include "skin/controls/speed_button.h"

namespace skin {

/// A small skinned speed button, as wide as it is high less 4 pixels: the month and year arrows of
/// the month calendar.
class TsTimerSpeedButton : public TsSpeedButton {
    FW_CLASS(TsTimerSpeedButton, TsSpeedButton)
public:
    /// Makes the button, owned by `AOwner`, and gives it its width.
    explicit TsTimerSpeedButton(fw::TComponent* AOwner) : TsSpeedButton(AOwner) { SetWidth(Height() - 4); }
};

}  // namespace skin
