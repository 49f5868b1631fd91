// The extended-border window of a skinned form: the skin's wide frame and shadow drawn around the
// form by a layered window. The form metrics read its geometry through this object.
#pragma once

#include "platform/sys/wintypes.h"

namespace skin {

class TsSkinManager;
class TsSkinProvider;

class TmvBorderForm {
public:
    explicit TmvBorderForm(TsSkinProvider* Owner) : OwnerProvider(Owner) {}
    TsSkinProvider* const OwnerProvider;

    // The served form's window, 0 when it has none.
    win::HWND OwnerHandle() const;
    int CaptionHeight(bool CheckSkin) const;
    // The manager of the served form's skin, or null.
    TsSkinManager* SkinManager() const;
};

}  // namespace skin
