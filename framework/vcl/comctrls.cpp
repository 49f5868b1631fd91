/*
 * Wraps the system tree-view and up-down windows while keeping their state in C++ objects that
 * outlive the window. Tree nodes are owned by the child list of their parent or by the root list;
 * each remembers its window item, and a map leads from the item back to the node. Node setters
 * store the value and pass it on by message if the item exists, while the window's notifications
 * come back through Dispatch and become events. Making the window inserts the stored nodes again,
 * and destroying it first saves selection and expansion. The up-down keeps range, increment and
 * position in fields likewise, and binds itself to an associated control whose bounds the window
 * may change.
 */
#include "framework/vcl/comctrls.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/updown.h"

namespace fw {

using namespace win;

// ---- TTreeNode ------------------------------------------------------------------------------------------

TTreeNode::~TTreeNode() = default;

// Null when the node list serves no view, so callers test the result before using it.
TCustomTreeView* TTreeNode::TreeView() const {
    return owner_ ? owner_->Owner() : nullptr;
}

// Without a window item only text_ changes, and InsertItem hands it over when a window is made.
// The tree-view copies the string, so the pointer into text_ need only hold for the length of the
// message.
void TTreeNode::SetText(const std::string& value) {
    text_ = value;
    TCustomTreeView* tv = TreeView();
    if (item_ && tv && tv->HandleAllocated()) {
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item_;
        it.pszText = const_cast<LPSTR>(text_.c_str());
        SendMessage(tv->Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
}

// The flag is independent of the real children: with true the window offers an expand button even
// for an empty node, which lets a handler of OnExpanding add the children on demand.
void TTreeNode::SetHasChildren(bool value) {
    hasChildrenFlag_ = value;
    TCustomTreeView* tv = TreeView();
    if (item_ && tv && tv->HandleAllocated()) {
        TVITEM it;
        it.mask = TVIF_CHILDREN;
        it.hItem = item_;
        it.cChildren = value ? 1 : 0;
        SendMessage(tv->Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
        tv->Invalidate();
    }
}

// The window asks through TVN_BEGINLABELEDIT before it opens the edit, so a read-only tree or a
// refusal in OnEditing makes this return false.
bool TTreeNode::EditText() {
    TCustomTreeView* tv = TreeView();
    return item_ && tv && tv->HandleAllocated() &&
           SendMessage(tv->Handle(), TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item_)) != 0;
}

// The message names no item: it ends whatever label edit the tree has open, not just one on this
// node. A cancelled edit reaches Dispatch with a null text and leaves the node unchanged.
void TTreeNode::EndEdit(bool cancel) {
    TCustomTreeView* tv = TreeView();
    if (tv && tv->HandleAllocated()) SendMessage(tv->Handle(), TVM_ENDEDITLABELNOW, cancel ? TRUE : FALSE, 0);
}

void TTreeNode::SetImageIndex(int value) {
    imageIndex_ = value;
    UpdateImages();
}

void TTreeNode::SetSelectedIndex(int value) {
    selectedIndex_ = value;
    UpdateImages();
}

void TTreeNode::SetStateIndex(int value) {
    stateIndex_ = value;
    UpdateImages();
}

// Shared by the three index setters, which store first and then call this. With no window item it
// does nothing, because InsertItem sends the same three values later.
void TTreeNode::UpdateImages() {
    TCustomTreeView* tv = TreeView();
    if (!item_ || !tv || !tv->HandleAllocated()) return;
    TVITEM it;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    it.hItem = item_;
    it.iImage = imageIndex_;
    it.iSelectedImage = selectedIndex_;
    it.stateMask = TVIS_STATEIMAGEMASK;
    // The state image index sits in bits 12 to 15 of the state, where 0 means no image. So index 2
    // becomes 0x2000, and -1 is raised to 0 because shifting a negative value would set unrelated
    // bits.
    it.state = static_cast<UINT>(std::max(stateIndex_, 0)) << 12;
    SendMessage(tv->Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    tv->Invalidate();
}

// Counts the ancestors: a root is level 0 and its child level 1. TTreeNodes::Delete relies on this
// to see where a subtree ends.
int TTreeNode::Level() const {
    int l = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++l;
    return l;
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return children_[static_cast<std::size_t>(index)].get();
}

// The position is searched for on each call and not stored, so inserting or deleting a sibling
// needs no renumbering. The search looks in the root list when parent_ is null.
int TTreeNode::Index() const {
    const auto& sib = owner_->SiblingsOf(parent_);
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Position in the depth-first order of GetNext, counting collapsed nodes too. With root A holding
// child B, followed by root C, the results are A 0, B 1 and C 2.
int TTreeNode::AbsoluteIndex() const {
    int i = 0;
    for (TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++i)
        if (n == this) return i;
    return -1;
}

TTreeNode* TTreeNode::getNextSibling() const {
    const auto& sib = owner_->SiblingsOf(parent_);
    int i = Index();
    return i >= 0 && i + 1 < static_cast<int>(sib.size()) ? sib[static_cast<std::size_t>(i) + 1].get()
                                                          : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const auto& sib = owner_->SiblingsOf(parent_);
    int i = Index();
    return i > 0 ? sib[static_cast<std::size_t>(i) - 1].get() : nullptr;
}

// Steps through the tree in depth-first order, parents before children: first child, else next
// sibling, else the next sibling of the nearest ancestor that has one. Null after the last node of
// the whole tree. Collapsed branches are not skipped.
TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling()) return s;
    return nullptr;
}

// The reverse of GetNext: the last, deepest descendant of the previous sibling, or the parent when
// there is no previous sibling. If A holds B and C follows A, then C leads back to B, and B to A.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* p = getPrevSibling();
    if (!p) return parent_;
    while (p->HasChildren()) p = p->GetLastChild();
    return p;
}

// The window is asked first because the user can open and close branches there. expanded_ answers
// only while there is no window item.
bool TTreeNode::Expanded() const {
    TCustomTreeView* tv = TreeView();
    if (item_ && tv && tv->HandleAllocated())
        return (SendMessage(tv->Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item_), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    return expanded_;
}

void TTreeNode::SetExpanded(bool value) {
    if (value)
        Expand(false);
    else
        Collapse(false);
}

void TTreeNode::Expand(bool recurse) {
    TCustomTreeView* tv = TreeView();
    // A node without children is never marked expanded, but recursion below still runs over
    // whatever children_ holds. The field is set even with a window, so that the state survives if
    // the window is made again.
    if (HasChildren()) {
        expanded_ = true;
        if (item_ && tv && tv->HandleAllocated())
            SendMessage(tv->Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item_));
    }
    if (recurse)
        for (auto& c : children_) c->Expand(true);
}

// With recurse the inner branches are closed too; otherwise they keep their state and reappear
// open when this node is expanded again.
void TTreeNode::Collapse(bool recurse) {
    TCustomTreeView* tv = TreeView();
    expanded_ = false;
    if (item_ && tv && tv->HandleAllocated())
        SendMessage(tv->Handle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
    if (recurse)
        for (auto& c : children_) c->Collapse(true);
}

bool TTreeNode::Selected() const {
    TCustomTreeView* tv = TreeView();
    return tv && tv->Selected() == this;
}

// Passing false clears the selection only if this node holds it, so deselecting one node cannot
// drop the selection of another.
void TTreeNode::SetSelected(bool value) {
    TCustomTreeView* tv = TreeView();
    if (!tv) return;
    if (value)
        tv->SetSelected(const_cast<TTreeNode*>(this));
    else if (Selected())
        tv->SetSelected(nullptr);
}

// Tests only that all ancestors are expanded. A node scrolled out of the window's area still
// counts as visible.
bool TTreeNode::IsVisible() const {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->Expanded()) return false;
    return true;
}

// With a window item the system opens the ancestors and scrolls to the node. Without one the
// ancestors are only marked expanded, and InsertItem opens them when the window is made; no
// scrolling is remembered.
void TTreeNode::MakeVisible() {
    TCustomTreeView* tv = TreeView();
    if (item_ && tv && tv->HandleAllocated())
        SendMessage(tv->Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item_));
    else
        for (TTreeNode* p = parent_; p; p = p->parent_) p->expanded_ = true;
}

// The node is destroyed inside this call, because its list owns it. Neither the pointer nor those
// to its descendants may be used afterwards.
void TTreeNode::Delete() {
    owner_->Delete(this);
}

// Each Delete erases the child from children_, which is what ends the loop. Taking the last one
// each time avoids moving the remaining entries.
void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back().get());
}

// ---- TTreeNodes -------------------------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() = default;

// All the adding methods end here. The position is clamped to the sibling list, so 9 in a list of
// 3 appends at 3. A null parent means the root list.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, int position, const std::string& s, void* data) {
    auto& sib = SiblingsOf(parent);
    auto node = std::make_unique<TTreeNode>(this);
    node->parent_ = parent;
    node->text_ = s;
    node->data_ = data;
    // Taken before the move below, which leaves the local pointer empty; the list owns the node
    // from then on.
    TTreeNode* raw = node.get();
    position = std::clamp(position, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + position, std::move(node));
    // Must follow the insertion into sib, because InsertItem finds the window position by asking
    // the node for its previous sibling.
    if (owner_) owner_->InsertItem(raw);
    return raw;
}

// The sibling serves only to pick the parent: the new node goes to the end of that list, not next
// to the sibling. A null sibling means the root list.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& s, void* data) {
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), s, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const std::string& s) {
    return InsertNode(sibling ? sibling->parent_ : nullptr, 0, s, nullptr);
}

// Appends under parent; a null parent appends a root, the same as AddObject with a null sibling.
TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& s, void* data) {
    return InsertNode(parent, static_cast<int>(SiblingsOf(parent).size()), s, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const std::string& s) {
    return InsertNode(parent, 0, s, nullptr);
}

// The new node takes the sibling's index and pushes the sibling one place down. Without a sibling
// it is appended to the roots.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& s) {
    if (!sibling) return InsertNode(nullptr, static_cast<int>(roots_.size()), s, nullptr);
    return InsertNode(sibling->parent_, sibling->Index(), s, nullptr);
}

// Removes the node with its whole subtree. The order matters: first OnDeletion is raised while the
// nodes can still be read, then the item map and saved selection let go of them, and only then
// does erasing the list entry free them. A null node or one from another list is ignored.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this) return;
    TCustomTreeView* tv = owner_;
    if (tv && tv->HandleAllocated() && node->item_) {
        // The window reports the deletions (and a moved selection) while the nodes still exist.
        SendMessage(tv->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(node->item_));
    } else if (tv && !tv->destroying_) {
        // With no window item there are no notifications, so OnDeletion is raised here, for the
        // node first and then for each descendant. The walk stops at the first follower that is
        // not deeper: for a node at level 1, followers at levels 2 and 3 belong to it, and the
        // next one at level 1 or 0 ends the loop.
        for (TTreeNode* n = node;; n = n->GetNext()) {
            tv->OnDeletion(tv, n);
            if (!n->GetNext() || n->GetNext()->Level() <= node->Level()) break;
        }
    }
    if (tv) {
        // Needs the live subtree to find every item handle. Leaving entries in the map would let
        // NodeFromItem return freed nodes.
        tv->ForgetItems(node);
        // The saved selection may lie anywhere below the deleted node, so its chain of parents is
        // searched. CreateWnd does not reset the field, so it can still point into the subtree
        // while a window exists and would otherwise dangle.
        if (tv->selectedNoHandle_) {
            for (TTreeNode* p = tv->selectedNoHandle_; p; p = p->parent_)
                if (p == node) {
                    tv->selectedNoHandle_ = nullptr;
                    break;
                }
        }
    }
    auto& sib = SiblingsOf(node->parent_);
    auto it = std::find_if(sib.begin(), sib.end(), [node](const auto& p) { return p.get() == node; });
    if (it != sib.end()) sib.erase(it);
}

// Roots go one at a time through Delete, so that OnDeletion is raised for every node. The update
// pair around them keeps the window from redrawing after each one.
void TTreeNodes::Clear() {
    BeginUpdate();
    while (!roots_.empty()) Delete(roots_.back().get());
    EndUpdate();
}

// Counts the nodes of all levels by walking the tree, whereas a node's own Count covers its direct
// children only.
int TTreeNodes::Count() const {
    int n = 0;
    for (TTreeNode* x = GetFirstNode(); x; x = x->GetNext()) ++n;
    return n;
}

// Uses the same numbering as AbsoluteIndex and walks from the first node on each call, so prefer
// GetNext for a loop over the tree. A negative or too large index matches nothing and throws at
// the end of the walk.
TTreeNode* TTreeNodes::Item(int index) const {
    int i = 0;
    for (TTreeNode* x = GetFirstNode(); x; x = x->GetNext(), ++i)
        if (i == index) return x;
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

// Calls nest: only the change from 0 to 1 switches redrawing off, and only the matching last
// EndUpdate switches it on again.
void TTreeNodes::BeginUpdate() {
    if (updateCount_++ == 0 && owner_ && owner_->HandleAllocated())
        SendMessage(owner_->Handle(), WM_SETREDRAW, FALSE, 0);
}

// A call without a matching BeginUpdate is ignored, so the count never goes below zero. Nothing
// was drawn while redrawing was off, hence the repaint of the whole window after the last one.
void TTreeNodes::EndUpdate() {
    if (updateCount_ <= 0) return;
    if (--updateCount_ == 0 && owner_ && owner_->HandleAllocated()) {
        SendMessage(owner_->Handle(), WM_SETREDRAW, TRUE, 0);
        InvalidateRect(owner_->Handle(), nullptr, TRUE);
    }
}

// Replaces the content with a copy of the other list's nesting, texts and data pointers; images
// and expansion are not carried over. The data pointers are copied as they are, so both trees then
// refer to the same data. Another kind of source is left to the base class.
void TTreeNodes::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TTreeNodes*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    Clear();
    // Held in a std::function because the lambda calls itself. Each parent is added before its
    // children, which need it as their destination.
    std::function<void(TTreeNode*, TTreeNode*)> copy = [&](TTreeNode* from, TTreeNode* toParent) {
        TTreeNode* n = AddChildObject(toParent, from->Text(), from->Data());
        for (int i = 0; i < from->Count(); ++i) copy(from->Item(i), n);
    };
    for (auto& r : other->roots_) copy(r.get(), nullptr);
    EndUpdate();
}

// ---- TCustomTreeView --------------------------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
    RegisterStandardControls();
    SetBounds(left_, top_, 121, 97);
    tabStop_ = true;
    color_ = clWindow;
    parentColor_ = false;
    // Clicks come from the window's NM_CLICK, once per click.
    controlStyle_ = csCaptureMouse | csSetCaption | csDoubleClicks;
    // Both links share one handler, since SendImageLists sends both lists anyway.
    imageChangeLink_->OnChange = TNotifyEvent(this, &TCustomTreeView::ImageListChange);
    stateChangeLink_->OnChange = TNotifyEvent(this, &TCustomTreeView::ImageListChange);
}

// destroying_ is raised first, so that Dispatch ignores the tree's notifications from here on.
// Clearing the roots frees the descendants as well, since each node owns its children, and raises
// no OnDeletion.
TCustomTreeView::~TCustomTreeView() {
    destroying_ = true;
    imageChangeLink_.reset();
    stateChangeLink_.reset();
    // The nodes go before the window so that no notification finds half a tree.
    items_->roots_.clear();
    itemMap_.clear();
}

// These settings take effect only while a window is being made, which is why their setters go
// through UpdateStyle. readOnly_ and hideSelection_ work in reverse: the style bit grants label
// editing, or keeps the selection shown without the focus, when the property is false.
void TCustomTreeView::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, WC_TREEVIEW);
    if (showButtons_) p.Style |= TVS_HASBUTTONS;
    if (showLines_) p.Style |= TVS_HASLINES;
    if (showRoot_) p.Style |= TVS_LINESATROOT;
    if (!readOnly_) p.Style |= TVS_EDITLABELS;
    if (!hideSelection_) p.Style |= TVS_SHOWSELALWAYS;
    if (rowSelect_) p.Style |= TVS_FULLROWSELECT;
    if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

// Creates the window item for a node and then, by recursion, for its subtree. It serves both a
// single new node and the rebuilding in CreateWnd. The parent must already have its item.
void TCustomTreeView::InsertItem(TTreeNode* node) {
    if (!HandleAllocated() || destroying_) return;
    TVINSERTSTRUCT ins;
    ins.hParent = node->parent_ ? node->parent_->item_ : TVI_ROOT;
    TTreeNode* prev = node->getPrevSibling();
    // Siblings are inserted from first to last, so the previous one normally has its item by now.
    // A node at position 2 goes after the item at position 1, and one at position 0 goes to the
    // front.
    ins.hInsertAfter = prev && prev->item_ ? prev->item_ : TVI_FIRST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
    ins.item.cChildren = node->hasChildrenFlag_ ? 1 : 0;
    ins.item.iImage = node->imageIndex_;
    ins.item.iSelectedImage = node->selectedIndex_;
    ins.item.stateMask = TVIS_STATEIMAGEMASK;
    ins.item.state = static_cast<UINT>(std::max(node->stateIndex_, 0)) << 12;
    ins.item.pszText = const_cast<LPSTR>(node->text_.c_str());
    // The item carries its node's address, but lookups here go through itemMap_, so that a handle
    // no longer known gives null and not a stale pointer.
    ins.item.lParam = reinterpret_cast<LPARAM>(node);
    node->item_ =
        reinterpret_cast<HTREEITEM>(SendMessage(Handle(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    if (node->item_) itemMap_[node->item_] = node;
    for (auto& c : node->children_) InsertItem(c.get());
    // Comes after the children, because the window cannot open an item that has none yet.
    if (node->expanded_ && node->HasChildren())
        SendMessage(Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node->item_));
}

// The handle is the map's key, so the entry is erased before the field is cleared. The nodes
// themselves stay.
void TCustomTreeView::ForgetItems(TTreeNode* node) {
    if (node->item_) itemMap_.erase(node->item_);
    node->item_ = nullptr;
    for (auto& c : node->children_) ForgetItems(c.get());
}

// Rebuilds everything a new window lacks: indent, image lists, colours, items and selection. Old
// item handles mean nothing to the new window, so the map starts empty. The selection comes last
// because it needs the item that InsertItem has just made.
void TCustomTreeView::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessage(handle_, TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
    SendImageLists();
    SendColors();
    itemMap_.clear();
    for (auto& r : items_->roots_) InsertItem(r.get());
    if (selectedNoHandle_ && selectedNoHandle_->item_)
        SendMessage(handle_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selectedNoHandle_->item_));
}

void TCustomTreeView::DestroyWnd() {
    // The nodes stay; their window items go with the window.
    if (handle_) {
        // Selection and expansion live in the window, so both are copied to the nodes' side before
        // it goes. CreateWnd and InsertItem read them back, which is how a changed style keeps the
        // tree's look.
        selectedNoHandle_ = Selected();
        std::function<void(TTreeNode*)> save = [&](TTreeNode* n) {
            n->expanded_ = n->Expanded();
            for (auto& c : n->children_) save(c.get());
        };
        for (auto& r : items_->roots_) save(r.get());
    }
    // Keeps the deletions of a closing window from reaching OnDeletion, since the nodes live on.
    // The former value is put back because the call may come from within the object's own
    // destruction, where the flag must stay set.
    bool was = destroying_;
    destroying_ = true;
    TWinControl::DestroyWnd();
    destroying_ = was;
    for (auto& r : items_->roots_) ForgetItems(r.get());
    itemMap_.clear();
}

// Gives null for a null handle and for an item not in the map, including one still being inserted,
// as InsertItem records it only after the message returns. Handlers may therefore be given a null
// node.
TTreeNode* TCustomTreeView::NodeFromItem(HTREEITEM item) const {
    if (!item) return nullptr;
    auto it = itemMap_.find(item);
    return it == itemMap_.end() ? nullptr : it->second;
}

TTreeNode* TCustomTreeView::Selected() const {
    if (handle_)
        return NodeFromItem(
            reinterpret_cast<HTREEITEM>(SendMessage(handle_, TVM_GETNEXTITEM, TVGN_CARET, 0)));
    return selectedNoHandle_;
}

// With a window the change passes through the notifications, so OnChanging may refuse it and
// OnChange is raised. Without one the node is only stored, without events, and CreateWnd selects
// it later.
void TCustomTreeView::SetSelected(TTreeNode* node) {
    if (!HandleAllocated()) {
        selectedNoHandle_ = node;
        return;
    }
    SendMessage(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->item_ : nullptr));
}

// Before there is a window nothing is scrolled, so the first root stands for the top.
TTreeNode* TCustomTreeView::TopItem() const {
    if (!handle_) return items_->GetFirstNode();
    return NodeFromItem(
        reinterpret_cast<HTREEITEM>(SendMessage(handle_, TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) {
    TVHITTESTINFO ht;
    ht.pt = POINT{x, y};
    SendMessage(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
    // The whole row counts: the item, its button, its indent and the space to its right. A point
    // below the last item has none of these flags and gives null.
    UINT onRow = TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT;
    return (ht.flags & onRow) ? NodeFromItem(ht.hItem) : nullptr;
}

// Walks the roots only, as Expand recurses by itself. The update pair saves a redraw for each
// opened branch.
void TCustomTreeView::FullExpand() {
    items_->BeginUpdate();
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling()) n->Expand(true);
    items_->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->getNextSibling()) n->Collapse(true);
}

// The tree's style bits are set in CreateParams, so a change needs a new window. Without a window
// nothing has to be done, since the field is read when one is made.
void TCustomTreeView::UpdateStyle() {
    if (HandleAllocated()) RecreateWnd();
}

// The comma joins both steps into the one statement under the if, so setting the same value again
// does not remake the window. The setters that follow use the same form.
void TCustomTreeView::SetReadOnly(bool v) {
    if (readOnly_ != v) readOnly_ = v, UpdateStyle();
}
void TCustomTreeView::SetRowSelect(bool v) {
    if (rowSelect_ != v) rowSelect_ = v, UpdateStyle();
}
void TCustomTreeView::SetHideSelection(bool v) {
    if (hideSelection_ != v) hideSelection_ = v, UpdateStyle();
}
void TCustomTreeView::SetShowRoot(bool v) {
    if (showRoot_ != v) showRoot_ = v, UpdateStyle();
}
void TCustomTreeView::SetShowLines(bool v) {
    if (showLines_ != v) showLines_ = v, UpdateStyle();
}
void TCustomTreeView::SetShowButtons(bool v) {
    if (showButtons_ != v) showButtons_ = v, UpdateStyle();
}
void TCustomTreeView::SetBorderStyle(TBorderStyle v) {
    if (borderStyle_ != v) borderStyle_ = v, UpdateStyle();
}
// The window accepts a new indent at any time, so unlike the style setters this keeps the window
// and its items.
void TCustomTreeView::SetIndent(int v) {
    indent_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TVM_SETINDENT, static_cast<WPARAM>(v), 0);
}

void TCustomTreeView::Change(TTreeNode* node) {
    OnChange(this, node);
}

// Turns the window's reflected notifications into events. Result is the answer to the window: 0
// lets the action go on, and 1 refuses it for the selection, expansion and label-edit questions.
// Every CN_NOTIFY ends here and does not reach the base class.
void TCustomTreeView::Dispatch(TMessage& m) {
    if (m.Msg == CN_NOTIFY && m.LParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
        m.Result = 0;
        if (destroying_) return;
        switch (hdr->code) {
            case TVN_SELCHANGING: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(m.LParam);
                bool allow = true;
                OnChanging(this, NodeFromItem(nm->itemNew.hItem), allow);
                m.Result = allow ? 0 : 1;
                return;
            }
            case TVN_SELCHANGED: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(m.LParam);
                Change(NodeFromItem(nm->itemNew.hItem));
                return;
            }
            case TVN_ITEMEXPANDING: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(m.LParam);
                TTreeNode* node = NodeFromItem(nm->itemNew.hItem);
                bool allow = true;
                if (nm->action == TVE_EXPAND)
                    OnExpanding(this, node, allow);
                else
                    OnCollapsing(this, node, allow);
                m.Result = allow ? 0 : 1;
                return;
            }
            case TVN_ITEMEXPANDED: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(m.LParam);
                TTreeNode* node = NodeFromItem(nm->itemNew.hItem);
                // Stored so that the node still knows its state once the window is gone. It
                // happens before the events, so their handlers already find the new value.
                if (node) node->expanded_ = nm->action == TVE_EXPAND;
                if (nm->action == TVE_EXPAND)
                    OnExpanded(this, node);
                else
                    OnCollapsed(this, node);
                return;
            }
            case TVN_DELETEITEM: {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(m.LParam);
                // For a deletion the handle comes in itemOld, whereas the selection and expansion
                // cases read itemNew. The map must still hold the item here, which is why Delete
                // calls ForgetItems only after the message.
                if (TTreeNode* node = NodeFromItem(nm->itemOld.hItem)) OnDeletion(this, node);
                return;
            }
            case NM_CLICK:
                Click();
                return;
            case NM_DBLCLK:
                DblClick();
                return;
            case NM_CUSTOMDRAW:
                m.Result = CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(m.LParam));
                return;
            case TVN_BEGINLABELEDIT: {
                auto* di = reinterpret_cast<NMTVDISPINFO*>(m.LParam);
                // A read-only tree refuses at once without asking OnEditing.
                bool allow = !readOnly_;
                if (allow) OnEditing(this, NodeFromItem(di->item.hItem), allow);
                m.Result = allow ? 0 : 1;
                return;
            }
            case TVN_ENDLABELEDIT: {
                auto* di = reinterpret_cast<NMTVDISPINFO*>(m.LParam);
                TTreeNode* node = NodeFromItem(di->item.hItem);
                // A null text means that the edit was cancelled, so the node keeps its old text
                // and OnEdited is not raised.
                if (!node || !di->item.pszText) return;
                std::string text = di->item.pszText;
                // The handler may change the text. Result stays 0, so the window does not take
                // over what was typed; SetText sends it the final version.
                OnEdited(this, node, text);
                node->SetText(text);
                return;
            }
            default:
                return;
        }
    }
    // Answered here, so the base class does not handle the colour request of the label edit.
    if (m.Msg == CN_CTLCOLOREDIT) {
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
    // The base class goes first, so the new colour or font is in place when it is read.
    if (m.Msg == CM_COLORCHANGED || m.Msg == CM_FONTCHANGED) SendColors();
}

// For both messages -1 tells the window to use its own system colour, which then follows changes
// of the system scheme. Other colours are resolved to plain RGB before being sent.
void TCustomTreeView::SendColors() {
    if (!HandleAllocated()) return;
    // The window's defaults stand while the control keeps the system colours.
    SendMessage(handle_, TVM_SETBKCOLOR, 0,
                color_ == clWindow ? static_cast<LPARAM>(-1) : static_cast<LPARAM>(ColorToRGB(color_)));
    const TColor text = Font()->Color();
    SendMessage(handle_, TVM_SETTEXTCOLOR, 0,
                text == clWindowText ? static_cast<LPARAM>(-1) : static_cast<LPARAM>(ColorToRGB(text)));
}

// Made on first use and then kept, so a tree that never needs it has none.
TCanvas* TCustomTreeView::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TControlCanvas>();
        canvas_->SetControl(this);
    }
    return canvas_.get();
}

bool TCustomTreeView::IsEditing() const {
    return handle_ && SendMessage(handle_, TVM_GETEDITCONTROL, 0, 0) != 0;
}

// Runs the drawing events for one stage of a paint pass and returns what the window should do
// next. The canvas borrows the window's device context for this call only, and is first set back
// to the control's font and colour so that nothing carries over from the previous item.
LRESULT TCustomTreeView::CustomDraw(NMTVCUSTOMDRAW* cd) {
    DWORD stage = cd->nmcd.dwDrawStage;
    // With no item handler the window is not asked to report single items, which spares a round
    // trip for each row.
    bool itemEvents = OnCustomDrawItem || OnAdvancedCustomDrawItem;
    TCanvas* c = Canvas();
    c->SetHandle(cd->nmcd.hdc);
    c->Font()->Assign(Font());
    c->Brush()->SetColor(color_);
    bool defaultDraw = true;
    LRESULT r = CDRF_DODEFAULT;
    if (stage == CDDS_PREPAINT || stage == CDDS_POSTPAINT) {
        TCustomDrawStage st = stage == CDDS_PREPAINT ? cdPrePaint : cdPostPaint;
        if (st == cdPrePaint) OnCustomDraw(this, cd->nmcd.rc, defaultDraw);
        // Skipped once OnCustomDraw has switched default drawing off, so the simple event has the
        // first say.
        if (defaultDraw) OnAdvancedCustomDraw(this, cd->nmcd.rc, st, defaultDraw);
        // The answer to the prepaint stage decides which later stages arrive. With just
        // OnCustomDrawItem set it is CDRF_NOTIFYITEMDRAW alone; adding OnAdvancedCustomDraw also
        // requests the stage after painting.
        if (!defaultDraw)
            r = CDRF_SKIPDEFAULT;
        else if (st == cdPrePaint)
            r = (itemEvents ? CDRF_NOTIFYITEMDRAW : 0) | (OnAdvancedCustomDraw ? CDRF_NOTIFYPOSTPAINT : 0);
    } else if ((stage == CDDS_ITEMPREPAINT || stage == CDDS_ITEMPOSTPAINT) && itemEvents) {
        TTreeNode* node = NodeFromItem(reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec));
        TCustomDrawStage st = stage == CDDS_ITEMPREPAINT ? cdPrePaint : cdPostPaint;
        // The window's suggested colours, which differ for a selected item, are put on the canvas
        // so that a handler starts from them.
        c->Font()->SetColor(static_cast<TColor>(cd->clrText));
        c->Brush()->SetColor(static_cast<TColor>(cd->clrTextBk));
        bool paintImages = true;
        if (node) {
            if (st == cdPrePaint)
                OnCustomDrawItem(this, node, CustomDrawStateOf(cd->nmcd.uItemState), defaultDraw);
            if (defaultDraw)
                OnAdvancedCustomDrawItem(this, node, CustomDrawStateOf(cd->nmcd.uItemState), st, paintImages,
                                         defaultDraw);
        }
        // Colours the handlers set on the canvas go back to the window, which uses them when it
        // draws the item itself. ColorToRGB turns system colour names into the RGB value expected
        // there.
        cd->clrText = static_cast<COLORREF>(ColorToRGB(c->Font()->Color()));
        cd->clrTextBk = static_cast<COLORREF>(ColorToRGB(c->Brush()->Color()));
        if (!defaultDraw)
            r = CDRF_SKIPDEFAULT;
        else if (st == cdPrePaint)
            r = CDRF_NEWFONT | (OnAdvancedCustomDrawItem ? CDRF_NOTIFYPOSTPAINT : 0);
    }
    // The device context belongs to the window and is valid only during the notification, so the
    // canvas must not keep it.
    c->SetHandle(nullptr);
    return r;
}

// A missing list is sent as a null handle, which takes the earlier one away from the window.
void TCustomTreeView::SendImageLists() {
    if (!HandleAllocated()) return;
    SendMessage(handle_, TVM_SETIMAGELIST, TVSIL_NORMAL,
                reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
    SendMessage(handle_, TVM_SETIMAGELIST, TVSIL_STATE,
                reinterpret_cast<LPARAM>(stateImages_ ? stateImages_->Handle() : nullptr));
}

// The old list is unhooked before the pointer is replaced, or it would go on reporting changes to
// this tree. The new one is asked to report both its changes and its own destruction; the latter
// arrives in Notification.
void TCustomTreeView::SetImages(TCustomImageList* value) {
    if (images_) {
        images_->UnRegisterChanges(imageChangeLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = value;
    if (images_) {
        images_->RegisterChanges(imageChangeLink_.get());
        images_->FreeNotification(this);
    }
    SendImageLists();
}

// Works like SetImages, but with a link of its own, so the two lists can be exchanged
// independently.
void TCustomTreeView::SetStateImages(TCustomImageList* value) {
    if (stateImages_) {
        stateImages_->UnRegisterChanges(stateChangeLink_.get());
        stateImages_->RemoveFreeNotification(this);
    }
    stateImages_ = value;
    if (stateImages_) {
        stateImages_->RegisterChanges(stateChangeLink_.get());
        stateImages_->FreeNotification(this);
    }
    SendImageLists();
}

void TCustomTreeView::ImageListChange(TObject*) {
    // The list may have a new handle.
    SendImageLists();
    if (HandleAllocated()) Invalidate();
}

// The two tests are separate because one list may serve as both Images and StateImages. The window
// is then updated once for both, and not at all while the tree itself is being destroyed.
void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // The list is being freed: let go of it without calling it.
    bool lost = false;
    if (component == images_) {
        images_ = nullptr;
        imageChangeLink_->SetSender(nullptr);
        lost = true;
    }
    if (component == stateImages_) {
        stateImages_ = nullptr;
        stateChangeLink_->SetSender(nullptr);
        lost = true;
    }
    if (lost && !destroying_) SendImageLists();
}

// Properties are given with the same getters and setters that program code uses, so a value set by
// name has the same side effects, such as remaking the window for a style property.
void TCustomTreeView::Publish(TPublisher<TCustomTreeView>& p) {
    p.Object<TCustomImageList>("Images", &TCustomTreeView::Images, &TCustomTreeView::SetImages);
    p.Object<TCustomImageList>("StateImages", &TCustomTreeView::StateImages,
                               &TCustomTreeView::SetStateImages);
    p.Bool("ReadOnly", &TCustomTreeView::ReadOnly, &TCustomTreeView::SetReadOnly).SetDefault(0);
    p.Bool("RowSelect", &TCustomTreeView::RowSelect, &TCustomTreeView::SetRowSelect).SetDefault(0);
    p.Bool("HideSelection", &TCustomTreeView::HideSelection, &TCustomTreeView::SetHideSelection)
        .SetDefault(1);
    p.Bool("ShowRoot", &TCustomTreeView::ShowRoot, &TCustomTreeView::SetShowRoot).SetDefault(1);
    p.Bool("ShowLines", &TCustomTreeView::ShowLines, &TCustomTreeView::SetShowLines).SetDefault(1);
    p.Bool("ShowButtons", &TCustomTreeView::ShowButtons, &TCustomTreeView::SetShowButtons).SetDefault(1);
    p.Int("Indent", &TCustomTreeView::Indent, &TCustomTreeView::SetIndent).SetDefault(19);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TCustomTreeView::BorderStyle,
           &TCustomTreeView::SetBorderStyle)
        .SetDefault(bsSingle);
    p.Event<void(TObject*, TTreeNode*)>("OnChange", &TCustomTreeView::OnChange, &TCustomTreeView::OnChange);
    p.Event<void(TObject*, TTreeNode*, bool&)>("OnChanging", &TCustomTreeView::OnChanging,
                                               &TCustomTreeView::OnChanging);
    p.Event<void(TObject*, TTreeNode*, bool&)>("OnExpanding", &TCustomTreeView::OnExpanding,
                                               &TCustomTreeView::OnExpanding);
    p.Event<void(TObject*, TTreeNode*, bool&)>("OnCollapsing", &TCustomTreeView::OnCollapsing,
                                               &TCustomTreeView::OnCollapsing);
    p.Event<void(TObject*, TTreeNode*)>("OnExpanded", &TCustomTreeView::OnExpanded,
                                        &TCustomTreeView::OnExpanded);
    p.Event<void(TObject*, TTreeNode*)>("OnCollapsed", &TCustomTreeView::OnCollapsed,
                                        &TCustomTreeView::OnCollapsed);
    p.Event<void(TObject*, TTreeNode*)>("OnDeletion", &TCustomTreeView::OnDeletion,
                                        &TCustomTreeView::OnDeletion);
}

// ---- TUpDown ----------------------------------------------------------------------------------------------

TCustomUpDown::TCustomUpDown(TComponent* owner) : TWinControl(owner) {
    RegisterStandardControls();
    SetBounds(left_, top_, 17, 25);
    // Replaces the inherited style set as a whole; double clicks are not in it.
    controlStyle_ = csCaptureMouse | csFixedWidth;
}

// UDS_SETBUDDYINT makes the window write the position into the text of the associated control. As
// with the tree, these settings are read only when a window is made.
void TCustomUpDown::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, UPDOWN_CLASS);
    p.Style |= UDS_SETBUDDYINT;
    if (alignButton_ == udRight)
        p.Style |= UDS_ALIGNRIGHT;
    else
        p.Style |= UDS_ALIGNLEFT;
    if (orientation_ == udHorizontal) p.Style |= UDS_HORZ;
    if (arrowKeys_) p.Style |= UDS_ARROWKEYS;
    if (wrap_) p.Style |= UDS_WRAP;
    if (!thousands_) p.Style |= UDS_NOTHOUSANDS;
}

void TCustomUpDown::CreateWnd() {
    TWinControl::CreateWnd();
    // The cast through INT_PTR keeps the sign when the value is widened, so a minimum of -5
    // arrives as -5 in 64-bit builds as well. The range goes first because the window limits the
    // position to it.
    SendMessage(handle_, UDM_SETRANGE32, static_cast<WPARAM>(static_cast<INT_PTR>(min_)), max_);
    // A single entry starting at 0 seconds replaces the window's default acceleration table, so
    // the step stays the same however long the button is held.
    UDACCEL accel{0, static_cast<UINT>(increment_)};
    SendMessage(handle_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    Bind();
    SendMessage(handle_, UDM_SETPOS32, 0, position_);
}

// SetAssociate does not bind while the form is loading, so the connection is made here, once the
// properties are in place.
void TCustomUpDown::Loaded() {
    TWinControl::Loaded();
    if (HandleAllocated()) Bind();
}

// Tells the window which control it is attached to and then reads back where both ended up, since
// attaching moves the up-down to the chosen edge and narrows the associate to make room. A control
// without a parent counts as no associate.
void TCustomUpDown::Bind() {
    if (!HandleAllocated()) return;
    HWND buddy = associate_ && associate_->Parent() ? associate_->Handle() : nullptr;
    SendMessage(handle_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    if (buddy) {
        // Keep the control's bounds in step with where the window placed both.
        RECT r;
        GetWindowRect(handle_, &r);
        if (parent_) {
            POINT tl{r.left, r.top};
            // GetWindowRect gives screen coordinates, while bounds are relative to the parent.
            // With the parent's client area starting at screen x 200, a window at x 300 gets left_
            // 100. The fields are written directly because the window is already in that place.
            win::ScreenToClient(parent_->Handle(), &tl);
            left_ = tl.x;
            top_ = tl.y;
            width_ = r.right - r.left;
            height_ = r.bottom - r.top;
            parent_->ChildLayoutChanged();
        }
        RECT br;
        GetWindowRect(buddy, &br);
        if (associate_->Parent()) {
            POINT tl{br.left, br.top};
            win::ScreenToClient(associate_->Parent()->Handle(), &tl);
            associate_->SetBounds(tl.x, tl.y, br.right - br.left, br.bottom - br.top);
        }
        // Sent again after the attachment so that the new associate shows the current position.
        SendMessage(handle_, UDM_SETPOS32, 0, position_);
    }
}

// Asks the new associate to announce its destruction, so that Notification can clear the pointer
// in time.
void TCustomUpDown::SetAssociate(TWinControl* value) {
    if (associate_ == value) return;
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = value;
    if (associate_) associate_->FreeNotification(this);
    if (!HasState(csLoading)) Bind();
}

void TCustomUpDown::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // Both the field and the window must let go, or a later Bind or click would reach a control
    // that no longer exists.
    if (operation == opRemove && component == associate_) {
        associate_ = nullptr;
        if (HandleAllocated()) SendMessage(Handle(), UDM_SETBUDDY, 0, 0);
    }
}

// The message carries both ends of the range, so the unchanged maximum goes along.
void TCustomUpDown::SetMin(int value) {
    min_ = value;
    if (HandleAllocated())
        SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(static_cast<INT_PTR>(min_)), max_);
}

void TCustomUpDown::SetMax(int value) {
    max_ = value;
    if (HandleAllocated())
        SendMessage(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(static_cast<INT_PTR>(min_)), max_);
}

// The window is asked first because the user may have typed into the associated control. If it
// reports an error, for instance because that text is not a number, the last stored position is
// returned.
int TCustomUpDown::Position() const {
    if (handle_) {
        BOOL err = FALSE;
        int p = static_cast<int>(SendMessage(handle_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&err)));
        if (!err) return p;
    }
    return position_;
}

void TCustomUpDown::SetPosition(int value) {
    // Min may be larger than Max, which turns the direction of the arrows round, while std::clamp
    // needs its limits in order; hence the min and max calls. With a range of 0 to 100, 150 is
    // stored as 100, so a wider range must be set before the position.
    position_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_));
    if (HandleAllocated()) SendMessage(Handle(), UDM_SETPOS32, 0, position_);
}

void TCustomUpDown::SetIncrement(int value) {
    increment_ = value;
    if (HandleAllocated()) {
        UDACCEL accel{0, static_cast<UINT>(std::max(1, value))};
        SendMessage(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    }
}

void TCustomUpDown::SetWrap(bool value) {
    // The void() arm only gives the conditional two operands of the same type; without a window
    // nothing more is done. The four setters below follow the same pattern.
    if (wrap_ != value) wrap_ = value, HandleAllocated() ? RecreateWnd() : void();
}
void TCustomUpDown::SetArrowKeys(bool value) {
    if (arrowKeys_ != value) arrowKeys_ = value, HandleAllocated() ? RecreateWnd() : void();
}
void TCustomUpDown::SetThousands(bool value) {
    if (thousands_ != value) thousands_ = value, HandleAllocated() ? RecreateWnd() : void();
}
void TCustomUpDown::SetAlignButton(TUDAlignButton value) {
    if (alignButton_ != value) alignButton_ = value, HandleAllocated() ? RecreateWnd() : void();
}
void TCustomUpDown::SetOrientation(TUDOrientation value) {
    if (orientation_ != value) orientation_ = value, HandleAllocated() ? RecreateWnd() : void();
}

// Both events share one flag: OnChangingEx receives the verdict of OnChanging and may overturn it.
// The change goes ahead only if the flag is still true after both.
bool TCustomUpDown::CanChange(int newValue, TUpDownDirection direction) {
    bool allow = true;
    OnChanging(this, allow);
    OnChangingEx(this, allow, static_cast<short>(newValue), direction);
    return allow;
}

void TCustomUpDown::ClickButton(TUDBtnType button) {
    OnClick(this, button);
}

void TCustomUpDown::Dispatch(TMessage& m) {
    if (m.Msg == CN_NOTIFY && m.LParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
        if (hdr->code == UDN_DELTAPOS) {
            auto* nm = reinterpret_cast<NMUPDOWN*>(m.LParam);
            TUpDownDirection dir = nm->iDelta > 0 ? updUp : nm->iDelta < 0 ? updDown : updNone;
            // The window asks before it moves, giving the current position and the step. With iPos
            // 5 and iDelta -1 the handlers are offered 4 and updDown; a result of 1 keeps the
            // position at 5.
            m.Result = CanChange(nm->iPos + nm->iDelta, dir) ? 0 : 1;
            return;
        }
    }
    if ((m.Msg == CN_VSCROLL || m.Msg == CN_HSCROLL) &&
        LOWORD(static_cast<DWORD>(m.WParam)) == SB_THUMBPOSITION) {
        int now = static_cast<SHORT>(HIWORD(static_cast<DWORD>(m.WParam)));
        // The scroll message has only 16 bits for the position, so 70000 would arrive as 4464. The
        // full value is therefore read from the window, and the 16-bit one is just the fallback.
        if (HandleAllocated()) now = static_cast<int>(SendMessage(Handle(), UDM_GETPOS32, 0, 0));
        // position_ still holds the value before the click, so comparing it with the new one tells
        // which button was pressed. When wrapping, a jump from the upper to the lower limit, such
        // as 100 to 0, counts as btNext although the number fell.
        TUDBtnType b =
            now > position_ || (wrap_ && now == std::min(min_, max_) && position_ == std::max(min_, max_))
                ? btNext
                : btPrev;
        // The opposite jump, from the lower to the upper limit, counts as btPrev although the
        // number rose.
        if (wrap_ && now == std::max(min_, max_) && position_ == std::min(min_, max_)) b = btPrev;
        // Stored before the event, so that the handler and the next comparison start from the new
        // position.
        position_ = now;
        ClickButton(b);
        m.Result = 0;
        return;
    }
    // The remaining scroll codes, such as the one sent on releasing the button, bring no new
    // position and end here without an event.
    if (m.Msg == CN_VSCROLL || m.Msg == CN_HSCROLL) {
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

// Position is read through its getter, so a value typed into the associated control is what gets
// reported, not just the last one set by the program.
void TCustomUpDown::Publish(TPublisher<TCustomUpDown>& p) {
    p.Object<TWinControl>("Associate", &TCustomUpDown::Associate, &TCustomUpDown::SetAssociate);
    p.Int("Min", &TCustomUpDown::Min, &TCustomUpDown::SetMin).SetDefault(0);
    p.Int("Max", &TCustomUpDown::Max, &TCustomUpDown::SetMax).SetDefault(100);
    p.Int("Position", &TCustomUpDown::Position, &TCustomUpDown::SetPosition).SetDefault(0);
    p.Int("Increment", &TCustomUpDown::Increment, &TCustomUpDown::SetIncrement).SetDefault(1);
    p.Bool("Wrap", &TCustomUpDown::Wrap, &TCustomUpDown::SetWrap).SetDefault(0);
    p.Bool("ArrowKeys", &TCustomUpDown::ArrowKeys, &TCustomUpDown::SetArrowKeys).SetDefault(1);
    p.Bool("Thousands", &TCustomUpDown::Thousands, &TCustomUpDown::SetThousands).SetDefault(1);
    p.Enum("AlignButton", {"udLeft", "udRight"}, &TCustomUpDown::AlignButton, &TCustomUpDown::SetAlignButton)
        .SetDefault(udRight);
    p.Enum("Orientation", {"udHorizontal", "udVertical"}, &TCustomUpDown::Orientation,
           &TCustomUpDown::SetOrientation)
        .SetDefault(udVertical);
    p.Event<void(TObject*, bool&)>("OnChanging", &TCustomUpDown::OnChanging, &TCustomUpDown::OnChanging);
    p.Event<void(TObject*, bool&, short, TUpDownDirection)>("OnChangingEx", &TCustomUpDown::OnChangingEx,
                                                            &TCustomUpDown::OnChangingEx);
    p.Event<void(TObject*, TUDBtnType)>("OnClick", &TCustomUpDown::OnClick, &TCustomUpDown::OnClick);
}

}  // namespace fw
