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
class TCustomImageList;  ///< the framework's image lists

using TShortCut = win::WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(win::WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, win::WORD& key, TShiftState& shift);
/// "Ctrl+S", "Shift+F5", "Alt+Del" ...; empty for scNone.
std::string ShortCutToText(TShortCut shortCut);
/// The reverse of ShortCutToText (case-insensitive); scNone when not understood.
TShortCut TextToShortCut(const std::string& text);
/// The caption without "&" marks ("&&" stays one "&").
std::string StripHotkey(const std::string& text);
/// The hot key letter of a caption (lower-cased code point; 0 when none).
unsigned GetHotkey(const std::string& text);
bool IsAccel(unsigned vkOrChar, const std::string& caption);

inline const std::string cLineCaption = "-";

using TMenuMeasureItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuDrawItemEvent = TMethod<void(TObject* Sender, TCanvas* ACanvas, win::RECT ARect, bool Selected)>;
/// The owner-draw event with the full item state (odSelected, odChecked, odDefault, odHotLight ...).
using TAdvancedMenuDrawItemEvent =
    TMethod<void(TObject* Sender, TCanvas* ACanvas, win::RECT ARect, TOwnerDrawState State)>;

/// An item that starts a new column of its menu (mbBarBreak with a dividing line).
enum TMenuBreak { mbNone, mbBreak, mbBarBreak };

/// How the platform animates a popup menu as it opens; maNone switches the animation off.
enum TMenuAnimations { maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone };
using TMenuAnimation = unsigned;  ///< bit i = TMenuAnimations i
constexpr TMenuAnimation MenuAnimationBit(TMenuAnimations a) {
    return 1u << static_cast<unsigned>(a);
}

class TMenuItem : public TComponent {
    FW_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    TMenuBreak Break() const { return break_; }
    void SetBreak(TMenuBreak value);
    /// The item's own glyph (made empty on first use); an empty bitmap means none.
    TBitmap* Bitmap();
    bool HasBitmap() const { return bitmap_ && !bitmap_->Empty(); }
    void SetBitmap(TBitmap* value);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;  ///< EMenuError "Menu index out of range" when outside
    TMenuItem* operator[](int index) const { return Items(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);  ///< removes the item (the caller owns it then)
    void Remove(TMenuItem* item);
    void Clear();  ///< frees the sub-items
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Find(const std::string& caption) const;  ///< by caption without "&", case-insensitive
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void SetMenuIndex(int value);
    bool IsLine() const { return caption_ == cLineCaption; }
    /// The command id of the item in WM_COMMAND.
    win::UINT Command() const { return command_; }
    /// The sub-menu handle (for an item with sub-items), built on demand.
    win::HMENU Handle();
    TMenu* GetParentMenu() const;
    virtual void Click();
    void InitiateAction() {}

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    static void Publish(TPublisher<TMenuItem>& p);

    /// The item with a command id (any menu), or null.
    static TMenuItem* FindByCommand(win::UINT command);
    /// Owner-draw helpers, called by the owner window of the menu.
    void MeasureItem(TCanvas* canvas, int& width, int& height);
    void DrawItem(TCanvas* canvas, const win::RECT& rect, bool selected);
    /// Drawing with the full state: OnAdvancedDrawItem when assigned, else DrawItem.
    void AdvancedDrawItem(TCanvas* canvas, const win::RECT& rect, TOwnerDrawState state);

protected:
    friend class TMenu;
    friend bool HandleMenuMessage(TMessage& m);
    void MenuChanged(bool rebuild);
    bool IsOwnerDraw() const;
    /// Appends this item (and its sub-menu) to a menu handle.
    void AppendTo(win::HMENU menu);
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

FW_DECLARE_EXCEPTION(EMenuError, Exception);

class TMenu : public TComponent {
    FW_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* Items() const { return items_.get(); }
    virtual win::HMENU Handle();
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool value);
    /// The window that receives the menu's messages (the form for a main menu).
    virtual win::HWND WindowHandle() const { return windowHandle_; }
    void SetWindowHandle(win::HWND h) { windowHandle_ = h; }
    TMenuItem* FindItem(win::UINT value, bool byCommand = true) const;
    /// The image list whose images the items show (null: none). The list is not owned; when it is
    /// freed the menu forgets it.
    TCustomImageList* Images() const { return images_; }
    template <class List = TCustomImageList>
    void SetImages(List* value) {
        SetImagesOf(value, static_cast<TComponent*>(value));
    }
    void Notification(TComponent* component, TOperation operation) override;
    bool DispatchCommand(win::UINT command);
    /// Runs the item whose shortcut matches a key message; true when one ran.
    bool IsShortCut(TMessage& keyMessage);
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    TNotifyEvent OnChange;
    static void Publish(TPublisher<TMenu>& p);

protected:
    friend class TMenuItem;
    virtual void MenuChanged(bool rebuild);
    virtual win::HMENU CreateMenuHandle() { return win::CreatePopupMenu(); }
    void RebuildHandle();
    /// The items of the menu's handle, in order (a main menu adds the items merged into it).
    virtual std::vector<TMenuItem*> HandleItems() const;
    void SetImagesOf(TCustomImageList* list, TComponent* asComponent);
    TCustomImageList* images_ = nullptr;
    TComponent* imagesComponent_ = nullptr;
    std::unique_ptr<TMenuItem> items_;
    win::HMENU handle_ = nullptr;
    win::HWND windowHandle_ = nullptr;
    bool ownerDraw_ = false;
};

class TMainMenu : public TMenu {
    FW_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    win::HWND WindowHandle() const override;
    /// A merged menu gives its items to the menu bar of another form (MDI); it has no bar of its own.
    bool AutoMerge() const { return autoMerge_; }
    void SetAutoMerge(bool value);
    /// Merging: the items of `menu` join this menu's bar by GroupIndex. A merged item whose group
    /// this menu has replaces this menu's items of that group; the others stand in ascending order
    /// of group. Unmerge (of the merged menu) puts the bar back.
    void Merge(TMainMenu* menu);
    void Unmerge(TMainMenu* menu);
    TMainMenu* MergedMenu() const { return merged_; }
    /// The top items on the bar, merged ones included, in their order.
    std::vector<TMenuItem*> BarItems() const { return HandleItems(); }
    void Notification(TComponent* component, TOperation operation) override;
    static void Publish(TPublisher<TMainMenu>& p);

protected:
    void MenuChanged(bool rebuild) override;
    win::HMENU CreateMenuHandle() override { return win::CreateMenu(); }
    std::vector<TMenuItem*> HandleItems() const override;

private:
    bool autoMerge_ = false;
    TMainMenu* merged_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
    FW_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    /// Shows the menu at a screen point; returns when the menu closes (the chosen item's OnClick
    /// runs when the command message is handled).
    virtual void Popup(int x, int y);
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c);
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    TMenuAnimation MenuAnimation() const { return menuAnimation_; }
    void SetMenuAnimation(TMenuAnimation v) { menuAnimation_ = v; }
    win::HWND WindowHandle() const override;
    TNotifyEvent OnPopup;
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
