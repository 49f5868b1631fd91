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
#include "skin/core/menu_skin.h"
#include "skin/core/menu_support.h"

namespace skin {

class TsSkinManager;
class TsSkinProvider;

enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };
using TsMenuManagerDrawItemEvent =
    fw::TMethod<void(fw::TObject* Sender, fw::TCanvas* ACanvas, win::RECT ARect, fw::TOwnerDrawState State,
                     TsMenuItemType ItemType)>;

// One cached popup background: the whole popup window (frame included) painted once while the
// popup is open; items copy from it.
struct TmvMenuInfo {
    fw::TMenuItem* FirstItem = nullptr;  // the first item of the popup menu (the key)
    fw::TBitmap* BgBitmap = nullptr;     // owned by the cache entry
    win::HWND MenuWnd = nullptr;         // the popup window it was made for, or none
    bool ShowsExtraLine = false;
};

// A cached popup background with the bitmap it owns.
struct TmvMenuCacheEntry : TmvMenuInfo {
    TmvMenuCacheEntry(const TmvMenuInfo& Info, std::unique_ptr<fw::TBitmap> Bg)
        : TmvMenuInfo(Info), OwnedBg(std::move(Bg)) {}
    std::unique_ptr<fw::TBitmap> OwnedBg;
};

// Frees every cached background.
void ClearCache();
void DeleteUnusedBmps(bool all);

class TsSkinableMenus : public fw::TPersistent, public TsMenuSkin {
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

    // The manager's view of the painter (skin/core/menu_skin.h).
    TsSkinableMenus* Menus() override { return this; }
    bool ItemsOwnerDrawn() const override { return OwnerDrawOn; }
    void ResetSkinBorderWidth() override { SkinBorderWidth = -1; }

    // Hooks or unhooks every menu of the application when the value changes.
    void SetActive(bool value);
    // SetActive with the manager's skin state.
    void UpdateMenus();
    void InitItems(bool value) override;
    void HookItem(fw::TMenuItem* item, bool value);
    void HookPopupMenu(fw::TPopupMenu* menu, bool value) override;
    void InitItem(fw::TMenuItem* item, bool value);
    void InitMenuLine(fw::TMainMenu* menu, bool value);

    // The handlers bound to the items of hooked menus.
    virtual void sAdvancedDrawItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                   fw::TOwnerDrawState state);
    virtual void sAdvancedDrawLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                       fw::TOwnerDrawState state);
    void sMeasureItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height);
    void sMeasureLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height);

    // ---- Measuring ----
    int GetItemHeight(fw::TCanvas* aCanvas, fw::TMenuItem* item);
    int ParentHeight(fw::TCanvas* aCanvas, fw::TMenuItem* item);
    int ParentWidth(fw::TCanvas* aCanvas, fw::TMenuItem* item);
    int GetItemWidth(fw::TCanvas* aCanvas, fw::TMenuItem* item, const TmvMenuInfo& info);
    bool IsDivText(fw::TMenuItem* item) const;
    bool IsTopLine(fw::TMenuItem* item) const;
    bool IsPopupItem(fw::TMenuItem* item) const;
    bool LastItem(fw::TMenuItem*) const { return false; }
    bool IsOpened(fw::TMenuItem*) const { return false; }
    int CursorMarginH() const { return BorderWidth; }
    int CursorMarginV() const { return 0; }
    win::RECT ItemRect(fw::TMenuItem* item, win::RECT r) const;

    // ---- Popup backgrounds ----
    TmvMenuInfo GetMenuInfo(fw::TMenuItem* item, int w, int h, win::HWND popupWnd);
    void PrepareMenuBG(fw::TMenuItem* item, int width, int height, win::HWND popupWnd);
    void DrawWndBorder(win::HWND popupWnd, fw::TBitmap* background);
    int GetSkinBorderWidth();
    int ExtraWidth(const TmvMenuInfo& info) const;
    // The answers of the manager's main-window hook to 0xBCB3 (lParam: an item whose popup
    // window is to get its region) and 0xBCB4 (lParam: the popup window).
    void BorderRequest(win::UINT msg, win::LPARAM lParam) override;

    // ---- Painting ----
    void PaintDivider(fw::TCanvas* aCanvas, win::RECT aRect, fw::TMenuItem* item, fw::TBitmap* background,
                      const TmvMenuInfo& info);
    void PaintCaption(fw::TCanvas* aCanvas, win::RECT aRect, fw::TMenuItem* item, fw::TBitmap* background,
                      const TmvMenuInfo& info);
    // A top-line item painted over the image of the menu line: (left, top) is the item's place in
    // menuBar; extended borders write the caption keeping the bitmap's alpha.
    void PaintLineItem(fw::TMenuItem* item, fw::TCanvas* aCanvas, win::RECT aRect, fw::TOwnerDrawState state,
                       fw::TBitmap* menuBar, int left, int top, bool extended, bool rightToLeft);

    static void Publish(fw::TPublisher<TsSkinableMenus>& p);

private:
    void SetItemFont(fw::TCanvas* aCanvas, fw::TMenuItem* item, bool charsetAndBold);
    // Steps of sAdvancedDrawItem.
    void NoteDropDownMenuShown();
    void PaintFrameStrips(win::HWND menuWnd, fw::TMenuItem* item, fw::TBitmap* bg, win::RECT aRect, int ew);
    void PaintCheckMark(fw::TBitmap* itemBmp, fw::TMenuItem* item, bool rightAligned, bool selected);
    void PaintItemGlyph(fw::TBitmap* itemBmp, fw::TMenuItem* item, win::RECT aRect, fw::TOwnerDrawState state,
                        bool rightAligned, bool hot, int menuItemIndex, int extraWidth);
    void PaintItemText(fw::TBitmap* itemBmp, fw::TMenuItem* item, win::RECT aRect, fw::TOwnerDrawState state,
                       bool rightAligned, bool rtlReading, bool hot, int menuItemIndex, int extraWidth);
    bool AskExtraLine(fw::TMenuItem* firstItem);
    // The command of the item last posted with 0xBCB3: the answer uses the item only while the
    // command still names it, so an item freed before the answer is not touched.
    win::UINT postedCommand_ = 0;
    fw::TAdvancedMenuDrawItemEvent DrawHandler();
    fw::TAdvancedMenuDrawItemEvent LineDrawHandler();
    void ApplyRule(fw::TMenuItem* item, bool on);
    void ApplyRuleDeep(fw::TMenuItem* item, bool on, bool skipTopLine);
    std::unique_ptr<fw::TFont> captionFont_;
};

// The menu painter of a new manager (the menu painter factory's MakeMenuSkin).
std::unique_ptr<TsMenuSkin> MakeSkinableMenus(TsSkinManager* Manager);

// A top-line item is a direct item of a main menu.
bool IsTopLine(fw::TMenuItem* item);
// The item stands in a later column of its menu (it or an item before it starts a column).
bool Breaked(fw::TMenuItem* item);
// The size of the glyph column of the item's menu (the item's own bitmap when it has one).
win::POINT GlyphSize(fw::TMenuItem* item, bool zeroWhenEmpty);
// The first item of the item's parent (the item itself without parent).
fw::TMenuItem* GetFirstItem(fw::TMenuItem* item);
// The active child of the MDI parent form is maximized and shows its icon in the menu line.
bool ChildIconPresent();

}  // namespace skin
