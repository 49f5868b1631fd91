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

class TmvSystemMenu : public TsCustomSysMenu {
    FW_CLASS(TmvSystemMenu, TsCustomSysMenu)
public:
    explicit TmvSystemMenu(fw::TComponent* AOwner);

    // The dialog handler the menu belongs to; set right after construction.
    TmvDialogWnd* DlgWnd = nullptr;
    fw::TMenuItem* ItemRestore = nullptr;
    fw::TMenuItem* ItemMove = nullptr;
    fw::TMenuItem* ItemSize = nullptr;
    fw::TMenuItem* ItemMinimize = nullptr;
    fw::TMenuItem* ItemMaximize = nullptr;
    fw::TMenuItem* ItemClose = nullptr;

    bool VisibleClose() const override;
    bool VisibleMax() const override { return false; }
    bool VisibleMin() const override { return false; }
    bool EnabledMax() const override { return false; }
    bool EnabledMin() const override { return false; }
    bool EnabledRestore() const override { return false; }
    bool VisibleSize() const;
    bool EnabledMove() const;
    bool EnabledSize() const;
    // Visibility and enabling of the items from the dialog's state.
    void UpdateItems();

    void RestoreClick(fw::TObject* Sender);
    void MoveClick(fw::TObject* Sender);
    void SizeClick(fw::TObject* Sender);
    void MinClick(fw::TObject* Sender);
    void MaxClick(fw::TObject* Sender);
    void CloseClick(fw::TObject* Sender);

private:
    void Send(unsigned Command) const;
};

}  // namespace skin
