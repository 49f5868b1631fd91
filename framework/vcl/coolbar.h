/// @file
/// TCoolBar: a bar of bands that holds tool bars and other controls, aligned to the top of its form.
#pragma once

#include "framework/vcl/controls.h"

namespace fw {

/// A bar of bands that holds tool bars and other controls, aligned to the top of its form.
class TCoolBar : public TWinControl {
    FW_CLASS(TCoolBar, TWinControl)
public:
    /// A cool bar owned by owner.
    explicit TCoolBar(TComponent* owner);
    ~TCoolBar() override;

protected:
    void CreateParams(TCreateParams& params) override;
};

}  // namespace fw
