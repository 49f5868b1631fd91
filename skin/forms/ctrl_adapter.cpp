/*
 * Gives skin handlers to controls that are not skinned by themselves, when their class name stands
 * in one of the skin manager's third-party lists, and recolours plain labels to suit the skin. The
 * provider makes the adapter, which walks the form's components and controls, asks OnSkinItem
 * about candidates and wraps accepted ones in items that own a skin state and a handler. Attaching
 * or freeing a handler can send messages that come back into the adapter, so items count their
 * running hooks and are taken out of the lists before they are freed. Labels get no item: their
 * own look is saved and given back when the adapter goes.
 */
#include "skin/forms/ctrl_adapter.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/speedbtn.h"
#include "framework/vcl/stdctrls.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_options.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/sb_utils.h"
#include "skin/forms/skin_provider.h"

namespace skin {

namespace {

// A control with this tag is refused at each entry: the support test, both AddNewItem paths and
// both DoHook methods.
constexpr std::intptr_t kAdapterAuxiliaryTag = -98;
// A label or static text with this tag is passed over by the walk, so it keeps its own font
// colour.
constexpr std::intptr_t kKeepLabelTag = 98;
// Both item kinds store this code in their skin state, and AddNewItem looks up the default section
// with it, so the two uses have to stay the same.
constexpr int kAdapterItemCode = 227;

// Asks the control's own window whether it is skinned already, which keeps the adapter from
// hooking it a second time. HandleAllocated comes first because reading Handle would otherwise
// create the window. A control without a window counts as not skinned.
bool AnswersSkinned(fw::TControl* Control) {
    return Control->Is<fw::TWinControl>() && static_cast<fw::TWinControl*>(Control)->HandleAllocated() &&
           GetBoolMsg(static_cast<fw::TWinControl*>(Control)->Handle(), SKC_ISSKINNED);
}

// A window control whose window exists can be hooked.
bool CtrlHasHandle(fw::TWinControl* Control) {
    return Control->HandleAllocated();
}

}  // namespace

// The result is the index of the first list that holds the class name, which also serves as the
// handler kind: a name in lists 2 and 5 gives 2. It is -1 without a manager or a match, and lists
// that were not created are skipped.
int ThirdPartyKindOf(const TsSkinManager* Manager, const std::string& ClassName) {
    if (Manager == nullptr) return -1;
    for (int i = 0; i < kThirdPartyTypeCount; ++i) {
        const fw::TStringList* list = OptionsOf(Manager)->ThirdPartyLists[static_cast<std::size_t>(i)].get();
        if (list == nullptr) continue;
        for (int j = 0; j < list->Count(); ++j)
            if (list->Strings(j) == ClassName) return i;  // exact, case-sensitive
    }
    return -1;
}

// ---- Items ------------------------------------------------------------------------------------------

TmvAdapterItem::TmvAdapterItem() : ItemSkinData(std::make_unique<TsCommonData>(this, true)) {
    ItemSkinData->CtrlCode = kAdapterItemCode;
}

TmvAdapterItem::~TmvAdapterItem() {
    // A handler whose procedure still runs paints with the item's skin state to its end: the state
    // goes with the handler.
    TmvMainWnd* h = WndHandler;
    // The member is cleared before the handler is destroyed, so a call that comes back to this
    // item meanwhile finds no handler instead of a half-destroyed one.
    WndHandler = nullptr;
    TmvMainWnd::DestroyHandler(h, std::move(ItemSkinData));
}

// Unlike the destructor, this keeps the skin state with the item, because AddNewItem hooks the
// same item again right afterwards.
void TmvAdapterItem::FreeHandler() {
    TmvMainWnd* h = WndHandler;
    WndHandler = nullptr;
    TmvMainWnd::DestroyHandler(h);
}

// True while DoHook is making a handler or the handler's procedure is on the call stack.
// DropWinItem, RemoveItem and CleanItems leave such an item alone, since freeing it would pull it
// from under the running code.
bool TmvAdapterItem::Hooking() const {
    return HookDepth > 0 || (WndHandler != nullptr && WndHandler->Running());
}

// An item without a handler is not reported as dead, so callers test WndHandler for null
// separately.
bool TmvAdapterItem::HandlerDead() const {
    return WndHandler != nullptr && WndHandler->Detached();
}

// The watch exists only once DoHook has accepted the control. Before that the answer is false, and
// IndexOf can already find a new item by its AdaptedControl.
bool TmvAdapterItem::ControlFreed() const {
    return ControlWatch != nullptr && ControlWatch->Freed();
}

// Links the item to the control and asks the factory for a handler of the listed kind. Each early
// return leaves WndHandler as it was, so for a new item it stays null, and AddNewItem takes that
// as the sign to drop the item.
void TmvAdapterItem::DoHook(fw::TWinControl* AControl) {
    if (AControl == nullptr || AControl->Tag() == kAdapterAuxiliaryTag || !CtrlHasHandle(AControl) ||
        AControl->Parent() == nullptr || AnswersSkinned(AControl))
        return;
    AdaptedControl = AControl;
    ControlWatch = std::make_unique<fw::TFreeWatch>(AControl);
    ItemSkinData->HostControl = AControl;
    ItemSkinData->HostObject = AControl;
    // WndHandler is still null while the factory works, and CleanItems drops items without a
    // handler. The raised depth keeps this one in the list if a message sent during the attachment
    // leads there.
    ++HookDepth;
    auto leave = fw::OnScopeExit([this] { --HookDepth; });
    TsSkinManager* manager = ItemSkinData->GetSkinManager();
    if (manager == nullptr) return;
    const int kind = ThirdPartyKindOf(manager, AControl->ClassName());
    // Speed buttons have no window to hook, so their kind is left to TmvGraphItem.
    if (kind < 0 || kind == tpSpeedButton) return;
    WndHandler = RequireService<TsHandlerFactory>().MakeListedHandler(kind, AControl, ItemSkinData.get());
}

TmvGraphItem::TmvGraphItem() : ItemSkinData(std::make_unique<TsCommonData>(this, true)) {
    ItemSkinData->CtrlCode = kAdapterItemCode;
}

TmvGraphItem::~TmvGraphItem() {
    // The handler was given a bare pointer to ItemSkinData. Freeing it here, before any member is
    // destroyed, keeps that state alive for it whatever order the members are declared in.
    BtnHandler.reset();
}

void TmvGraphItem::HandlerDeleter::operator()(TmvSpeedButtonHandler* Handler) const {
    // The factory that made the handler is there to free it.
    if (auto* factory = FindService<TsHandlerFactory>()) factory->FreeSpeedButtonHandler(Handler);
}

// Only the factory can tell whether the handler is gone. Without a factory the handler counts as
// alive.
bool TmvGraphItem::HandlerDead() const {
    if (BtnHandler == nullptr) return false;
    auto* factory = FindService<TsHandlerFactory>();
    return factory != nullptr && factory->SpeedButtonHandlerGone(BtnHandler.get());
}

void TmvGraphItem::DoHook(fw::TControl* AControl) {
    if (AControl == nullptr || AControl->Tag() == kAdapterAuxiliaryTag) return;
    AdaptedControl = AControl;
    ItemSkinData->HostControl = AControl;
    ItemSkinData->HostObject = AControl;
    // The old handler goes first. Left to the reset below, the new one would be made while the old
    // one still held the button.
    BtnHandler.reset();
    ++HookDepth;
    auto leave = fw::OnScopeExit([this] { --HookDepth; });
    BtnHandler.reset(RequireService<TsHandlerFactory>().MakeSpeedButtonHandler(AControl, ItemSkinData.get()));
}

// ---- Adapter ----------------------------------------------------------------------------------------

TmvCtrlAdapter::TmvCtrlAdapter(TsSkinProvider* AProvider) : OwnerProvider(AProvider) {}

// Dead items go first, then the live ones, and the labels get their look back last, once no
// handler is attached any more.
TmvCtrlAdapter::~TmvCtrlAdapter() {
    CleanItems();
    RemoveAllItems();
    // Whatever a guard left (a removal already running) still goes with the adapter.
    while (!WinItems.empty()) WinItems.pop_back();
    while (!BtnItems.empty()) BtnItems.pop_back();
    GiveLabelsBack();
}

void TmvCtrlAdapter::GiveLabelsBack() {
    // The list is emptied before any label is touched, so a call that comes back here finds
    // nothing to restore twice.
    std::vector<AdaptedLabel> labels = std::move(Labels);
    Labels.clear();
    // Labels of a form that goes are left as they are.
    fw::TCustomForm* form = OwnerProvider != nullptr ? OwnerProvider->Form() : nullptr;
    if (form == nullptr || form->HasState(fw::csDestroying)) return;
    for (AdaptedLabel& l : labels) {
        if (l.Watch->Freed() || l.Label->HasState(fw::csDestroying)) continue;
        // The colour is set before ParentFont, so a label that followed its parent's font ends up
        // following it again instead of staying on the saved colour.
        l.Label->Font()->SetColor(l.FontColor);
        if (l.ParentFont) l.Label->SetParentFont(true);
        if (l.Opaque) l.Label->SetControlStyle(l.Label->ControlStyle() | fw::csOpaque);
    }
}

// Without an event handler the caller's CanBeAdded is returned unchanged, and callers pass true,
// so controls are accepted by default. The handler can veto through CanBeAdded and can rewrite
// Section, which only AddNewItem for window controls goes on to use.
bool TmvCtrlAdapter::AskSkinItem(fw::TComponent* Item, bool& CanBeAdded, std::string& Section) {
    if (OwnerProvider == nullptr || !OwnerProvider->OnSkinItem) return CanBeAdded;
    // The handler may free the item: it is not adapted then. The adapter and its callers (the
    // provider's messages that meet new controls) go on with the provider, which the handler
    // frees with Free() (its form too), never by a plain delete.
    const fw::TDispatchHold hold(OwnerProvider, true);
    const fw::TFreeWatch item(Item);
    OwnerProvider->OnSkinItem(Item, CanBeAdded, Section);
    return CanBeAdded && !item.Freed();
}

// Decides whether the walk should adapt a component. Labels, static texts and frames need only the
// consent of OnSkinItem, while other controls must have their class name in a third-party list.
// With no manager the list lookup gives -1, so only the first group can pass.
bool TmvCtrlAdapter::IsControlSupported(fw::TComponent* Component) {
    if (Component == nullptr || Component->Tag() == kAdapterAuxiliaryTag) return false;
    if (Component->Is<fw::TWinControl>()) {
        auto* w = static_cast<fw::TWinControl*>(Component);
        // A window control needs an existing window to be hooked, and one that already answers as
        // skinned is left to its own skinning.
        if (!CtrlHasHandle(w) || AnswersSkinned(w)) return false;
    }
    TsSkinManager* manager = OwnerProvider != nullptr ? OwnerProvider->SkinData()->GetSkinManager() : nullptr;
    if (Component->Is<fw::TGraphicControl>()) {
        bool can = true;
        std::string section;
        if (Component->Is<fw::TCustomLabel>()) return AskSkinItem(Component, can, section);
        if (Component->Is<fw::TSpeedButton>())
            return ThirdPartyKindOf(manager, Component->ClassName()) >= 0 &&
                   AskSkinItem(Component, can, section);
        return false;
    }
    if (Component->Is<fw::TFrame>() || Component->Is<fw::TStaticText>()) {
        bool can = true;
        std::string section;
        return AskSkinItem(Component, can, section);
    }
    // OnSkinItem is not asked here for the remaining window controls: AddNewItem asks it, where
    // the section it returns can be used.
    return ThirdPartyKindOf(manager, Component->ClassName()) >= 0;
}

TmvAdapterItem* TmvCtrlAdapter::GetItem(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return WinItems[static_cast<std::size_t>(Index)].get();
}

TsCommonData* TmvCtrlAdapter::GetCommonData(int /*Index*/) const {
    return nullptr;
}

// Items whose control was freed are passed over, because a new control may have been created at
// the same address and would match the old pointer.
int TmvCtrlAdapter::IndexOf(const fw::TControl* AControl) const {
    for (int i = 0; i < Count(); ++i) {
        const TmvAdapterItem* item = WinItems[static_cast<std::size_t>(i)].get();
        if (item != nullptr && !item->ControlFreed() && item->AdaptedControl == AControl) return i;
    }
    return -1;
}

// Used for labels and static texts, and may run again for the same one after a skin change.
// Entries of freed labels are purged first, so a new label at a reused address gets its own saved
// look.
void TmvCtrlAdapter::AdaptLabel(fw::TControl* Label) {
    // What the label has of its own is kept the first time only: a later skin change finds the
    // skin's colour in it.
    std::erase_if(Labels, [](const AdaptedLabel& l) { return l.Watch->Freed(); });
    const bool known = std::any_of(Labels.begin(), Labels.end(), [Label](const AdaptedLabel& l) {
        return !l.Watch->Freed() && l.Label == Label;
    });
    if (!known)
        Labels.push_back(AdaptedLabel{std::make_unique<fw::TFreeWatch>(Label), Label, Label->Font()->Color(),
                                      Label->ParentFont(), (Label->ControlStyle() & fw::csOpaque) != 0});
    // A static text is a window of its own, which paints its background itself.
    if (!Label->Is<fw::TWinControl>()) Label->SetControlStyle(Label->ControlStyle() & ~fw::csOpaque);
    // Without a default manager the label keeps its colour, though its look has been saved all the
    // same.
    if (DefaultManager != nullptr) Label->Font()->SetColor(LookOf(DefaultManager)->GetGlobalFontColor());
}

// Entry point of the walk, where a null Parent means the provider's whole form. Nothing happens
// unless the srThirdParty bit is set in the manager's skinning rules.
void TmvCtrlAdapter::AddAllItems(fw::TWinControl* Parent) {
    if (FormsState().AdapterAdding || OwnerProvider == nullptr) return;
    TsSkinOptions* manager = OptionsOf(OwnerProvider->SkinData()->GetSkinManager());
    if (manager == nullptr || (manager->SkinningRules() & (1u << srThirdParty)) == 0) return;
    fw::TWinControl* p = Parent != nullptr ? Parent : OwnerProvider->Form();
    if (p == nullptr) return;
    // Attaching a handler may make windows, and the form then asks for this again: that request is
    // answered by the run in progress, which goes on below the control it just adapted.
    FormsState().AdapterAdding = true;
    // The flag sits in FormsState(), not in the adapter, so a run by one adapter also turns away
    // requests made to another. Clearing it on scope exit covers exceptions too; left set, it
    // would block every later run.
    auto leave = fw::OnScopeExit([] { FormsState().AdapterAdding = false; });
    AddItemsBelow(p);
}

// Walks P twice, first through the components it owns and then through the controls it holds,
// because a control made at run time may have a different owner. A control met in both walks is
// not added twice: it either answers as skinned by then or is found through its existing item.
void TmvCtrlAdapter::AddItemsBelow(fw::TWinControl* p) {
    // Items whose handler or control is gone leave the list first, at every level of the
    // recursion, so AddNewItem starts afresh for their controls.
    CleanItems();
    // OnSkinItem may free the control it is asked about, or P (a control's handler frees its
    // parent): the walk goes on past a freed control, and ends when P went.
    const fw::TFreeWatch parent(p);
    // The components P owns (a form or a frame owns what its description made).
    for (int i = 0; i < p->ComponentCount(); ++i) {
        fw::TComponent* c = p->Components(i);
        const fw::TFreeWatch item(c);
        // The support test may run OnSkinItem, which can free the component, so the watch is read
        // after it and before the pointer is used again.
        if (IsControlSupported(c) && !item.Freed()) {
            if (c->Is<fw::TStaticText>()) {
                // A static text shows its caption on the skinned form like a label.
                if (c->Tag() != kKeepLabelTag) AdaptLabel(static_cast<fw::TControl*>(c));
            } else if (c->Is<fw::TWinControl>()) {
                AddNewItem(static_cast<fw::TWinControl*>(c), std::string());
            } else if (c->Is<fw::TCustomLabel>() && !c->InheritsFrom("TsCustomLabel") &&
                       c->Tag() != kKeepLabelTag) {
                AdaptLabel(static_cast<fw::TControl*>(c));
            }
        }
        // P is tested before the component: once P is gone, its component list must not be read,
        // not even to go on with the loop.
        if (parent.Freed()) return;
        if (item.Freed()) {
            --i;  // the next component took its place
            continue;
        }
        // The descent does not depend on the component having been adapted, so a plain panel is
        // still searched for listed controls inside it.
        if (c->Is<fw::TWinControl>()) {
            auto* w = static_cast<fw::TWinControl*>(c);
            if (w->HandleAllocated() && w->Parent() != nullptr) AddItemsBelow(w);
            if (parent.Freed()) return;
        }
    }
    // The controls P holds.
    for (int i = 0; i < p->ControlCount(); ++i) {
        // Speed buttons get their items only in this walk; the one above has no branch for them.
        fw::TControl* c = p->Controls(i);
        const fw::TFreeWatch item(c);
        if (IsControlSupported(c) && !item.Freed()) {
            if (c->Is<fw::TStaticText>()) {
                if (c->Tag() != kKeepLabelTag) AdaptLabel(c);
            } else if (c->Is<fw::TWinControl>()) {
                AddNewItem(static_cast<fw::TWinControl*>(c), std::string());
            } else if (c->Is<fw::TLabel>() && c->Tag() != kKeepLabelTag) {  // tag 98 keeps its look here too
                AdaptLabel(c);
            } else if (c->Is<fw::TSpeedButton>())
                AddNewItem(static_cast<fw::TSpeedButton*>(c));
        }
        if (parent.Freed()) return;
        if (item.Freed()) {
            // If control 2 was freed, control 3 has moved into its place: i drops to 1, the loop
            // raises it to 2 again, and no control is skipped.
            --i;
            continue;
        }
        if (c->Is<fw::TWinControl>()) {
            auto* w = static_cast<fw::TWinControl*>(c);
            if (w->HandleAllocated() && w->Parent() != nullptr) AddItemsBelow(w);
            if (parent.Freed()) return;
        }
    }
}

void TmvCtrlAdapter::AddNewItem(fw::TWinControl* AControl) {
    AddNewItem(AControl, StdSection);
}

// Adds a window control, or refreshes it when it has an item already. The section passed in is a
// proposal that OnSkinItem may replace.
void TmvCtrlAdapter::AddNewItem(fw::TWinControl* AControl, const std::string& ASection) {
    if (AControl == nullptr || AControl->Tag() == kAdapterAuxiliaryTag || AControl->Parent() == nullptr ||
        AnswersSkinned(AControl))
        return;
    bool can = true;
    std::string section = ASection;
    if (!AskSkinItem(AControl, can, section)) return;
    if (AControl->Is<fw::TFrame>()) {
        // A frame is handed to the control services and gets no item in WinItems. Only the consent
        // from OnSkinItem counts here, not the section it chose.
        RequireService<TsControlServices>().AdaptFrame(AControl, "GROUPBOX");
        return;
    }
    const int index = IndexOf(AControl);
    TmvAdapterItem* item = index >= 0 ? GetItem(index) : nullptr;
    const bool isNew = item == nullptr;
    if (isNew) {
        WinItems.push_back(std::make_unique<TmvAdapterItem>());
        item = WinItems.back().get();
        item->OwnerAdapter = this;
        item->AdaptedControl = AControl;
    }
    // An empty section is the item's default ("EDIT").
    item->ItemSkinData->SetSkinSection(section.empty() ? DefaultSectionOfCode(kAdapterItemCode) : section);
    item->ItemSkinData->UpdateData();
    // A known control has just received its new section and data, which is enough while its
    // handler lives. Only a detached handler is freed and made again.
    if (!isNew) {
        if (item->WndHandler != nullptr && item->HandlerDead()) {
            item->FreeHandler();
            item->DoHook(AControl);
        }
        return;
    }
    item->DoHook(AControl);
    // No handler means the control could not be hooked, for example because its class is in no
    // list and the kind came out as -1. The fresh item then leaves within the same call.
    if (item->WndHandler == nullptr) DropWinItem(item);
}

// The counterpart for speed buttons, which have no window: the skinned question goes to the
// control itself instead of to a handle.
void TmvCtrlAdapter::AddNewItem(fw::TSpeedButton* ASpeedButton) {
    if (ASpeedButton == nullptr || ASpeedButton->Tag() == kAdapterAuxiliaryTag ||
        ASpeedButton->Parent() == nullptr || SendAMessage(ASpeedButton, SKC_ISSKINNED) == 1)
        return;
    bool can = true;
    std::string section = "SPEEDBUTTON";
    if (!AskSkinItem(ASpeedButton, can, section)) return;
    TmvGraphItem* item = nullptr;
    for (auto& b : BtnItems)
        if (b != nullptr && b->AdaptedControl == ASpeedButton) item = b.get();
    const bool isNew = item == nullptr;
    if (isNew) {
        BtnItems.push_back(std::make_unique<TmvGraphItem>());
        item = BtnItems.back().get();
        item->OwnerAdapter = this;
        item->AdaptedControl = ASpeedButton;
    }
    // The button's look decides the section, whatever the event asked.
    item->ItemSkinData->SetSkinSection(ASpeedButton->Flat() ? "SPEEDBUTTON_SMALL" : "SPEEDBUTTON");
    item->ItemSkinData->UpdateData();
    if (!isNew) {
        if (item->BtnHandler != nullptr && item->HandlerDead()) {
            item->BtnHandler.reset();
            item->DoHook(ASpeedButton);
        }
        return;
    }
    if (ASpeedButton->Parent() != nullptr) item->DoHook(ASpeedButton);
    // As with window controls, an item that got no handler is not kept.
    if (item->BtnHandler == nullptr) DropBtnItem(item);
}

// Looks the item up by pointer rather than index, since the list may have changed while the hook
// was being made. The item is moved out before the erase, so its destructor runs on return, when
// the list is consistent.
void TmvCtrlAdapter::DropWinItem(const TmvAdapterItem* Item) {
    auto it =
        std::find_if(WinItems.begin(), WinItems.end(), [Item](const auto& i) { return i.get() == Item; });
    if (it == WinItems.end() || (*it)->Hooking()) return;
    std::unique_ptr<TmvAdapterItem> gone = std::move(*it);
    WinItems.erase(it);
}

void TmvCtrlAdapter::DropBtnItem(const TmvGraphItem* Item) {
    auto it =
        std::find_if(BtnItems.begin(), BtnItems.end(), [Item](const auto& i) { return i.get() == Item; });
    if (it == BtnItems.end() || (*it)->Hooking()) return;
    std::unique_ptr<TmvGraphItem> gone = std::move(*it);
    BtnItems.erase(it);
}

// The last item fills the gap, so order is not kept: removing index 1 from A, B, C, D leaves A, D,
// C. Code that removes while counting upwards would miss the moved item. An index out of range or
// an item that is still hooking is ignored.
void TmvCtrlAdapter::RemoveItem(int Index) {
    if (Index < 0 || Index >= Count()) return;
    const auto i = static_cast<std::size_t>(Index);
    if (WinItems[i] != nullptr && WinItems[i]->Hooking()) return;
    std::unique_ptr<TmvAdapterItem> gone = std::move(WinItems[i]);
    if (i + 1 != WinItems.size()) WinItems[i] = std::move(WinItems.back());
    WinItems.pop_back();
}

// Passes a message on to the window of each adapted control with a live handler. Speed button
// items are not reached, and the windows' results are not returned to the caller.
void TmvCtrlAdapter::WndProc(fw::TMessage& Message) {
    // A copy of the list: a control may leave the adapter while it handles the message.
    std::vector<fw::TWinControl*> targets;
    for (const auto& item : WinItems)
        if (item != nullptr && !item->ControlFreed() && item->WndHandler != nullptr && !item->HandlerDead() &&
            item->AdaptedControl != nullptr && item->AdaptedControl->Parent() != nullptr)
            targets.push_back(item->AdaptedControl);
    // An earlier target may have removed or freed this control while handling the message. IndexOf
    // only compares the pointer, so it can be called before anything is read through it.
    for (fw::TWinControl* c : targets)
        if (IndexOf(c) >= 0 && c->HandleAllocated())
            win::SendMessage(c->Handle(), Message.Msg, Message.WParam, Message.LParam);
}

// Drops items that have lost their handler or never got one, and window items whose control was
// freed, except those still hooking.
void TmvCtrlAdapter::CleanItems() {
    // The dropped items are freed only once the lists are consistent again: freeing one gives its
    // control back, which may send messages that reach the adapter.
    std::vector<std::unique_ptr<TmvAdapterItem>> goneWin;
    std::vector<std::unique_ptr<TmvGraphItem>> goneBtn;
    for (auto it = WinItems.begin(); it != WinItems.end();) {
        const auto& item = *it;
        if (item == nullptr || (!item->Hooking() && (item->WndHandler == nullptr || item->HandlerDead() ||
                                                     item->ControlFreed()))) {
            goneWin.push_back(std::move(*it));
            it = WinItems.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = BtnItems.begin(); it != BtnItems.end();) {
        const auto& item = *it;
        if (item == nullptr || (!item->Hooking() && (item->BtnHandler == nullptr || item->HandlerDead()))) {
            goneBtn.push_back(std::move(*it));
            it = BtnItems.erase(it);
        } else {
            ++it;
        }
    }
}

// Frees the items from the back, each taken off its list before its destructor runs, so calls made
// from there see only items that remain. Hooking is not consulted here: a handler still running
// takes the skin state along. The flag makes a nested call return at once.
void TmvCtrlAdapter::RemoveAllItems() {
    if (Removing) return;
    Removing = true;
    auto leave = fw::OnScopeExit([this] { Removing = false; });
    while (!WinItems.empty()) {
        std::unique_ptr<TmvAdapterItem> last = std::move(WinItems.back());
        WinItems.pop_back();
        last.reset();
    }
    while (!BtnItems.empty()) {
        std::unique_ptr<TmvGraphItem> last = std::move(BtnItems.back());
        BtnItems.pop_back();
        last.reset();
    }
}

// ---- The provider's side ----------------------------------------------------------------------------

void TsSkinProvider::AdapterCreate() {
    if (Designing() || !SkinData()->Skinned()) return;
    // An existing adapter is kept, so calling this again picks up new controls and refreshes the
    // known ones without losing the saved label looks.
    if (CtrlAdapter == nullptr) CtrlAdapter = std::make_unique<TmvCtrlAdapter>(this);
    CtrlAdapter->AddAllItems(nullptr);
}

// The remove command is sent while the handlers are still attached and can act on it. Only then is
// the adapter destroyed, which frees the items and restores the labels.
void TsSkinProvider::AdapterRemove() {
    if (Designing() || CtrlAdapter == nullptr) return;
    fw::TMessage m{SM_MORVANTCMD, MakeSkinCommand(SKC_REMOVESKIN),
                   reinterpret_cast<win::LPARAM>(SkinData()->GetSkinManager()), 0};
    SendToAdapter(m);
    CtrlAdapter.reset();
}

void TsSkinProvider::SendToAdapter(fw::TMessage& Message) {
    if (Designing() || CtrlAdapter == nullptr) return;
    // The adapter works on a copy, so the caller's message, its result included, stays as it was.
    fw::TMessage copy = Message;
    CtrlAdapter->WndProc(copy);
}

}  // namespace skin
