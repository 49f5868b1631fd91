// The control adapter of a skinned form: standard controls and controls of other makers placed on
// the form are skinned by a window handler attached to them by handle, without being replaced.
//
// A windowed control is adapted when its class name stands (exactly, case-sensitive) in one of the
// manager's class-name lists; the list decides the handler's kind. Plain labels are made
// transparent and take the skin's font colour (their own colour and opacity come back when the
// adapter goes), speed buttons get a speed-button handler, and frames get a frame adapter. The provider's
// OnSkinItem event may veto a control or give it another section. Freeing an item gives its control back,
// also when the control was subclassed again after the item took it over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "skin/core/defaults.h"

namespace fw {
class TFreeWatch;
class TSpeedButton;
}  // namespace fw

namespace skin {

class TsCommonData;
class TsSkinManager;
class TsSkinProvider;
class TmvMainWnd;
class TmvSpeedButtonHandler;
class TmvCtrlAdapter;

/// The index of the first class-name list of the manager that names ClassName, -1 when none does.
int ThirdPartyKindOf(const TsSkinManager* Manager, const std::string& ClassName);

/// One adapted windowed control.
/// Its adapter owns it.
class TmvAdapterItem : public fw::TPersistent {
    FW_CLASS(TmvAdapterItem, fw::TPersistent)
public:
    /// Makes an empty item.
    TmvAdapterItem();
    /// Frees the handler (giving the control back) and the item's skin state (with the handler, when
    /// one of its procedures still runs).
    ~TmvAdapterItem() override;
    /// Not copyable.
    TmvAdapterItem(const TmvAdapterItem&) = delete;
    /// Not copyable.
    TmvAdapterItem& operator=(const TmvAdapterItem&) = delete;
    /// Attaches the handler that the control's class name asks for (none when no list names it).
    virtual void DoHook(fw::TWinControl* AControl);
    /// The handler counts as dead: its window went away.
    bool HandlerDead() const;
    /// The adapted control was freed: the item is only waiting to be dropped.
    bool ControlFreed() const;
    /// Frees the handler, giving the control back.
    void FreeHandler();
    /// True while DoHook runs or the handler's procedure runs: attaching a handler may make windows
    /// and so run the adapter again, which must leave this item (and the skin state the handler
    /// paints with) alone.
    bool Hooking() const;

    fw::TWinControl* AdaptedControl = nullptr;   ///< The control adapted; not owned.
    std::unique_ptr<TsCommonData> ItemSkinData;  ///< The skin state the handler paints with; owned.
    int Reserved = -1;                           ///< Not used; -1.
    TmvCtrlAdapter* OwnerAdapter = nullptr;      ///< The adapter the item belongs to; not owned.
    TmvMainWnd* WndHandler = nullptr;            ///< The window handler attached to the control; owned.

private:
    int HookDepth = 0;
    // Tells whether the adapted control was freed (set when it is hooked).
    std::unique_ptr<fw::TFreeWatch> ControlWatch;
};

/// One adapted speed button.
/// Its adapter owns it.
class TmvGraphItem : public fw::TPersistent {
    FW_CLASS(TmvGraphItem, fw::TPersistent)
public:
    /// Makes an empty item.
    TmvGraphItem();
    /// Frees the handler (giving the button back) and the item's skin state.
    ~TmvGraphItem() override;
    /// Not copyable.
    TmvGraphItem(const TmvGraphItem&) = delete;
    /// Not copyable.
    TmvGraphItem& operator=(const TmvGraphItem&) = delete;
    /// Attaches a speed-button handler to AControl.
    virtual void DoHook(fw::TControl* AControl);
    /// The handler counts as dead: the button went away.
    bool HandlerDead() const;
    /// True while DoHook runs.
    bool Hooking() const { return HookDepth > 0; }

    fw::TControl* AdaptedControl = nullptr;      ///< The speed button adapted; not owned.
    std::unique_ptr<TsCommonData> ItemSkinData;  ///< The skin state the handler paints with; owned.
    TmvCtrlAdapter* OwnerAdapter = nullptr;      ///< The adapter the item belongs to; not owned.
    /// Frees the handler the way its module frees it (a pass-through kept where needed).
    struct HandlerDeleter {
        /// Frees Handler through FreeSpeedButtonHandler.
        void operator()(TmvSpeedButtonHandler* Handler) const;
    };
    /// The speed-button handler; owned.
    std::unique_ptr<TmvSpeedButtonHandler, HandlerDeleter> BtnHandler;

private:
    int HookDepth = 0;
};

/// The control adapter of a skinned form: it skins the form's standard controls and controls of other makers
/// by attaching window handlers to them by handle, without replacing them. The form's skin provider owns it.
class TmvCtrlAdapter : public fw::TPersistent {
    FW_CLASS(TmvCtrlAdapter, fw::TPersistent)
public:
    /// Makes the adapter of the provider AProvider's form.
    explicit TmvCtrlAdapter(TsSkinProvider* AProvider);
    /// Frees every item, giving the controls back, and gives the labels their own look back.
    ~TmvCtrlAdapter() override;
    /// Not copyable.
    TmvCtrlAdapter(const TmvCtrlAdapter&) = delete;
    /// Not copyable.
    TmvCtrlAdapter& operator=(const TmvCtrlAdapter&) = delete;

    /// True when Component may be adapted: a windowed control with a window that is not skinned already and
    /// that a class-name list of the manager names (or a frame, a static text), a speed button a list names,
    /// or a plain label; the provider's OnSkinItem may refuse it.
    virtual bool IsControlSupported(fw::TComponent* Component);
    /// The item Index of WinItems.
    virtual TmvAdapterItem* GetItem(int Index) const;
    /// The skin state of the item Index of WinItems.
    virtual TsCommonData* GetCommonData(int Index) const;
    /// Adapts a speed button (a speed-button handler); nothing when it is adapted already.
    virtual void AddNewItem(fw::TSpeedButton* ASpeedButton);
    /// Adapts a windowed control with the default section (StdSection).
    virtual void AddNewItem(fw::TWinControl* AControl);
    /// Adapts a windowed control with the section ASection, asking the provider's OnSkinItem first.
    virtual void AddNewItem(fw::TWinControl* AControl, const std::string& ASection);
    /// Frees the item Index of WinItems, giving its control back.
    virtual void RemoveItem(int Index);
    /// Hands the message to every adapted control whose handler lives.
    virtual void WndProc(fw::TMessage& Message);

    /// Adapts everything below Parent (null: the provider's form).
    void AddAllItems(fw::TWinControl* Parent = nullptr);
    /// The number of adapted windowed controls.
    int Count() const { return static_cast<int>(WinItems.size()); }
    /// The index of AControl's item in WinItems, -1 when it is not adapted.
    int IndexOf(const fw::TControl* AControl) const;
    /// Drops the items whose handler is missing or dead or whose control was freed (never one being
    /// hooked).
    void CleanItems();
    /// Frees every item, giving the controls back.
    void RemoveAllItems();

    TsSkinProvider* OwnerProvider;  ///< The provider whose form is adapted; not owned.
    std::string StdSection;         ///< The section given to controls adapted without one of their own.
    std::vector<std::unique_ptr<TmvAdapterItem>> WinItems;  ///< The adapted windowed controls.
    std::vector<std::unique_ptr<TmvGraphItem>> BtnItems;    ///< The adapted speed buttons.

private:
    bool AskSkinItem(fw::TComponent* Item, bool& CanBeAdded, std::string& Section);
    void AdaptLabel(fw::TControl* Label);
    void AddItemsBelow(fw::TWinControl* Parent);
    // Drops Item (found by identity; nothing when it is gone already or being hooked).
    void DropWinItem(const TmvAdapterItem* Item);
    void DropBtnItem(const TmvGraphItem* Item);

    // A label (or static text) that took the skin's font colour, with what it had of its own.
    struct AdaptedLabel {
        std::unique_ptr<fw::TFreeWatch> Watch;  // tells whether the label was freed since
        fw::TControl* Label = nullptr;
        fw::TColor FontColor = fw::clWindowText;
        bool ParentFont = false;
        bool Opaque = false;
    };
    void GiveLabelsBack();
    std::vector<AdaptedLabel> Labels;

    // Re-entry guard: RemoveAllItems runs. The guard of AddAllItems is the forms state's
    // AdapterAdding, as it holds in any adapter.
    bool Removing = false;
};

}  // namespace skin
