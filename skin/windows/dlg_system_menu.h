// The skinned system menu of a dialog skinned by handle: the dialog loses its window menu with
// WS_SYSMENU while skinned, so its handler shows this popup menu instead. Its six items send the
// usual window commands to the dialog; the skin's menu painter draws it like every skinned popup.
#pragma once

#include "skin/forms/system_menu.h"

namespace fw {
class TMenuItem;
}

namespace skin {

class TmvDialogWnd;

/// The skinned system menu of a dialog skinned by handle, shown by its handler instead of the window menu;
/// its items send the window commands (restore, move, size, minimize, maximize, close) to the dialog. The
/// dialog handler owns it.
class TmvSystemMenu : public TsCustomSysMenu {
    FW_CLASS(TmvSystemMenu, TsCustomSysMenu)
public:
    /// Makes the menu and its six items, owned by AOwner.
    explicit TmvSystemMenu(fw::TComponent* AOwner);

    /// The dialog handler the menu belongs to; set right after construction.
    TmvDialogWnd* DlgWnd = nullptr;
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

    /// Whether the close item shows: when the dialog has a close button.
    bool VisibleClose() const override;
    /// A dialog shows no maximize item.
    bool VisibleMax() const override { return false; }
    /// A dialog shows no minimize item.
    bool VisibleMin() const override { return false; }
    /// A dialog's maximize item is disabled.
    bool EnabledMax() const override { return false; }
    /// A dialog's minimize item is disabled.
    bool EnabledMin() const override { return false; }
    /// A dialog's restore item is disabled.
    bool EnabledRestore() const override { return false; }
    /// Whether the size item shows: for a sizeable dialog.
    bool VisibleSize() const;
    /// Whether the move item is enabled.
    bool EnabledMove() const;
    /// Whether the size item is enabled.
    bool EnabledSize() const;
    /// Visibility and enabling of the items from the dialog's state.
    void UpdateItems();

    /// The restore item's click: sends SC_RESTORE to the dialog.
    void RestoreClick(fw::TObject* Sender);
    /// The move item's click: sends SC_MOVE to the dialog.
    void MoveClick(fw::TObject* Sender);
    /// The size item's click: sends SC_SIZE to the dialog.
    void SizeClick(fw::TObject* Sender);
    /// The minimize item's click: sends SC_MINIMIZE to the dialog.
    void MinClick(fw::TObject* Sender);
    /// The maximize item's click: sends SC_MAXIMIZE to the dialog.
    void MaxClick(fw::TObject* Sender);
    /// The close item's click: sends SC_CLOSE to the dialog.
    void CloseClick(fw::TObject* Sender);

private:
    void Send(unsigned Command) const;
};

}  // namespace skin
