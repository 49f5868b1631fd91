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

// The common base of the skinned system menus: the six questions every owner of a frame asks.
class TsCustomSysMenu : public fw::TPopupMenu {
    FW_CLASS(TsCustomSysMenu, fw::TPopupMenu)
public:
    explicit TsCustomSysMenu(fw::TComponent* AOwner) : fw::TPopupMenu(AOwner) {}
    virtual bool VisibleClose() const = 0;
    virtual bool VisibleMax() const = 0;
    virtual bool VisibleMin() const = 0;
    virtual bool EnabledMax() const = 0;
    virtual bool EnabledMin() const = 0;
    virtual bool EnabledRestore() const = 0;
};

class TsSystemMenu : public TsCustomSysMenu {
    FW_CLASS(TsSystemMenu, TsCustomSysMenu)
public:
    explicit TsSystemMenu(TsSkinProvider* Provider);
    TsSkinProvider* Provider() const { return provider_; }

    bool VisibleClose() const override;
    bool VisibleMax() const override;
    bool VisibleMin() const override;
    bool EnabledMax() const override;
    bool EnabledMin() const override;
    bool EnabledRestore() const override;
    virtual bool VisibleRestore() const;
    virtual bool VisibleSize() const;
    bool EnabledMove() const;
    bool EnabledSize() const;

    // Rebuilds the items from the window's system menu (no items when the window has none).
    void Generate();
    // Inserts the skin-selection submenu at the top (nothing without a manager or skins).
    void MakeSkinItems();
    // Regenerates when Full or when there is no close item, then sets visibility and enabled state.
    void UpdateItems(bool Full = false);
    void UpdateGlyphs() {}

    void CloseClick(fw::TObject* Sender);
    void MaxClick(fw::TObject* Sender);
    void MinClick(fw::TObject* Sender);
    void MoveClick(fw::TObject* Sender);
    void RestoreClick(fw::TObject* Sender);
    void SizeClick(fw::TObject* Sender);
    void ExtClick(fw::TObject* Sender);
    void SkinSelect(fw::TObject* Sender);

    int ExtraCount = 0;
    TsSkinProvider* OwnerProvider = nullptr;
    fw::TCustomForm* OwnerForm = nullptr;
    fw::TMenuItem* ItemRestore = nullptr;
    fw::TMenuItem* ItemMove = nullptr;
    fw::TMenuItem* ItemSize = nullptr;
    fw::TMenuItem* ItemMinimize = nullptr;
    fw::TMenuItem* ItemMaximize = nullptr;
    fw::TMenuItem* ItemClose = nullptr;

private:
    void Send(unsigned Command);
    TsSkinProvider* provider_;
};

}  // namespace skin
