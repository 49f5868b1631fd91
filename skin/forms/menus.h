// The menu painter of a skin manager: turns the application's menus into owner-drawn menus that
// are measured and painted from the loaded skin, and the menu options the manager publishes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/stdctrls.h"
#include "platform/sys/wintypes.h"

namespace skin {

class TsSkinManager;

enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };
using TsMenuManagerDrawItemEvent =
    fw::TMethod<void(fw::TObject* Sender, fw::TCanvas* ACanvas, win::RECT ARect, fw::TOwnerDrawState State,
                     TsMenuItemType ItemType)>;

// The menu options of the manager.
class TmvMenuSupport : public fw::TPersistent {
    FW_CLASS(TmvMenuSupport, fw::TPersistent)
public:
    TmvMenuSupport();
    ~TmvMenuSupport() override;
    TmvMenuSupport(const TmvMenuSupport&) = delete;
    TmvMenuSupport& operator=(const TmvMenuSupport&) = delete;

    std::string IcoLineSkin;  // section painted under the glyph column of popup menus
    bool UseExtraLine = false;
    int ExtraLineWidth = 32;
    fw::TFont* ExtraLineFont() const { return extraLineFont_.get(); }
    void SetExtraLineFont(fw::TFont* value);

    static void Publish(fw::TPublisher<TmvMenuSupport>& p);

private:
    std::unique_ptr<fw::TFont> extraLineFont_;
};

class TsSkinableMenus : public fw::TPersistent {
    FW_CLASS(TsSkinableMenus, fw::TPersistent)
public:
    explicit TsSkinableMenus(TsSkinManager* ownerManager);
    ~TsSkinableMenus() override;
    TsSkinableMenus(const TsSkinableMenus&) = delete;
    TsSkinableMenus& operator=(const TsSkinableMenus&) = delete;

    int Margin = 2;
    fw::TAlignment Alignment = fw::taLeftJustify;
    int BevelWidth = 0;
    int BorderWidth = 3;
    fw::TFont* CaptionFont() const { return captionFont_.get(); }
    void SetCaptionFont(fw::TFont* value);
    // -1 after each skin announcement: the next read recomputes it.
    int SkinBorderWidth = 0;
    int Spacing = 8;
    TsMenuManagerDrawItemEvent OnDrawItem;
    std::vector<win::RECT> BorderRects;
    bool OwnerDrawOn = false;
    TsSkinManager* OwnerManager = nullptr;
    bool RegionBusy = false;

    void SetAlignment(fw::TAlignment value) { Alignment = value; }
    void SetBevelWidth(int value) { BevelWidth = value; }
    void SetBorderWidth(int value) { BorderWidth = value; }

    // Hooks or unhooks every menu of the application when the value changes.
    void SetActive(bool value);
    // SetActive with the manager's skin state.
    void UpdateMenus();
    void InitItems(bool value);
    void HookItem(fw::TMenuItem* item, bool value);
    void HookPopupMenu(fw::TPopupMenu* menu, bool value);
    void InitItem(fw::TMenuItem* item, bool value);
    void InitMenuLine(fw::TMainMenu* menu, bool value);

    // The handlers bound to the items of hooked menus.
    virtual void sAdvancedDrawItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                   fw::TOwnerDrawState state);
    virtual void sAdvancedDrawLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                       fw::TOwnerDrawState state);
    void sMeasureItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height);
    void sMeasureLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height);

    static void Publish(fw::TPublisher<TsSkinableMenus>& p);

private:
    fw::TAdvancedMenuDrawItemEvent DrawHandler();
    fw::TAdvancedMenuDrawItemEvent LineDrawHandler();
    void ApplyRule(fw::TMenuItem* item, bool on);
    void ApplyRuleDeep(fw::TMenuItem* item, bool on, bool skipTopLine);
    std::unique_ptr<fw::TFont> captionFont_;
};

// A top-line item is a direct item of a main menu.
bool IsTopLine(fw::TMenuItem* item);

// Set while the library draws the items of an open popup menu; the popup-menu window handler
// paints the menu's frame only then, and clears it when a menu window is destroyed.
extern bool mvCanHookMenu;

}  // namespace skin
