// The skinned system menu of a form and the tests of which of its commands are visible and enabled
// (the title buttons and the hit test read them too).
#pragma once

#include "framework/vcl/menus.h"

namespace skin {

class TsSkinProvider;

class TsSystemMenu : public fw::TPopupMenu {
    FW_CLASS(TsSystemMenu, fw::TPopupMenu)
public:
    explicit TsSystemMenu(TsSkinProvider* Provider);
    TsSkinProvider* Provider() const { return provider_; }

    virtual bool VisibleClose() const;
    virtual bool VisibleMax() const;
    virtual bool VisibleMin() const;
    virtual bool VisibleRestore() const;
    virtual bool VisibleSize() const;
    virtual bool EnabledMax() const;
    virtual bool EnabledMin() const;
    virtual bool EnabledRestore() const;

private:
    TsSkinProvider* provider_;
};

}  // namespace skin
