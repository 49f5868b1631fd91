// The skinned system menu of a form and the tests of which of its commands are visible and enabled
// (the title buttons and the hit test read them too).
//
// The menu mirrors the window's own system menu: restore, move, size, minimize, maximize, the
// application's items of that menu (caption, shortcut and command id) and close, plus, on request,
// a submenu that lists the skins of the manager (a new column every 20 names).
#pragma once

#include "framework/vcl/menus.h"

namespace fw {
class TCustomForm;
}  // namespace fw

namespace skin {

class TsSkinProvider;

/// The common base of the skinned system menus: the six questions every owner of a frame asks.
/// The frame's owner (provider or dialog handler) owns the menu.
class TsCustomSysMenu : public fw::TPopupMenu {
    FW_CLASS(TsCustomSysMenu, fw::TPopupMenu)
public:
    /// Makes the menu owned by AOwner.
    explicit TsCustomSysMenu(fw::TComponent* AOwner) : fw::TPopupMenu(AOwner) {}
    /// Whether the close item (and the close button) shows.
    virtual bool VisibleClose() const = 0;
    /// Whether the maximize item shows.
    virtual bool VisibleMax() const = 0;
    /// Whether the minimize item shows.
    virtual bool VisibleMin() const = 0;
    /// Whether the maximize item is enabled.
    virtual bool EnabledMax() const = 0;
    /// Whether the minimize item is enabled.
    virtual bool EnabledMin() const = 0;
    /// Whether the restore item is enabled.
    virtual bool EnabledRestore() const = 0;
};

/// The skinned system menu of a form: it mirrors the window's own system menu (restore, move, size, minimize,
/// maximize, the application's items and close) and can list the manager's skins. The provider owns it.
class TsSystemMenu : public TsCustomSysMenu {
    FW_CLASS(TsSystemMenu, TsCustomSysMenu)
public:
    /// Makes the menu of Provider's form.
    explicit TsSystemMenu(TsSkinProvider* Provider);
    /// The provider of the form; not owned.
    TsSkinProvider* Provider() const { return provider_; }

    /// Whether the close item shows: while the provider has taken the window's own system menu (WS_SYSMENU).
    bool VisibleClose() const override;
    /// Whether the maximize item shows.
    bool VisibleMax() const override;
    /// Whether the minimize item shows.
    bool VisibleMin() const override;
    /// Whether the maximize item is enabled.
    bool EnabledMax() const override;
    /// Whether the minimize item is enabled.
    bool EnabledMin() const override;
    /// Whether the restore item is enabled.
    bool EnabledRestore() const override;
    /// Whether the restore item shows: for an MDI child or a form with a full frame that shows a close item.
    virtual bool VisibleRestore() const;
    /// Whether the size item shows: for an MDI child, a form with a full frame or a sizeable tool window.
    virtual bool VisibleSize() const;
    /// Whether the move item is enabled: the form is not maximized.
    bool EnabledMove() const;
    /// Whether the size item is enabled.
    bool EnabledSize() const;

    /// Rebuilds the items from the window's system menu (no items when the window has none).
    void Generate();
    /// Inserts the skin-selection submenu at the top (nothing without a manager or skins).
    void MakeSkinItems();
    /// Regenerates when Full or when there is no close item, then sets visibility and enabled state.
    void UpdateItems(bool Full = false);
    /// Nothing: the items have no glyphs of their own.
    void UpdateGlyphs() {}

    /// The close item's click: sends SC_CLOSE to the form.
    void CloseClick(fw::TObject* Sender);
    /// The maximize item's click: sends SC_MAXIMIZE to the form.
    void MaxClick(fw::TObject* Sender);
    /// The minimize item's click: sends SC_MINIMIZE to the form.
    void MinClick(fw::TObject* Sender);
    /// The move item's click: sends SC_MOVE to the form.
    void MoveClick(fw::TObject* Sender);
    /// The restore item's click: sends SC_RESTORE to the form.
    void RestoreClick(fw::TObject* Sender);
    /// The size item's click: sends SC_SIZE to the form.
    void SizeClick(fw::TObject* Sender);
    /// The click of an item the application added: posts its command (the item's Tag) to the form.
    void ExtClick(fw::TObject* Sender);
    /// The click of an item of the skin submenu: the manager takes that skin.
    void SkinSelect(fw::TObject* Sender);

    int ExtraCount = 0;  ///< The number of items the application added to the window's system menu.
    TsSkinProvider* OwnerProvider = nullptr;  ///< The provider of the form; not owned.
    fw::TCustomForm* OwnerForm = nullptr;     ///< The form; not owned.
    /// The menu's items (owned by the menu): restore.
    fw::TMenuItem* ItemRestore = nullptr;
    /// Move.
    fw::TMenuItem* ItemMove = nullptr;
    /// Size.
    fw::TMenuItem* ItemSize = nullptr;
    /// Minimize.
    fw::TMenuItem* ItemMinimize = nullptr;
    /// Maximize.
    fw::TMenuItem* ItemMaximize = nullptr;
    /// Close.
    fw::TMenuItem* ItemClose = nullptr;

private:
    void Send(unsigned Command);
    TsSkinProvider* provider_;
};

}  // namespace skin
