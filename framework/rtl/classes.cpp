/*
 * Implements the base of the object model: persistent objects that copy themselves through Assign,
 * components that form an ownership tree, and the list, string and collection containers. An owner
 * frees its components last first, and components tell each other of insertions and removals
 * through Notification, so that nobody keeps a pointer to a freed one. The string and collection
 * classes share a pattern: BeginUpdate and EndUpdate nest by a counter, and change events are held
 * back until the outermost EndUpdate. Index and validity checks mostly run before the first
 * change, so a rejected call leaves the container as it was.
 */
#include "framework/rtl/classes.h"
#include "framework/rtl/free_watch.h"

#include <algorithm>
#include <iterator>

#include "framework/rtl/owner_lists.h"
#include "framework/rtl/scope_guard.h"

namespace fw {

// ---------------------------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* source) {
    // The target is asked first. If its class doesn't know the source, the call ends up here and
    // the source gets its turn through AssignTo, whose default raises the error on the target.
    if (source != nullptr)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) {
    dest->AssignError(this);
}

// Always throws. A null source is named "nil" in the message.
void TPersistent::AssignError(TPersistent* source) {
    std::string sourceName = source ? source->ClassName() : std::string("nil");
    throw EConvertError(Format("Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

// Builds the path from the outermost owner inwards, joined by dots. An owner with an empty path
// contributes nothing, not even the dot.
std::string TPersistent::GetNamePath() {
    std::string s = ClassName();
    TPersistent* owner = GetOwner();
    if (owner) {
        std::string p = owner->GetNamePath();
        if (!p.empty()) s = p + "." + s;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// TComponent

bool IsValidIdent(const std::string& ident) {
    // Accepts ASCII letters, digits and underscores with no leading digit: "Edit_1" passes, while
    // "1Edit", "a.b" and the empty string do not.
    if (ident.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(ident[0])) return false;
    for (char c : ident)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

void TComponent::Publish(TPublisher<TComponent>& p) {
    p.Str("Name", &TComponent::Name, &TComponent::SetName);
    p.Int("Tag", &TComponent::Tag, &TComponent::SetTag).SetDefault(0);
}

TComponent::TComponent(TComponent* owner) {
    // The owner's Notification runs from here, while just the TComponent part of the new object
    // exists. Handlers of opInsert must not use members of the derived class.
    if (owner) owner->InsertComponent(this);
}

// Unlinks each watch completely and marks it as freed, so that it holds no pointer to this
// component or to other watches afterwards.
void TComponent::TellWatchesFreed() {
    while (TFreeWatch* w = freeWatches_) {
        freeWatches_ = w->next_;
        w->watched_ = nullptr;
        w->prev_ = w->next_ = nullptr;
        w->freed_ = true;
    }
}

TComponent::~TComponent() {
    detail::ForgetHolds(this);
    // Marks the whole subtree before anything is freed, so that handlers called below can see that
    // these components are going away.
    Destroying();
    TellWatchesFreed();
    // Tell everyone who asked; each removal takes the link out of both lists.
    while (!freeNotifies_.Empty()) {
        // The link is taken out on both sides before the handler runs, so the handler may change
        // the lists, and this loop never meets the same link again.
        TComponent* c = freeNotifies_.PopBack();
        auto& back = c->freeNotifies_;
        back.Erase(this);
        if (back.Empty()) c->state_ &= ~static_cast<unsigned>(csFreeNotification);
        c->Notification(this, opRemove);
    }
    // Owned components go after the free notifications have been sent but while this component
    // still belongs to its owner.
    DestroyComponents();
    // The owner still has this component in its list when it passes on opRemove. The derived
    // destructors have already run by then.
    if (owner_) owner_->RemoveComponent(this);
    // A watch made while the component was being freed (by a handler its notifications or its
    // owned components' freeing ran) learns it too, and never touches the component afterwards.
    TellWatchesFreed();
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return components_[static_cast<std::size_t>(index)];
}

// Searches the owner's list, so the cost grows with the number of siblings. Returns -1 without an
// owner.
int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& v = owner_->components_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// The index is clamped to the list and means the position after the move. With A, B, C, moving A
// to 2 first leaves B, C and then gives B, C, A.
void TComponent::SetComponentIndex(int index) {
    if (!owner_) return;
    int cur = ComponentIndex();
    if (cur < 0) return;
    auto& v = owner_->components_;
    index = std::clamp(index, 0, static_cast<int>(v.size()) - 1);
    v.erase(v.begin() + cur);
    v.insert(v.begin() + index, this);
}

// Names compare without regard to case. While they are unique the map answers directly; after a
// clash the list is scanned, so that the first component in list order wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    if (namesClash_) {
        for (TComponent* c : components_)
            if (SameText(c->name_, name)) return c;
        return nullptr;
    }
    const auto it = names_.find(LowerCase(name));
    return it == names_.end() ? nullptr : it->second;
}

// The map holds one component per lower-cased name. A second one with the same name doesn't
// replace the first but sets namesClash_, which sends lookups to the scan.
void TComponent::IndexName(TComponent* component) {
    if (component->name_.empty()) return;
    const auto [it, added] = names_.try_emplace(LowerCase(component->name_), component);
    if (!added && it->second != component) namesClash_ = true;
}

// Must run while the component still has its old name, since the key is built from it. If the map
// entry belongs to a namesake, it stays.
void TComponent::UnindexName(TComponent* component) {
    if (component->name_.empty()) return;
    const std::string key = LowerCase(component->name_);
    const auto it = names_.find(key);
    if (it == names_.end() || it->second != component) return;
    names_.erase(it);
    // Without a clash no other component can have the name. After one, the first remaining
    // namesake takes over the freed entry; the component itself is skipped because it is still in
    // the list.
    if (!namesClash_) return;
    for (TComponent* c : components_)
        if (c != component && SameText(c->name_, component->name_)) {
            names_.emplace(key, c);
            return;
        }
}

void TComponent::ChangeName(const std::string& newName) {
    // The order matters: the old entry can be found only by the old name, and the new one is built
    // from the new name.
    if (owner_) owner_->UnindexName(this);
    name_ = newName;
    if (owner_) owner_->IndexName(this);
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName) {
    // Applies only to a component already owned here, and a change of case alone passes: renaming
    // "edit1" to "Edit1" would otherwise collide with itself.
    if (component && !SameText(curName, newName) && component->owner_ == this && FindComponent(newName))
        throw EComponentError(Format("A component named %s already exists", {newName}));
}

// An empty name is allowed and simply leaves the component out of the name index. Both checks come
// before the change, so a rejected name keeps the old one.
void TComponent::SetName(const std::string& newName) {
    if (name_ == newName) return;
    if (!newName.empty() && !IsValidIdent(newName))
        throw EComponentError(Format("Component name \"%s\" is not a valid identifier", {newName}));
    if (owner_)
        owner_->ValidateRename(this, name_, newName);
    else
        ValidateRename(nullptr, name_, newName);
    ChangeName(newName);
}

// Does the bare linking without checks or notifications; InsertComponent adds those.
void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
    IndexName(component);
    if (component->HearsInserts()) AddInsertListener(component);
}

// Components leave mostly from the end (an owner frees the last first): the search starts there.
void TComponent::Remove(TComponent* component) {
    const auto it = std::find(components_.rbegin(), components_.rend(), component);
    if (it == components_.rend()) return;
    // The listener list and the name index are updated while the component is still linked,
    // because both steps depend on its present state and name.
    if (component->HearsInserts()) DropInsertListener(component);
    UnindexName(component);
    // A reverse iterator's base points one past its element, so stepping on by one first yields
    // the forward iterator of the component itself.
    components_.erase(std::next(it).base());
    component->owner_ = nullptr;
}

void TComponent::AddInsertListener(TComponent* component) {
    // Taken before the list grows. The owner is told only when this component starts to hear
    // inserts, so it enters the owner's list once, and the registration climbs the tree as far as
    // needed.
    const bool heard = HearsInserts();
    insertListeners_.push_back(component);
    if (!heard && owner_) owner_->AddInsertListener(this);
}

// Undoes AddInsertListener: once nothing here needs to hear inserts any more, this component
// leaves its owner's list, and so on upwards.
void TComponent::DropInsertListener(TComponent* component) {
    if (!EraseFromBack(insertListeners_, component)) return;
    if (!HearsInserts() && owner_) owner_->DropInsertListener(this);
}

// Compares the state before and after, so the owner's list changes only when the outcome does. For
// instance, a component that still has listening children stays registered when its own flag is
// cleared.
void TComponent::ListenForInserts(bool listen) {
    const bool heard = HearsInserts();
    listensForInserts_ = listen;
    if (!owner_ || heard == HearsInserts()) return;
    if (listen)
        owner_->AddInsertListener(this);
    else
        owner_->DropInsertListener(this);
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component == this) return;
    // The checks run before the component leaves its present owner, so an exception leaves it
    // where it was.
    ValidateInsert(component);
    if (!component->name_.empty()) ValidateRename(component, std::string(), component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    Insert(component);
    if (HasState(csDesigning)) component->SetDesigning(true);
    // Sent last, when the component is linked, indexed and in the right design state.
    Notification(component, opInsert);
}

// Handlers are told before the component is unlinked, so they can still find it in the list. A
// component of another owner is ignored.
void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    Notification(component, opRemove);
    Remove(component);
}

// Reads the end of the list anew each time, as a destructor may add or remove siblings. The
// component is unlinked before the delete, so its destructor finds no owner and does not call
// RemoveComponent.
void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        Remove(c);
        delete c;
    }
}

void TComponent::Destroying() {
    // The flag ends the recursion early for a subtree that has already been marked.
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    for (TComponent* c : components_) c->Destroying();
}

// The link is made on both sides, so whichever of the two is freed first tells the other and no
// dangling pointer remains in its list.
void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    freeNotifies_.Add(component);
    component->freeNotifies_.Add(this);
    state_ |= csFreeNotification;
}

// Takes the link out of both components; RemoveNotification handles one side and clears the state
// flag once no links remain.
void TComponent::RemoveFreeNotification(TComponent* component) {
    RemoveNotification(component);
    if (component) component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
    freeNotifies_.Erase(component);
    if (freeNotifies_.Empty()) state_ &= ~static_cast<unsigned>(csFreeNotification);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // The free-notification link is dropped before the news travels on, so a component being
    // removed will not be notified through it again.
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // Owned components hear about it too, the last first. A handler may free or add components:
    // the walk goes by index over the live list and steps back inside it when it shrank.
    const std::vector<TComponent*>& told = operation == opInsert ? insertListeners_ : components_;
    // Removals go to each owned component, insertions only to those registered as listeners. If
    // handlers shrink the list from five entries to two while i is 4, i is set to 2 and the loop
    // continues with entry 1.
    for (std::size_t i = told.size(); i-- > 0;) {
        if (i >= told.size()) {
            i = told.size();
            continue;
        }
        told[i]->Notification(component, operation);
    }
}

// The components owned here follow only when setChildren is set, and then the whole subtree below
// them does too.
void TComponent::SetDesigning(bool value, bool setChildren) {
    if (value)
        state_ |= csDesigning;
    else
        state_ &= ~static_cast<unsigned>(csDesigning);
    if (setChildren)
        for (TComponent* c : components_) c->SetDesigning(value, true);
}

void TComponent::SetInline(bool value) {
    if (value)
        state_ |= csInline;
    else
        state_ &= ~static_cast<unsigned>(csInline);
}

void TComponent::SetAncestor(bool value) {
    if (value)
        state_ |= csAncestor;
    else
        state_ &= ~static_cast<unsigned>(csAncestor);
}

// Affects this component alone. Loaded clears the same flag.
void TComponent::SetLoadingState(bool loading) {
    if (loading)
        state_ |= csLoading;
    else
        state_ &= ~static_cast<unsigned>(csLoading);
}

void TComponent::SetReadingState(bool reading) {
    if (reading)
        state_ |= csReading;
    else
        state_ &= ~static_cast<unsigned>(csReading);
}

void TComponent::Loaded() {
    state_ &= ~static_cast<unsigned>(csLoading);
}

// ---------------------------------------------------------------------------------------------
// TList

void TList::Check(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
}

// Growing fills the new places with null. Shrinking drops the pointers without freeing what they
// point to.
void TList::SetCount(int count) {
    if (count < 0) throw EListError(Format("List count out of bounds (%d)", {count}));
    items_.resize(static_cast<std::size_t>(count), nullptr);
}

// A capacity below the count is an error. A smaller one that still fits the items does not give
// memory back, because reserve never shrinks.
void TList::SetCapacity(int capacity) {
    if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", {capacity}));
    items_.reserve(static_cast<std::size_t>(capacity));
}

void* TList::Items(int index) const {
    Check(index);
    return items_[static_cast<std::size_t>(index)];
}

void TList::SetItem(int index, void* item) {
    Check(index);
    items_[static_cast<std::size_t>(index)] = item;
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    Check(index);
    items_.erase(items_.begin() + index);
}

// Removes the first match only and returns the index it had, or -1 if the item isn't there.
int TList::Remove(void* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

// Returns the item itself after taking it out, or null if it was not in the list.
void* TList::Extract(void* item) {
    int i = IndexOf(item);
    if (i < 0) return nullptr;
    Delete(i);
    return item;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

// The new index is the position after the removal: with a, b, c, Move(0, 2) gives b, c, a.
void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    Check(curIndex);
    Check(newIndex);
    void* item = items_[static_cast<std::size_t>(curIndex)];
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, item);
}

// Removes the null entries and keeps the order of the rest, so later indexes shift down.
void TList::Pack() {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
}

// The sort is stable: items that compare equal keep their order. The comparison must be
// consistent, negative meaning that the first comes earlier.
void TList::Sort(TListSortCompare compare) {
    std::stable_sort(items_.begin(), items_.end(), [compare](void* a, void* b) { return compare(a, b) < 0; });
}

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Error(const std::string& fmt, int index) const {
    // Always throws, so callers rely on it not to return.
    throw EStringListError(Format(fmt, {index}));
}

// The general version replaces a line by deleting and reinserting it, which is why the object is
// fetched first. A descendant may do this in place, as TStringList does.
void TStrings::Put(int index, const std::string& s) {
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
}

void TStrings::InsertObject(int index, const std::string& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

int TStrings::Add(const std::string& s) {
    int i = Count();
    Insert(i, s);
    return i;
}

int TStrings::AddObject(const std::string& s, TObject* object) {
    int i = Add(s);
    PutObject(i, object);
    return i;
}

void TStrings::AddStrings(TStrings* strings) {
    if (!strings) return;
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    // The count is taken once before the loop, so adding a list to itself doubles it instead of
    // running on without end.
    int n = strings->Count();
    for (int i = 0; i < n; ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::Assign(TPersistent* source) {
    if (auto* src = dynamic_cast<TStrings*>(source)) {
        // Assigning a list to itself must stop here, as Clear would empty the source as well.
        if (src == this) return;
        BeginUpdate();
        const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
        Clear();
        delimiter_ = src->delimiter_;
        quoteChar_ = src->quoteChar_;
        nameValueSeparator_ = src->nameValueSeparator_;
        strictDelimiter_ = src->strictDelimiter_;
        AddStrings(src);
        return;
    }
    TPersistent::Assign(source);
}

void TStrings::Exchange(int index1, int index2) {
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    // Both lines and both objects are read before the first write, since each Put overwrites one
    // of them.
    std::string s1 = Get(index1), s2 = Get(index2);
    TObject* o1 = GetObject(index1);
    TObject* o2 = GetObject(index2);
    Put(index1, s2);
    PutObject(index1, o2);
    Put(index2, s1);
    PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    std::string s = Get(curIndex);
    TObject* o = GetObject(curIndex);
    Delete(curIndex);
    InsertObject(newIndex, s, o);
}

int TStrings::IndexOf(const std::string& s) const {
    int n = Count();
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

// The name is the text before the first separator. With '=' as separator, "a=b=c" has the name
// "a"; a line without a separator never matches.
int TStrings::IndexOfName(const std::string& name) const {
    int n = Count();
    for (int i = 0; i < n; ++i) {
        std::string s = Get(i);
        auto p = s.find(nameValueSeparator_);
        if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
    int n = Count();
    for (int i = 0; i < n; ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

// Compares count, order and exact text. Objects and the case setting of the lists play no part.
bool TStrings::Equals(TStrings* other) const {
    if (!other || other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

void TStrings::BeginUpdate() {
    // The state changes before the counter rises and, in EndUpdate, after it has dropped to zero.
    // TStringList fires its events only at a count of zero, so the outermost pair still gets one
    // of each.
    if (updateCount_ == 0) SetUpdateState(true);
    ++updateCount_;
}

void TStrings::EndUpdate() {
    // A surplus call is ignored, so the counter never drops below zero.
    if (updateCount_ == 0) return;
    --updateCount_;
    if (updateCount_ == 0) SetUpdateState(false);
}

// Each line is followed by the line break, the last one included. An empty list gives an empty
// string.
std::string TStrings::Text() const {
    std::string out;
    int n = Count();
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        out += lineBreak_;
    }
    return out;
}

void TStrings::SetText(const std::string& text) {
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    Clear();
    ForEachLine(text, [&](std::string_view line) { Add(std::string(line)); });
}

std::string TStrings::DelimitedText() const {
    return DelimitedTextWith(delimiter_, quoteChar_, strictDelimiter_);
}

void TStrings::SetDelimitedText(const std::string& text) {
    SetDelimitedTextWith(text, delimiter_, quoteChar_, strictDelimiter_);
}

std::string TStrings::CommaText() const {
    return DelimitedTextWith(',', '"', false);
}

void TStrings::SetCommaText(const std::string& text) {
    SetDelimitedTextWith(text, ',', '"', false);
}

std::string TStrings::DelimitedTextWith(char delim, char quote, bool strict) const {
    int n = Count();
    // A single empty line is written as two quote characters; otherwise it would look the same as
    // an empty list.
    if (n == 1 && Get(0).empty()) return std::string(2, quote);
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string s = Get(i);
        bool needQuotes = false;
        for (char c : s) {
            // Quotes are needed if the item contains the quote, the delimiter or a zero byte and,
            // unless strict, a blank or control character. The unsigned cast keeps bytes above 127
            // from counting as control characters. In CommaText the line a b thus becomes "a b" in
            // quotes.
            if ((static_cast<unsigned char>(c) <= ' ' && !strict) || c == quote || c == delim || c == '\0') {
                needQuotes = true;
                break;
            }
        }
        if (needQuotes) s = AnsiQuotedStr(s, quote);
        if (i > 0) out += delim;
        out += s;
    }
    return out;
}

// Parses what DelimitedTextWith writes. Unless strict, blanks also separate items, so "a b,c"
// gives three items; in strict mode with a comma it gives "a b" and "c".
void TStrings::SetDelimitedTextWith(const std::string& text, char delim, char quote, bool strict) {
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    Clear();
    std::size_t p = 0, n = text.size();
    auto blank = [&](std::size_t i) { return i < n && static_cast<unsigned char>(text[i]) <= ' '; };
    if (!strict)
        while (blank(p)) ++p;
    while (p < n) {
        std::string s;
        if (text[p] == quote) {
            std::string rest = text.substr(p);
            s = AnsiExtractQuotedStr(rest, quote);
            // The extraction shortens rest to what follows the closing quote, so its remaining
            // length gives the new position in the full text.
            p = n - rest.size();
        } else {
            std::size_t start = p;
            while (p < n && (strict || static_cast<unsigned char>(text[p]) > ' ') && text[p] != delim) ++p;
            s = text.substr(start, p - start);
        }
        Add(s);
        if (!strict)
            while (blank(p)) ++p;
        if (p < n && text[p] == delim) {
            // A delimiter at the very end stands for one more empty item: "a," gives "a" and an
            // empty line. The loop would end without adding it.
            if (p + 1 == n) Add("");
            ++p;
            if (!strict)
                while (blank(p)) ++p;
        }
    }
}

std::string TStrings::Names(int index) const {
    std::string s = Get(index);
    auto p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

// Returns an empty string both for a missing name and for a name without a value; use IndexOfName
// to tell them apart.
std::string TStrings::Values(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

// An empty value deletes the line of that name, or does nothing if there is none. Otherwise the
// line is replaced, or added if the name is new.
void TStrings::SetValue(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    if (!value.empty()) {
        std::string line = name + nameValueSeparator_ + value;
        if (i < 0)
            Add(line);
        else
            Put(i, line);
    } else if (i >= 0) {
        Delete(i);
    }
}

std::string TStrings::ValueFromIndex(int index) const {
    std::string s = Get(index);
    auto p = s.find(nameValueSeparator_);
    // Everything after the first separator belongs to the value, so with '=' the line "a=b=c" has
    // the value "b=c".
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const std::string& value) {
    if (!value.empty()) {
        // A negative index with a value adds a new line first. Its name is empty, so the result
        // starts with the separator.
        if (index < 0) index = Add("");
        Put(index, Names(index) + nameValueSeparator_ + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

void TStrings::LoadFromStream(TStream* stream) {
    // SetText opens an update of its own; the counter nests the two, so listeners are told once.
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    SetText(DecodeText(stream->ReadAllRemaining()));
}

void TStrings::SaveToStream(TStream* stream) const {
    std::string t = Text();
    stream->WriteBuffer(t.data(), static_cast<std::int64_t>(t.size()));
}

void TStrings::LoadFromFile(const std::string& fileName) {
    // The file is read before the update begins, so an exception while reading leaves the lines
    // unchanged and raises no change events.
    std::string bytes = ReadFileBytes(fileName);
    BeginUpdate();
    const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
    SetText(DecodeText(bytes));
}

void TStrings::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, Text());
}

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> v;
    int n = Count();
    v.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v.push_back(Get(i));
    return v;
}

// ---------------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList() {
    // The events are cleared first, so that a handler is not called on a list that is being
    // destroyed. Objects are freed only if the list owns them.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (ownsObjects_)
        for (auto& it : items_) delete it.object;
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

void TStringList::Changed() {
    // Inside an update block nothing is fired; SetUpdateState makes up for it when the block ends.
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
    // Find, IndexOf and Sort all depend on this comparison, so a change of its rules requires a
    // sorted list to be sorted again.
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

std::string TStringList::Get(int index) const {
    return StringRef(index);
}

// Avoids the copy that Get makes, but the reference is valid only until the list is changed.
const std::string& TStringList::StringRef(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].s;
}

void TStringList::Put(int index, const std::string& s) {
    // Writing text at a given place could break the order that Find relies on, so a sorted list
    // refuses it.
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    CheckIndex(index);
    Changing();
    items_[static_cast<std::size_t>(index)].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<std::size_t>(index)].object;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    auto& slot = items_[static_cast<std::size_t>(index)].object;
    // An owned object is freed when another takes its place. The comparison keeps storing the same
    // object again from deleting it.
    if (ownsObjects_ && slot != object) delete slot;
    slot = object;
    Changed();
}

int TStringList::Add(const std::string& s) {
    return AddObject(s, nullptr);
}

// An unsorted list appends without looking for duplicates. In a sorted list Find supplies the
// place, whether or not the text is already there.
int TStringList::AddObject(const std::string& s, TObject* object) {
    int index;
    if (!sorted_) {
        index = Count();
    } else if (Find(s, index)) {
        switch (duplicates_) {
            case dupIgnore:
                // The existing line stays as it is: neither the text nor the given object is
                // stored, and the index of the match is returned.
                return index;
            case dupError:
                // Error throws, so control does not fall through to the next case.
                Error("String list does not allow duplicates", 0);
            case dupAccept:
                break;
        }
    }
    InsertItem(index, s, object);
    return index;
}

void TStringList::Insert(int index, const std::string& s) {
    InsertObject(index, s, nullptr);
}

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
    // In a sorted list the order decides the place, so a position chosen by the caller is refused.
    // Add is the way in.
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
    InsertItem(index, s, object);
}

// Inserts without any checks; callers must pass an index from 0 to the count and, for a sorted
// list, the one Find returned.
void TStringList::InsertItem(int index, const std::string& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    TObject* obj = items_[static_cast<std::size_t>(index)].object;
    // The line is gone before its object is deleted, so a destructor that looks into the list does
    // not find it there.
    items_.erase(items_.begin() + index);
    if (ownsObjects_) delete obj;
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    std::vector<Item> old;
    // The lines are moved aside first, so the list is already empty while the owned objects are
    // being freed.
    old.swap(items_);
    if (ownsObjects_)
        for (auto& it : old) delete it.object;
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    if (sorted_) Error("Operation not allowed on sorted list", 0);
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    Changing();
    Item item = std::move(items_[static_cast<std::size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
    Changed();
}

// Binary search; the list must be sorted by CompareStrings. The index is the match or else the
// place to insert: in a, c, e the text "d" moves lo to 2, then hi to 1, and returns false with
// index 2.
bool TStringList::Find(const std::string& s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].s, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without accepted duplicates one match is enough: hi is mid - 1 and lo becomes
                // mid, which ends the loop. With dupAccept the search goes on to the left and ends
                // at the first of the equal lines.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(const std::string& s) const {
    // Without sorting the binary search would give wrong answers, so each line is compared in
    // turn.
    if (!sorted_) return TStrings::IndexOf(s);
    int i;
    return Find(s, i) ? i : -1;
}

void TStringList::Sort() {
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->items_[static_cast<std::size_t>(a)].s,
                                    list->items_[static_cast<std::size_t>(b)].s);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& compare) {
    if (items_.size() < 2) return;
    Changing();
    // Sort a permutation with the caller's index-based comparison, then apply it.
    std::vector<int> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The comparison receives indexes into the list, so the lines must stay in place while
    // sorting. For c, a, b the order becomes 1, 2, 0. The comparison must not change the list.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(std::move(items_[static_cast<std::size_t>(i)]));
    items_.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool value) {
    if (sorted_ == value) return;
    // The lines are sorted before the flag is set. Turning the flag off keeps the current order.
    if (value) Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (caseSensitive_ == value) return;
    caseSensitive_ = value;
    // The old order may be wrong under the new comparison, and the binary search depends on it.
    if (sorted_) Sort();
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollectionItem::TCollectionItem(TCollection* collection) {
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem() {
    // Leaving the collection here means that an item may be deleted directly, without going
    // through TCollection::Delete.
    if (collection_) collection_->RemoveItem(this);
}

// The item leaves its old collection before it joins the new one, where InsertItem puts it last
// and gives it a new id.
void TCollectionItem::SetCollection(TCollection* value) {
    if (collection_ == value) return;
    if (collection_) collection_->RemoveItem(this);
    if (value) value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!collection_) return -1;
    auto& v = collection_->items_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// The value is clamped to the list and means the position after the move. The whole collection is
// reported as changed, since the indexes of other items shift too.
void TCollectionItem::SetIndex(int value) {
    int cur = Index();
    if (cur < 0 || cur == value || !collection_) return;
    auto& v = collection_->items_;
    value = std::clamp(value, 0, static_cast<int>(v.size()) - 1);
    v.erase(v.begin() + cur);
    v.insert(v.begin() + value, this);
    Changed(true);
}

TPersistent* TCollectionItem::GetOwner() {
    return collection_;
}

// Adds the position to the collection's path, such as "Form1.Items[2]". The path therefore changes
// when the item moves.
std::string TCollectionItem::GetNamePath() {
    if (!collection_) return ClassName();
    return Format("%s[%d]", {collection_->GetNamePath(), Index()});
}

void TCollectionItem::Changed(bool allItems) {
    // Passing null to Update means that the collection as a whole changed, not a single item.
    // Nothing is sent during an update block.
    if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

TCollection::TCollection(TClass itemClass, TItemFactory factory) : itemClass_(itemClass), factory_(factory) {}

TCollection::~TCollection() {
    // The raised counter never returns to zero in Clear, so Update is not called on a collection
    // that is being destroyed.
    updateCount_ = 1;
    Clear();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return items_[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    if (!factory_)
        throw EInvalidOperation(
            Format("Cannot create items of %s", {itemClass_ ? itemClass_->Name() : "nil"}));
    // The item joins the collection from its base class's constructor, before its own members
    // exist: the collection hears of the change once the item is whole.
    BeginUpdate();
    const auto update = OnScopeExit([&] { EndUpdate(); });
    TCollectionItem* item = factory_(this);
    // Covers a factory whose item did not join this collection while being constructed.
    if (item->collection_ != this) item->SetCollection(this);
    return item;
}

// The item is added at the end and then moved. Outside an update block, listeners may therefore
// hear of two changes.
TCollectionItem* TCollection::Insert(int index) {
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // The item is still complete when cnDeleting is sent. Its destructor then calls RemoveItem,
    // which sends cnExtracting.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    while (!items_.empty()) {
        // Takes the last item on each round; its destructor shortens the list, which is what ends
        // the loop.
        TCollectionItem* item = items_.back();
        Notify(item, cnDeleting);
        delete item;  // removes itself
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (auto* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::BeginUpdate() {
    ++updateCount_;
}

// Each balanced call leads to Changed, which stays silent until the outermost block has ended. A
// surplus call is ignored.
void TCollection::EndUpdate() {
    if (updateCount_ == 0) return;
    --updateCount_;
    Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    // Ids come from a rising counter, so removing an item does not free its id for a later one,
    // and an id stays the same when the item moves.
    item->id_ = nextId_++;
    Notify(item, cnAdded);
    Changed();
}

// Items leave mostly from the end (Clear frees the last first): the search starts there.
void TCollection::RemoveItem(TCollectionItem* item) {
    const auto it = std::find(items_.rbegin(), items_.rend(), item);
    if (it == items_.rend()) return;
    // Sent while the item is still in the list and knows its collection.
    Notify(item, cnExtracting);
    items_.erase(std::next(it).base());
    item->collection_ = nullptr;
    Changed();
}

void TCollection::Assign(TPersistent* source) {
    if (auto* src = dynamic_cast<TCollection*>(source)) {
        if (src == this) return;
        BeginUpdate();
        const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
        Clear();
        // Creates a new item for each one in the source and copies its contents, so no item is
        // shared. The update block around it merges the changes into one notice.
        for (auto* item : src->items_) Add()->Assign(item);
        return;
    }
    TPersistent::Assign(source);
}

std::string TCollection::GetNamePath() {
    TPersistent* owner = GetOwner();
    if (!owner) return ClassName();
    std::string s = owner->GetNamePath();
    // A full path needs both the owner's path and the property name, as in "Form1.Items";
    // otherwise the class name has to do.
    if (s.empty() || propName_.empty()) return ClassName();
    return s + "." + propName_;
}

}  // namespace fw
