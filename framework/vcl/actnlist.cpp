/*
 * Runs commands that several controls can share and keeps those controls in step with them. An
 * action holds the state and a list of links; a link holds one action, and a control link also
 * holds its control. A state setter first asks the links whether their clients still show the old
 * value, passes the new value to those that do, and then stores it. Running or updating an action
 * goes first to its action list's event and, unless handled there, to the action's own. SetAction
 * and SetActionList change both ends of a connection together.
 */
#include "framework/vcl/actnlist.h"

#include <algorithm>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/stdctrls.h"

namespace fw {

// ---- TBasicAction / TBasicActionLink ----------------------------------------------------------------------

TBasicAction::~TBasicAction() {
    // The clients hear of the end (Notification) after this; they must not call back.
    for (TBasicActionLink* l : links_) l->action_ = nullptr;
    // With action_ already null, a link's later SetAction(nullptr) returns at once and does not
    // reach for this list.
    links_.clear();
}

// The result says whether a handler was assigned, not whether the command succeeded.
bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::Change() {
    // Walks a copy, because a link's Change may link or unlink clients and so alter links_ during
    // the loop.
    std::vector<TBasicActionLink*> links = links_;
    for (TBasicActionLink* l : links) l->Change();
}

// Unlinks first, so that the action keeps no pointer to a destroyed link.
TBasicActionLink::~TBasicActionLink() {
    SetAction(nullptr);
}

// Keeps both sides in step: a link stands in links_ of exactly the action that action_ names. The
// early return for the same action also prevents a second entry.
void TBasicActionLink::SetAction(TBasicAction* value) {
    if (action_ == value) return;
    if (action_)
        action_->links_.erase(std::remove(action_->links_.begin(), action_->links_.end(), this),
                              action_->links_.end());
    action_ = value;
    if (action_) action_->links_.push_back(this);
}

bool TBasicActionLink::Execute(TComponent*) {
    return action_ && action_->Execute();
}

bool TBasicActionLink::Update() {
    return action_ && action_->Update();
}

// ---- TContainedAction -------------------------------------------------------------------------------------

TContainedAction::~TContainedAction() {
    SetActionList(nullptr);
}

// An action joins at the end of the list, so taking A out of A, B, C and putting it back gives B,
// C, A. Order matters to IsShortCut, where the first match wins.
void TContainedAction::SetActionList(TCustomActionList* value) {
    if (actionList_ == value) return;
    if (actionList_)
        actionList_->actions_.erase(
            std::remove(actionList_->actions_.begin(), actionList_->actions_.end(), this),
            actionList_->actions_.end());
    actionList_ = value;
    if (actionList_) actionList_->actions_.push_back(this);
}

int TContainedAction::Index() const {
    if (!actionList_) return -1;
    auto& a = actionList_->actions_;
    auto it = std::find(a.begin(), a.end(), this);
    return it == a.end() ? -1 : static_cast<int>(it - a.begin());
}

TComponent* TContainedAction::GetParentComponent() const {
    return actionList_;
}

// A parent that is not an action list, null included, leaves the action where it is.
void TContainedAction::SetParentComponent(TComponent* value) {
    if (auto* list = dynamic_cast<TCustomActionList*>(value)) SetActionList(list);
}

bool TContainedAction::Execute() {
    // The list's OnExecute may handle the action first.
    if (actionList_ && actionList_->ExecuteAction(this)) return true;
    return TBasicAction::Execute();
}

// A list handler that sets its handled flag keeps the action's own OnUpdate from running.
bool TContainedAction::Update() {
    if (actionList_ && actionList_->UpdateAction(this)) return true;
    return TBasicAction::Update();
}

void TContainedAction::Publish(TPublisher<TContainedAction>& p) {
    p.Str("Category", &TContainedAction::Category, &TContainedAction::SetCategory);
}

// ---- TCustomAction ----------------------------------------------------------------------------------------

namespace {
// Takes the links by value, so a setter that changes the action's links does not disturb the loop.
// The copy holds plain pointers: links must stay alive until the round ends. Links of other
// classes are passed over.
template <class F>
void ForLinks(std::vector<TBasicActionLink*> links, F&& f) {
    for (TBasicActionLink* l : links)
        if (auto* al = dynamic_cast<TActionLink*>(l)) f(al);
}
}  // namespace

void TCustomAction::SetCaption(const std::string& v) {
    if (caption_ == v) return;
    // The links compare the client with the old value to know whether it follows the action.
    ForLinks(links_, [&](TActionLink* l) {
        if (l->IsCaptionLinked()) l->SetCaption(v);
    });
    // Stored last, since IsCaptionLinked compares the client with Caption(). With "Open" as the
    // old caption, a button showing "Open" takes the new one and a button showing "Load" keeps its
    // text.
    caption_ = v;
}

void TCustomAction::SetChecked(bool v) {
    if (checked_ == v) return;
    ForLinks(links_, [&](TActionLink* l) {
        if (l->IsCheckedLinked()) l->SetChecked(v);
    });
    checked_ = v;
    // Leaves one action of the group checked. The nested calls pass false, so they cannot start
    // another round, and they inform the links of the unchecked actions too.
    if (v && groupIndex_ > 0 && ActionList())
        for (int i = 0; i < ActionList()->ActionCount(); ++i)
            if (auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
                other && other != this && other->groupIndex_ == groupIndex_)
                other->SetChecked(false);
}

// A control disabled by hand under an enabled action is not linked at that moment. Once the action
// is disabled as well the two agree again, and the next SetEnabled(true) enables that control too.
void TCustomAction::SetEnabled(bool v) {
    if (enabled_ == v) return;
    ForLinks(links_, [&](TActionLink* l) {
        if (l->IsEnabledLinked()) l->SetEnabled(v);
    });
    enabled_ = v;
}

void TCustomAction::SetVisible(bool v) {
    if (visible_ == v) return;
    ForLinks(links_, [&](TActionLink* l) {
        if (l->IsVisibleLinked()) l->SetVisible(v);
    });
    visible_ = v;
}

void TCustomAction::SetHint(const std::string& v) {
    if (hint_ == v) return;
    ForLinks(links_, [&](TActionLink* l) {
        if (l->IsHintLinked()) l->SetHint(v);
    });
    hint_ = v;
}

// Control links do not compare images: they inherit the base test, which is true for a
// TCustomAction, and the base setter, which does nothing.
void TCustomAction::SetImageIndex(int v) {
    if (imageIndex_ == v) return;
    ForLinks(links_, [&](TActionLink* l) {
        if (l->IsImageIndexLinked()) l->SetImageIndex(v);
    });
    imageIndex_ = v;
}

// Shortcuts have no "linked" test, so every TActionLink is told, whatever its client shows now.
void TCustomAction::SetShortCut(TShortCut v) {
    if (shortCut_ == v) return;
    ForLinks(links_, [&](TActionLink* l) { l->SetShortCut(v); });
    shortCut_ = v;
}

bool TCustomAction::Execute() {
    // Update comes first because OnUpdate may enable or disable the action, and the test below
    // must see the fresh state.
    Update();
    if (!enabled_) return false;
    // Toggles before the handlers run, so they read the new Checked. A checked action with
    // GroupIndex 1 stays checked when run again; with GroupIndex 0 it becomes unchecked.
    if (autoCheck_ && !(checked_ && groupIndex_ > 0)) SetChecked(!checked_);
    return TContainedAction::Execute();
}

// The SetDefault values repeat the initial values of the fields, such as -1 for ImageIndex; change
// both together.
void TCustomAction::Publish(TPublisher<TCustomAction>& p) {
    p.Str("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption);
    p.Bool("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked).SetDefault(0);
    p.Bool("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled).SetDefault(1);
    p.Bool("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible).SetDefault(1);
    p.Str("Hint", &TCustomAction::Hint, &TCustomAction::SetHint);
    p.Int("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).SetDefault(-1);
    p.Int("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut).SetDefault(0);
    p.Int("GroupIndex", &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).SetDefault(0);
    p.Bool("AutoCheck", &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).SetDefault(0);
    p.Event<void(TObject*)>("OnExecute", &TCustomAction::OnExecute, &TCustomAction::OnExecute);
    p.Event<void(TObject*)>("OnUpdate", &TCustomAction::OnUpdate, &TCustomAction::OnUpdate);
}

// ---- TControlActionLink -----------------------------------------------------------------------------------

bool TControlActionLink::IsCaptionLinked() const {
    return TActionLink::IsCaptionLinked() && client_->GetText() == CustomAction()->Caption();
}
bool TControlActionLink::IsEnabledLinked() const {
    return TActionLink::IsEnabledLinked() && client_->Enabled() == CustomAction()->Enabled();
}
bool TControlActionLink::IsVisibleLinked() const {
    return TActionLink::IsVisibleLinked() && client_->Visible() == CustomAction()->Visible();
}
bool TControlActionLink::IsHintLinked() const {
    return TActionLink::IsHintLinked() && client_->Hint() == CustomAction()->Hint();
}
// The click counts as linked while both events hold the same raw method; a control with its own
// OnClick is left out.
bool TControlActionLink::IsOnExecuteLinked() const {
    return TActionLink::IsOnExecuteLinked() && client_->OnClick.Raw() == Action()->OnExecute.Raw();
}
void TControlActionLink::SetCaption(const std::string& v) {
    client_->SetText(v);
}
void TControlActionLink::SetEnabled(bool v) {
    client_->SetEnabled(v);
}
void TControlActionLink::SetVisible(bool v) {
    client_->SetVisible(v);
}
void TControlActionLink::SetHint(const std::string& v) {
    client_->SetHint(v);
}

namespace {
// The checked state of a button control that has one.
bool ClientChecked(TControl* c, bool* has) {
    if (auto* cb = dynamic_cast<TCustomCheckBox*>(c)) {
        *has = true;
        return cb->Checked();
    }
    if (auto* rb = dynamic_cast<TRadioButton*>(c)) {
        *has = true;
        return rb->Checked();
    }
    *has = false;
    return false;
}
}  // namespace

bool TButtonActionLink::IsCheckedLinked() const {
    bool has = false;
    bool checked = ClientChecked(client_, &has);
    // Without has, a control that has no checked state would pass for an unchecked one and seem to
    // follow an unchecked action.
    return TActionLink::IsCheckedLinked() && has && checked == CustomAction()->Checked();
}

void TButtonActionLink::SetChecked(bool v) {
    if (auto* cb = dynamic_cast<TCustomCheckBox*>(client_))
        cb->SetChecked(v);
    else if (auto* rb = dynamic_cast<TRadioButton*>(client_))
        rb->SetChecked(v);
}

// ---- TCustomActionList ------------------------------------------------------------------------------------

TCustomActionList::~TCustomActionList() {
    // Iterates over a copy, because SetActionList(nullptr) erases the action from actions_.
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->SetActionList(nullptr);
}

TContainedAction* TCustomActionList::Actions(int index) const {
    if (index < 0 || index >= ActionCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return actions_[static_cast<std::size_t>(index)];
}

// The free notification lets Notification clear images_ when the image list goes first.
void TCustomActionList::SetImages(TCustomImageList* value) {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = value;
    if (images_) images_->FreeNotification(this);
}

void TCustomActionList::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // Drops the pointer to an image list that is going away; actions being removed leave actions_
    // below.
    if (component == images_) images_ = nullptr;
    if (auto* a = dynamic_cast<TContainedAction*>(component); a && a->ActionList() == this)
        actions_.erase(std::remove(actions_.begin(), actions_.end(), a), actions_.end());
}

bool TCustomActionList::ExecuteAction(TBasicAction* action) {
    // Stays false unless a handler sets it; TContainedAction then goes on to the action's own
    // event.
    bool handled = false;
    OnExecute(action, handled);
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* action) {
    bool handled = false;
    OnUpdate(action, handled);
    return handled;
}

void TCustomActionList::UpdateActions() {
    // A copy again: an OnUpdate handler may move actions in or out of the list.
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_)) a->Update();
}

// The first action with the shortcut decides. If it is disabled after its update the result is
// false and later actions with the same shortcut are not tried. A shortcut of 0 matches nothing.
bool TCustomActionList::IsShortCut(TShortCut shortCut) {
    for (TContainedAction* a : actions_) {
        auto* ca = dynamic_cast<TCustomAction*>(a);
        if (ca && shortCut && ca->ShortCut() == shortCut) {
            ca->Update();
            if (!ca->Enabled()) return false;
            ca->Execute();
            return true;
        }
    }
    return false;
}

// Reports the actions that root owns; those owned by another component are left to it.
void TCustomActionList::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TContainedAction* a : actions_)
        if (a->Owner() == root) proc(a);
}

void TCustomActionList::Publish(TPublisher<TCustomActionList>& p) {
    p.Object<TCustomImageList>("Images", &TCustomActionList::Images, &TCustomActionList::SetImages);
    p.Event<void(TBasicAction*, bool&)>("OnExecute", &TCustomActionList::OnExecute,
                                        &TCustomActionList::OnExecute);
    p.Event<void(TBasicAction*, bool&)>("OnUpdate", &TCustomActionList::OnUpdate,
                                        &TCustomActionList::OnUpdate);
}

}  // namespace fw
