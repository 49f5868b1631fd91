// The menu painter of a skin manager as the manager and the skin states see it. The painter itself
// (TsSkinableMenus, skin/forms/menus.h) measures and paints from the loaded skin; the manager owns
// it through this interface, makes it through the menu painter factory when it is made; the code
// above reaches the whole painter through Menus().
#pragma once

#include "platform/sys/wintypes.h"

namespace fw {
class TPopupMenu;
}

namespace skin {

class TsSkinableMenus;

/// The menu painter of a skin manager as the manager and the skin states see it; the manager owns it through
/// this interface.
class TsMenuSkin {
public:
    /// An empty painter.
    TsMenuSkin() = default;
    /// Not copyable.
    TsMenuSkin(const TsMenuSkin&) = delete;
    /// Not copyable.
    TsMenuSkin& operator=(const TsMenuSkin&) = delete;
    /// Frees the painter.
    virtual ~TsMenuSkin() = default;

    /// The painter itself.
    virtual TsSkinableMenus* Menus() = 0;
    /// Skins (Value true, when the manager skins popups) or gives back the items of a popup menu.
    virtual void HookPopupMenu(fw::TPopupMenu* Menu, bool Value) = 0;
    /// Skins or gives back the items of every menu of the application.
    virtual void InitItems(bool Value) = 0;
    /// The value the items were last skinned or given back with (InitItems).
    virtual bool ItemsOwnerDrawn() const = 0;
    /// The skin's menu border width is read again at its next use (after a skin was announced).
    virtual void ResetSkinBorderWidth() = 0;
    /// The answer to the manager's main-window messages 0xBCB3 and 0xBCB4: a popup window's border.
    virtual void BorderRequest(win::UINT Msg, win::LPARAM LParam) = 0;
};

}  // namespace skin
