// The skin provider of a form: the component that has the form's frame painted from the skin.
//
// It exists once per form and owns the form's skin state (section "FORM", control-type code 224).
// While it exists the form is in the registry of skinned forms (skin/core/skinned_forms.h), so
// skin commands reach it, and the form answers SKC_GETPROVIDER with it and SKC_ISSKINNED with 1.
#pragma once

#include <memory>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "skin/core/common_data.h"

namespace fw {
class TBitmap;
class TCustomForm;
}  // namespace fw

namespace skin {

class TsSkinProvider : public fw::TComponent {
    FW_CLASS(TsSkinProvider, fw::TComponent)
public:
    // AOwner: the form (another owner gets a provider that skins nothing).
    explicit TsSkinProvider(fw::TComponent* AOwner);
    ~TsSkinProvider() override;

    TsCommonData* SkinData() const { return skinData_.get(); }
    fw::TCustomForm* Form() const { return form_; }
    // The provider paints the form's non-client area.
    bool DrawNonClientArea() const { return drawNonClientArea_; }
    void SetDrawNonClientArea(bool Value) { drawNonClientArea_ = Value; }

    // Skin commands sent to the provider itself rather than to its form's window.
    void DsgnWndProc(fw::TMessage& Message);

    // An animated show of the form is running.
    bool ShowAnimating = false;
    // State bits; 0x1000: the image of a skin change was captured.
    unsigned StateBits = 0;
    // The image the cover window shows (owned), or null.
    std::unique_ptr<fw::TBitmap> CoverImage;

private:
    void NewWndProc(fw::TMessage& Message);
    std::unique_ptr<TsCommonData> skinData_;
    fw::TCustomForm* form_ = nullptr;
    fw::TWndMethod savedWndProc_;
    bool drawNonClientArea_ = true;
};

}  // namespace skin
