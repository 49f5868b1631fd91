/// @file
/// TCoolBar: a bar of bands that holds tool bars and other controls, aligned to the top of its form.
#pragma once

#include "framework/vcl/controls.h"

namespace fw {

class TCoolBar : public TWinControl {
    FW_CLASS(TCoolBar, TWinControl)
public:
    explicit TCoolBar(TComponent* owner);
    ~TCoolBar() override;

protected:
    void CreateParams(TCreateParams& params) override;
};

}  // namespace fw
