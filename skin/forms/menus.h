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

/// The kind of a menu item as the painter draws it: a caption line, a divider, a plain item, or an item of a
/// menu line.
enum TsMenuItemType { smCaption, smDivider, smNormal, smTopLine };
/// The painter's OnDrawItem: the canvas, rectangle and state of an item painted and its kind.
using TsMenuManagerDrawItemEvent =
    fw::TMethod<void(fw::TObject* Sender, fw::TCanvas* ACanvas, win::RECT ARect, fw::TOwnerDrawState State,
                     TsMenuItemType ItemType)>;

/// One cached popup background: the whole popup window (frame included) painted once while the
/// popup is open; items copy from it.
struct TmvMenuInfo {
    fw::TMenuItem* FirstItem = nullptr;  ///< The first item of the popup menu (the key).
    fw::TBitmap* BgBitmap = nullptr;     ///< The background; owned by the cache entry.
    win::HWND MenuWnd = nullptr;         ///< The popup window it was made for, or none.
    bool ShowsExtraLine = false;         ///< True when the popup shows the extra line beside its items.
};

/// A cached popup background with the bitmap it owns.
struct TmvMenuCacheEntry : TmvMenuInfo {
    /// Takes Info and the background Bg, which the entry then owns.
    TmvMenuCacheEntry(const TmvMenuInfo& Info, std::unique_ptr<fw::TBitmap> Bg)
        : TmvMenuInfo(Info), OwnedBg(std::move(Bg)) {}
    std::unique_ptr<fw::TBitmap> OwnedBg;  ///< The background the entry owns.
};

/// Frees every cached background.
void ClearCache();
/// Frees every cached background (all of them, whatever all says).
void DeleteUnusedBmps(bool all);

/// The menu painter of a skin manager: it turns the application's menus into owner-drawn menus measured and
/// painted from the loaded skin, and holds the menu options the manager publishes. The manager owns it.
class TsSkinableMenus : public fw::TPersistent, public TsMenuSkin {
    FW_CLASS(TsSkinableMenus, fw::TPersistent)
public:
    /// Makes the painter of ownerManager (not owned).
    explicit TsSkinableMenus(TsSkinManager* ownerManager);
    /// Forgets the manager; the menus are not unhooked here.
    ~TsSkinableMenus() override;
    /// Not copyable.
    TsSkinableMenus(const TsSkinableMenus&) = delete;
    /// Not copyable.
    TsSkinableMenus& operator=(const TsSkinableMenus&) = delete;

    int Margin = 2;                                ///< The space around an item's glyph and text, in pixels.
    fw::TAlignment Alignment = fw::taLeftJustify;  ///< How item captions are aligned.
    int BevelWidth = 0;                            ///< The width of the bevel around a popup, in pixels.
    int BorderWidth = 3;                           ///< The width of a popup's border, in pixels.
    /// The font of the caption lines (items whose caption is "-text-"); owned by the painter.
    ///@{
    fw::TFont* CaptionFont() const { return captionFont_.get(); }
    void SetCaptionFont(fw::TFont* value);
    ///@}
    /// -1 after each skin announcement: the next read recomputes it.
    int SkinBorderWidth = 0;
    int Spacing = 8;  ///< The space between the glyph column and the text, in pixels.
    /// Fired after each item is painted, so the program can draw over it.
    TsMenuManagerDrawItemEvent OnDrawItem;
    /// The border strips of the last popup region, in popup coordinates.
    std::vector<win::RECT> BorderRects;
    bool OwnerDrawOn = false;               ///< True while the menus are owner drawn by the painter.
    TsSkinManager* OwnerManager = nullptr;  ///< The manager whose skin paints the menus; not owned.
    bool RegionBusy = false;  ///< True while a popup's region is being set (a second request is ignored).

    /// Sets how item captions are aligned.
    void SetAlignment(fw::TAlignment value) { Alignment = value; }
    /// Sets the width of the bevel around a popup, in pixels.
    void SetBevelWidth(int value) { BevelWidth = value; }
    /// Sets the width of a popup's border, in pixels.
    void SetBorderWidth(int value) { BorderWidth = value; }

    /// The manager's view of the painter (skin/core/menu_skin.h).
    TsSkinableMenus* Menus() override { return this; }
    /// True while the items are owner drawn by the painter.
    bool ItemsOwnerDrawn() const override { return OwnerDrawOn; }
    /// Has the skin's border width measured anew at the next read.
    void ResetSkinBorderWidth() override { SkinBorderWidth = -1; }

    /// Hooks or unhooks every menu of the application when the value changes.
    void SetActive(bool value);
    /// SetActive with the manager's skin state.
    void UpdateMenus();
    /// Hooks (value true) or unhooks every menu of the application: menu lines, their popups and popup menus.
    void InitItems(bool value) override;
    /// Hooks or unhooks item and the items below it (not top-line items).
    void HookItem(fw::TMenuItem* item, bool value);
    /// Hooks or unhooks a popup menu and its items.
    void HookPopupMenu(fw::TPopupMenu* menu, bool value) override;
    /// Hooks or unhooks one item: a top-line item gets the menu line's painter, another the popup painter.
    void InitItem(fw::TMenuItem* item, bool value);
    /// Hooks or unhooks the top-line items of menu.
    void InitMenuLine(fw::TMainMenu* menu, bool value);

    /// The handlers bound to the items of hooked menus.
    /// Paints a popup item from the skin.
    virtual void sAdvancedDrawItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                   fw::TOwnerDrawState state);
    /// Paints a top-line item over the skinned menu line.
    virtual void sAdvancedDrawLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, win::RECT aRect,
                                       fw::TOwnerDrawState state);
    /// Measures a popup item: width and height in pixels.
    void sMeasureItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height);
    /// Measures a top-line item: width and height in pixels.
    void sMeasureLineItem(fw::TObject* sender, fw::TCanvas* aCanvas, int& width, int& height);

    // ---- Measuring ----
    /// The height of item in pixels.
    int GetItemHeight(fw::TCanvas* aCanvas, fw::TMenuItem* item);
    /// The height of item's popup (its tallest column), in pixels.
    int ParentHeight(fw::TCanvas* aCanvas, fw::TMenuItem* item);
    /// The width of item's popup (all its columns), in pixels.
    int ParentWidth(fw::TCanvas* aCanvas, fw::TMenuItem* item);
    /// The width of item in pixels, the extra line included.
    int GetItemWidth(fw::TCanvas* aCanvas, fw::TMenuItem* item, const TmvMenuInfo& info);
    /// True when item is a caption line (its caption is "-text-").
    bool IsDivText(fw::TMenuItem* item) const;
    /// True when item is a direct item of a main menu.
    bool IsTopLine(fw::TMenuItem* item) const;
    /// True when item belongs to a popup menu.
    bool IsPopupItem(fw::TMenuItem* item) const;
    /// Always false.
    bool LastItem(fw::TMenuItem*) const { return false; }
    /// Always false.
    bool IsOpened(fw::TMenuItem*) const { return false; }
    /// The horizontal margin of the hot-item cursor (the border width), in pixels.
    int CursorMarginH() const { return BorderWidth; }
    /// The vertical margin of the hot-item cursor, in pixels (0).
    int CursorMarginV() const { return 0; }
    /// The rectangle of the hot-item cursor of item within r, cut by the cursor margins.
    win::RECT ItemRect(fw::TMenuItem* item, win::RECT r) const;

    // ---- Popup backgrounds ----
    /// The cached background of item's popup, prepared (w x h pixels, for popupWnd) when it is not cached
    /// yet.
    TmvMenuInfo GetMenuInfo(fw::TMenuItem* item, int w, int h, win::HWND popupWnd);
    /// Paints the background of the popup of item, width x height pixels, and caches it.
    void PrepareMenuBG(fw::TMenuItem* item, int width, int height, win::HWND popupWnd);
    /// Gives popupWnd the region of the skin's popup border (its transparent corners cut out).
    void DrawWndBorder(win::HWND popupWnd, fw::TBitmap* background);
    /// The width of the skin's popup border ("MAINMENU" border mask), in pixels; measured once per skin.
    int GetSkinBorderWidth();
    /// The width of the extra line of a popup that shows one, in pixels (0 otherwise).
    int ExtraWidth(const TmvMenuInfo& info) const;
    /// The answers of the manager's main-window hook to 0xBCB3 (lParam: an item whose popup
    /// window is to get its region) and 0xBCB4 (lParam: the popup window).
    void BorderRequest(win::UINT msg, win::LPARAM lParam) override;

    // ---- Painting ----
    /// Paints a divider item within aRect from the popup's background.
    void PaintDivider(fw::TCanvas* aCanvas, win::RECT aRect, fw::TMenuItem* item, fw::TBitmap* background,
                      const TmvMenuInfo& info);
    /// Paints a caption line within aRect from the popup's background.
    void PaintCaption(fw::TCanvas* aCanvas, win::RECT aRect, fw::TMenuItem* item, fw::TBitmap* background,
                      const TmvMenuInfo& info);
    /// A top-line item painted over the image of the menu line: (left, top) is the item's place in
    /// menuBar; extended borders write the caption keeping the bitmap's alpha.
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
    // Both tell whether a handler of an item was set or taken away.
    bool ApplyRule(fw::TMenuItem* item, bool on);
    bool ApplyRuleDeep(fw::TMenuItem* item, bool on, bool skipTopLine);
    std::unique_ptr<fw::TFont> captionFont_;
};

/// The menu painter of a new manager (the menu painter factory's MakeMenuSkin).
std::unique_ptr<TsMenuSkin> MakeSkinableMenus(TsSkinManager* Manager);

/// A top-line item is a direct item of a main menu.
bool IsTopLine(fw::TMenuItem* item);
/// The item stands in a later column of its menu (it or an item before it starts a column).
bool Breaked(fw::TMenuItem* item);
/// The size of the glyph column of the item's menu (the item's own bitmap when it has one).
win::POINT GlyphSize(fw::TMenuItem* item, bool zeroWhenEmpty);
/// The first item of the item's parent (the item itself without parent).
fw::TMenuItem* GetFirstItem(fw::TMenuItem* item);
/// The active child of the MDI parent form is maximized and shows its icon in the menu line.
bool ChildIconPresent();

}  // namespace skin
