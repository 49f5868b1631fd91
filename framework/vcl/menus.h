/// @file
/// Menus: TMenuItem trees, the form's menu bar (TMainMenu) and context menus (TPopupMenu), shown
/// through the platform's menu windows; shortcuts and their texts.
#pragma once

#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "platform/controls/menu.h"

namespace fw {

class TMenu;
class TCustomImageList;  // the framework's image lists

/// A keyboard shortcut: a virtual-key code in the low byte with scShift, scCtrl and scAlt bits.
using TShortCut = win::WORD;
/// Shortcut modifier: Shift.
constexpr TShortCut scShift = 0x2000;
/// Shortcut modifier: Ctrl.
constexpr TShortCut scCtrl = 0x4000;
/// Shortcut modifier: Alt.
constexpr TShortCut scAlt = 0x8000;
/// No shortcut.
constexpr TShortCut scNone = 0;

/// The shortcut of a key with a shift state (Shift, Ctrl and Alt are taken from it).
TShortCut ShortCut(win::WORD key, TShiftState shift);
/// Splits a shortcut into its key and shift state.
void ShortCutToKey(TShortCut shortCut, win::WORD& key, TShiftState& shift);
/// "Ctrl+S", "Shift+F5", "Alt+Del" ...; empty for scNone.
std::string ShortCutToText(TShortCut shortCut);
/// The reverse of ShortCutToText (case-insensitive); scNone when not understood.
TShortCut TextToShortCut(const std::string& text);
/// The caption without "&" marks ("&&" stays one "&").
std::string StripHotkey(const std::string& text);
/// The hot key letter of a caption (lower-cased code point; 0 when none).
unsigned GetHotkey(const std::string& text);
/// True when a key or character is the hot key ('&' letter) of caption.
bool IsAccel(unsigned vkOrChar, const std::string& caption);

/// The caption that makes a menu item a separator line.
inline const std::string cLineCaption = "-";

/// Asks for the size of an owner-drawn menu item; set Width and Height.
using TMenuMeasureItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
/// Draws an owner-drawn menu item in ARect on ACanvas; Selected when highlighted.
using TMenuDrawItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, win::RECT ARect, bool Selected)>;
/// The owner-draw event with the full item state (odSelected, odChecked, odDefault, odHotLight ...).
using TAdvancedMenuDrawItemEvent =
    TMethod<void(TObject* Sender, TCanvas* ACanvas, win::RECT ARect, TOwnerDrawState State)>;

/// An item that starts a new column of its menu (mbBarBreak with a dividing line).
enum TMenuBreak {
    mbNone,     ///< No break.
    mbBreak,    ///< The item starts a new column.
    mbBarBreak  ///< The item starts a new column after a dividing line.
};

/// How the platform animates a popup menu as it opens; maNone switches the animation off.
enum TMenuAnimations {
    maLeftToRight,  ///< Unrolls from left to right.
    maRightToLeft,  ///< Unrolls from right to left.
    maTopToBottom,  ///< Unrolls from top to bottom.
    maBottomToTop,  ///< Unrolls from bottom to top.
    maNone          ///< No animation.
};
using TMenuAnimation = unsigned;  ///< bit i = TMenuAnimations i
/// The TMenuAnimation bit of an animation.
constexpr TMenuAnimation MenuAnimationBit(TMenuAnimations a) {
    return 1u << static_cast<unsigned>(a);
}

/// A menu item: caption, shortcut, check mark, image, enabled and visible state, and sub-items.
/// An item with sub-items opens a sub-menu; clicking an item without runs OnClick.
class TMenuItem : public TComponent {
    FW_CLASS(TMenuItem, TComponent)
public:
    /// A menu item owned by owner.
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    /// The caption; "-" makes the item a separator, "&" marks the hot key.
    const std::string& Caption() const { return caption_; }
    /// Sets the caption.
    void SetCaption(const std::string& value);
    /// The keyboard shortcut, shown beside the caption, or 0.
    TShortCut ShortCut() const { return shortCut_; }
    /// Sets the keyboard shortcut.
    void SetShortCut(TShortCut value);
    /// True when the item shows a check mark.
    bool Checked() const { return checked_; }
    /// Shows or hides the check mark (a radio item unchecks the others of its group).
    void SetChecked(bool value);
    /// True when the check mark is a radio dot and the item belongs to a group (GroupIndex).
    bool RadioItem() const { return radioItem_; }
    /// Sets whether the item is a radio item.
    void SetRadioItem(bool value);
    /// The group of radio items (and of merged menus) the item belongs to.
    int GroupIndex() const { return groupIndex_; }
    /// Sets the group.
    void SetGroupIndex(int value);
    /// True when the item is the default one, shown in bold.
    bool Default() const { return default_; }
    /// Sets whether the item is the default one.
    void SetDefault(bool value);
    /// True when the item can be chosen.
    bool Enabled() const { return enabled_; }
    /// Enables or disables the item.
    void SetEnabled(bool value);
    /// True when the item is shown.
    bool Visible() const { return visible_; }
    /// Shows or hides the item.
    void SetVisible(bool value);
    /// True when clicking toggles Checked.
    bool AutoCheck() const { return autoCheck_; }
    /// Sets whether clicking toggles Checked.
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    /// The hint shown in the status bar while the item is highlighted.
    const std::string& Hint() const { return hint_; }
    /// Sets the hint.
    void SetHint(const std::string& v) { hint_ = v; }
    /// The image in the menu's Images, or -1.
    int ImageIndex() const { return imageIndex_; }
    /// Sets the image index.
    void SetImageIndex(int v) { imageIndex_ = v; }
    /// Whether the item starts a new column.
    TMenuBreak Break() const { return break_; }
    /// Sets whether the item starts a new column.
    void SetBreak(TMenuBreak value);
    /// The item's own glyph (made empty on first use); an empty bitmap means none.
    TBitmap* Bitmap();
    /// True when the item has a glyph of its own.
    bool HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }
    /// Copies a glyph into the item (null or empty: none).
    void SetBitmap(TBitmap* value);

    /// The number of sub-items.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;  ///< EMenuError "Menu index out of range" when outside
    /// The sub-item at index (EMenuError outside).
    TMenuItem* operator[](int index) const { return Items(index); }
    /// Appends a sub-item (the item takes ownership).
    void Add(TMenuItem* item);
    /// Inserts a sub-item at index.
    void Insert(int index, TMenuItem* item);
    void Delete(int index);  ///< removes the item (the caller owns it then)
    /// Removes a sub-item (the caller owns it then).
    void Remove(TMenuItem* item);
    void Clear();  ///< frees the sub-items
    /// The index of a sub-item; -1 when it is not one.
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Find(const std::string& caption) const;  ///< by caption without "&", case-insensitive
    /// The parent item, or null for a menu's root item.
    TMenuItem* Parent() const { return parent_; }
    /// The item's position among its parent's sub-items.
    int MenuIndex() const;
    /// Moves the item to another position among its siblings.
    void SetMenuIndex(int value);
    /// True for a separator line.
    bool IsLine() const { return caption_ == cLineCaption; }
    /// The command id of the item in WM_COMMAND.
    win::UINT Command() const { return command_; }
    /// The sub-menu handle (for an item with sub-items), built on demand.
    win::HMENU Handle();
    /// The menu the item belongs to, or null.
    TMenu* GetParentMenu() const;
    /// Runs the item when it is enabled: toggles Checked with AutoCheck, then raises OnClick.
    virtual void Click();
    /// Kept for callers: updates the item's action (items have no actions here).
    void InitiateAction() {}

    /// Raised when the item is chosen.
    TNotifyEvent OnClick;
    /// Raised to ask the size of the item when the menu is owner-drawn.
    TMenuMeasureItemEvent OnMeasureItem;
    /// Raised to draw the item when the menu is owner-drawn.
    TMenuDrawItemEvent OnDrawItem;
    /// Raised to draw the item with its full state when the menu is owner-drawn.
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    /// Publishes the item's properties for form descriptions.
    static void Publish(TPublisher<TMenuItem>& p);

    /// The item with a command id (any menu), or null.
    static TMenuItem* FindByCommand(win::UINT command);
    /// Asks the item's size for owner drawing (OnMeasureItem); called by the menu's owner window.
    void MeasureItem(TCanvas* canvas, int& width, int& height);
    /// Draws the item: OnDrawItem, or the caption when there is no handler.
    void DrawItem(TCanvas* canvas, const win::RECT& rect, bool selected);
    /// Drawing with the full state: OnAdvancedDrawItem when assigned, else DrawItem.
    void AdvancedDrawItem(TCanvas* canvas, const win::RECT& rect, TOwnerDrawState state);

protected:
    friend class TMenu;
    friend bool HandleMenuMessage(TMessage& m);
    /// Tells the menu that the item changed (rebuild: the menu's structure changed).
    void MenuChanged(bool rebuild);
    /// True when the item is drawn by its owner window (the menu's OwnerDraw, or a draw event).
    bool IsOwnerDraw() const;
    /// Appends this item (and its sub-menu) to a menu handle.
    void AppendTo(win::HMENU menu);
    /// Frees the sub-menu handle.
    void FreeHandle();

private:
    std::string caption_;
    TShortCut shortCut_ = 0;
    bool checked_ = false;
    bool radioItem_ = false;
    int groupIndex_ = 0;
    bool default_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool autoCheck_ = false;
    int imageIndex_ = -1;
    TMenuBreak break_ = mbNone;
    std::string hint_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  ///< set on the root item of a menu
    win::UINT command_ = 0;
    win::HMENU handle_ = nullptr;
    std::unique_ptr<TBitmap> bitmap_;
};

/// Raised for a bad menu operation (index out of range, an item added twice).
FW_DECLARE_EXCEPTION(EMenuError, Exception);

/// The base of menus: a tree of items under a root item, with a menu handle, images and owner drawing.
class TMenu : public TComponent {
    FW_CLASS(TMenu, TComponent)
public:
    /// A menu owned by owner.
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    /// The root item: its sub-items are the menu's items.
    TMenuItem* Items() const { return items_.get(); }
    /// The menu handle, built on demand.
    virtual win::HMENU Handle();
    /// True when the items are drawn by OnDrawItem handlers or the owner window.
    bool OwnerDraw() const { return ownerDraw_; }
    /// Sets whether the items are owner-drawn.
    void SetOwnerDraw(bool value);
    /// The window that receives the menu's messages (the form for a main menu).
    virtual win::HWND WindowHandle() const { return windowHandle_; }
    /// Sets the window that receives the menu's messages.
    void SetWindowHandle(win::HWND h) { windowHandle_ = h; }
    /// The item with a command id (byCommand) or with a sub-menu handle; null when none.
    TMenuItem* FindItem(win::UINT value, bool byCommand = true) const;
    /// The image list whose images the items show (null: none). The list is not owned; when it is
    /// freed the menu forgets it.
    TCustomImageList* Images() const { return images_; }
    /// Sets the image list the items show (null: none).
    template <class List = TCustomImageList>
    void SetImages(List* value) {
        SetImagesOf(value, static_cast<TComponent*>(value));
    }
    void Notification(TComponent* component, TOperation operation) override;
    /// Runs the item with this command id; true when one was found.
    bool DispatchCommand(win::UINT command);
    /// Runs the item whose shortcut matches a key message; true when one ran.
    bool IsShortCut(TMessage& keyMessage);
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    /// Raised when the menu's items changed.
    TNotifyEvent OnChange;
    /// Publishes the menu's properties for form descriptions.
    static void Publish(TPublisher<TMenu>& p);

protected:
    friend class TMenuItem;
    /// Called when an item changed; rebuild: the handle is built again.
    virtual void MenuChanged(bool rebuild);
    /// Makes an empty menu handle of the right kind (a popup menu here).
    virtual win::HMENU CreateMenuHandle() { return win::CreatePopupMenu(); }
    /// Rebuilds the menu handle from the items.
    void RebuildHandle();
    /// The items of the menu's handle, in order (a main menu adds the items merged into it).
    virtual std::vector<TMenuItem*> HandleItems() const;
    /// Sets the image list (asComponent: the same list as a component, for free notification).
    void SetImagesOf(TCustomImageList* list, TComponent* asComponent);
    /// The image list, or null.
    TCustomImageList* images_ = nullptr;
    /// The image list as a component (for free notification).
    TComponent* imagesComponent_ = nullptr;
    /// The root item.
    std::unique_ptr<TMenuItem> items_;
    /// The menu handle, or null before it is built.
    win::HMENU handle_ = nullptr;
    /// The window that receives the menu's messages.
    win::HWND windowHandle_ = nullptr;
    /// True when the items are owner-drawn.
    bool ownerDraw_ = false;
};

/// A form's menu bar (set with TCustomForm::SetMenu); can merge with the menu of an MDI child.
class TMainMenu : public TMenu {
    FW_CLASS(TMainMenu, TMenu)
public:
    /// A main menu owned by owner.
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    win::HWND WindowHandle() const override;
    /// A merged menu gives its items to the menu bar of another form (MDI); it has no bar of its own.
    bool AutoMerge() const { return autoMerge_; }
    /// Sets whether the menu merges into another form's bar.
    void SetAutoMerge(bool value);
    /// Merges: the items of `menu` join this menu's bar by GroupIndex. A merged item whose group
    /// this menu has replaces this menu's items of that group; the others stand in ascending order
    /// of group. Unmerge (of the merged menu) puts the bar back.
    void Merge(TMainMenu* menu);
    /// Takes the items of menu off this menu's bar again.
    void Unmerge(TMainMenu* menu);
    /// The menu merged into this one, or null.
    TMainMenu* MergedMenu() const { return merged_; }
    /// The top items on the bar, merged ones included, in their order.
    std::vector<TMenuItem*> BarItems() const { return HandleItems(); }
    void Notification(TComponent* component, TOperation operation) override;
    /// Publishes the main menu's properties for form descriptions.
    static void Publish(TPublisher<TMainMenu>& p);

protected:
    /// Redraws the form's menu bar after a change.
    void MenuChanged(bool rebuild) override;
    /// Makes an empty menu-bar handle.
    win::HMENU CreateMenuHandle() override { return win::CreateMenu(); }
    std::vector<TMenuItem*> HandleItems() const override;

private:
    bool autoMerge_ = false;
    TMainMenu* merged_ = nullptr;
};

/// Where a popup menu appears relative to the point: its left edge, right edge or centre there.
enum TPopupAlignment {
    paLeft,   ///< The menu's left edge at the point.
    paRight,  ///< The menu's right edge at the point.
    paCenter  ///< The menu centred on the point.
};

/// A context menu shown at a point (by Popup, or by a right click on a control whose PopupMenu it is).
class TPopupMenu : public TMenu {
    FW_CLASS(TPopupMenu, TMenu)
public:
    /// A popup menu owned by owner.
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    /// Shows the menu at a screen point; returns when the menu closes (the chosen item's OnClick
    /// runs when the command message is handled).
    virtual void Popup(int x, int y);
    /// True when a right click on a control shows the menu by itself.
    bool AutoPopup() const { return autoPopup_; }
    /// Sets whether a right click shows the menu by itself.
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    /// The component the menu was last shown for, or null.
    TComponent* PopupComponent() const { return popupComponent_; }
    /// Sets the component the menu is shown for.
    void SetPopupComponent(TComponent* c);
    /// Where the menu appears relative to the point.
    TPopupAlignment Alignment() const { return alignment_; }
    /// Sets where the menu appears relative to the point.
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    /// The opening animation (TMenuAnimations bits; 0: the system's).
    TMenuAnimation MenuAnimation() const { return menuAnimation_; }
    /// Sets the opening animation.
    void SetMenuAnimation(TMenuAnimation v) { menuAnimation_ = v; }
    win::HWND WindowHandle() const override;
    /// Raised before the menu is shown.
    TNotifyEvent OnPopup;
    /// Publishes the popup menu's properties for form descriptions.
    static void Publish(TPublisher<TPopupMenu>& p);
    void Notification(TComponent* component, TOperation operation) override;

private:
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
    TPopupAlignment alignment_ = paLeft;
    TMenuAnimation menuAnimation_ = 0;
};

/// The window messages of menus that an owner window forwards (WM_COMMAND from a menu,
/// WM_INITMENUPOPUP, WM_MEASUREITEM and WM_DRAWITEM of menu items). True when handled.
bool HandleMenuMessage(TMessage& m);

}  // namespace fw
