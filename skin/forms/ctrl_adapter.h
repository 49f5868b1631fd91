// The control adapter of a skinned form: standard controls and controls of other makers placed on
// the form are skinned by a window handler attached to them by handle, without being replaced.
//
// A windowed control is adapted when its class name stands (exactly, case-sensitive) in one of the
// manager's class-name lists; the list decides the handler's kind. Plain labels are made
// transparent and take the skin's font colour, speed buttons get a speed-button handler, and frames
// get a frame adapter. The provider's OnSkinItem event may veto a control or give it another
// section. Freeing an item gives its control back, also when the control was subclassed again
// after the item took it over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "skin/core/defaults.h"

namespace fw {
class TSpeedButton;
}

namespace skin {

class TsCommonData;
class TsSkinManager;
class TsSkinProvider;
class TmvMainWnd;
class TmvSpeedButtonHandler;
class TmvCtrlAdapter;

// The index of the first class-name list of the manager that names ClassName, -1 when none does.
int ThirdPartyKindOf(const TsSkinManager* Manager, const std::string& ClassName);

// One adapted windowed control.
class TmvAdapterItem : public fw::TPersistent {
    FW_CLASS(TmvAdapterItem, fw::TPersistent)
public:
    TmvAdapterItem();
    ~TmvAdapterItem() override;
    TmvAdapterItem(const TmvAdapterItem&) = delete;
    TmvAdapterItem& operator=(const TmvAdapterItem&) = delete;
    // Attaches the handler that the control's class name asks for (none when no list names it).
    virtual void DoHook(fw::TWinControl* AControl);
    // The handler counts as dead: its window went away.
    bool HandlerDead() const;
    // Frees the handler, giving the control back.
    void FreeHandler();
    // True while DoHook runs or the handler's procedure runs: attaching a handler may make windows
    // and so run the adapter again, which must leave this item (and the skin state the handler
    // paints with) alone.
    bool Hooking() const;

    fw::TWinControl* AdaptedControl = nullptr;
    std::unique_ptr<TsCommonData> ItemSkinData;
    int Reserved = -1;
    TmvCtrlAdapter* OwnerAdapter = nullptr;
    TmvMainWnd* WndHandler = nullptr;  // owned

private:
    int HookDepth = 0;
};

// One adapted speed button.
class TmvGraphItem : public fw::TPersistent {
    FW_CLASS(TmvGraphItem, fw::TPersistent)
public:
    TmvGraphItem();
    ~TmvGraphItem() override;
    TmvGraphItem(const TmvGraphItem&) = delete;
    TmvGraphItem& operator=(const TmvGraphItem&) = delete;
    virtual void DoHook(fw::TControl* AControl);
    bool HandlerDead() const;
    bool Hooking() const { return HookDepth > 0; }

    fw::TControl* AdaptedControl = nullptr;
    std::unique_ptr<TsCommonData> ItemSkinData;
    TmvCtrlAdapter* OwnerAdapter = nullptr;
    // Frees the handler the way its module frees it (a pass-through kept where needed).
    struct HandlerDeleter {
        void operator()(TmvSpeedButtonHandler* Handler) const;
    };
    std::unique_ptr<TmvSpeedButtonHandler, HandlerDeleter> BtnHandler;

private:
    int HookDepth = 0;
};

class TmvCtrlAdapter : public fw::TPersistent {
    FW_CLASS(TmvCtrlAdapter, fw::TPersistent)
public:
    explicit TmvCtrlAdapter(TsSkinProvider* AProvider);
    ~TmvCtrlAdapter() override;
    TmvCtrlAdapter(const TmvCtrlAdapter&) = delete;
    TmvCtrlAdapter& operator=(const TmvCtrlAdapter&) = delete;

    virtual bool IsControlSupported(fw::TComponent* Component);
    virtual TmvAdapterItem* GetItem(int Index) const;
    virtual TsCommonData* GetCommonData(int Index) const;
    virtual void AddNewItem(fw::TSpeedButton* ASpeedButton);
    virtual void AddNewItem(fw::TWinControl* AControl);
    virtual void AddNewItem(fw::TWinControl* AControl, const std::string& ASection);
    virtual void RemoveItem(int Index);
    // Hands the message to every adapted control whose handler lives.
    virtual void WndProc(fw::TMessage& Message);

    // Adapts everything below Parent (null: the provider's form).
    void AddAllItems(fw::TWinControl* Parent = nullptr);
    int Count() const { return static_cast<int>(WinItems.size()); }
    int IndexOf(const fw::TControl* AControl) const;
    // Drops the items whose handler is missing or dead (never one being hooked).
    void CleanItems();
    void RemoveAllItems();

    TsSkinProvider* OwnerProvider;
    std::string StdSection;
    std::vector<std::unique_ptr<TmvAdapterItem>> WinItems;
    std::vector<std::unique_ptr<TmvGraphItem>> BtnItems;

private:
    bool AskSkinItem(fw::TComponent* Item, bool& CanBeAdded, std::string& Section);
    void AdaptLabel(fw::TControl* Label);
    void AddItemsBelow(fw::TWinControl* Parent);
    // Drops Item (found by identity; nothing when it is gone already or being hooked).
    void DropWinItem(const TmvAdapterItem* Item);
    void DropBtnItem(const TmvGraphItem* Item);

    // Re-entry guards: AddAllItems runs (in any adapter: two providers of one form must not both
    // take a control while one of them attaches handlers); RemoveAllItems runs.
    static inline bool Adding = false;
    bool Removing = false;
};

}  // namespace skin
