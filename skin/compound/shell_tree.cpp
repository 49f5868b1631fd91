/*
 * Shows a branch of the shell's namespace as a tree whose nodes each carry a folder object that
 * the tree owns and frees. Children are read when a node is first expanded: the window's
 * notification, or ExpandNode without a window, leads to CanExpand, then PopulateNode and
 * InitNode. A change of selection passes through CanChange, which moves the linked combo box and
 * list and the disk watcher; the updating_ flag stops the linked views from echoing it. A change
 * on disk comes back as a posted message and ends in Refresh, which builds a new node beside the
 * old one. Folder objects go children first, because each points at its parent's.
 */
#include "skin/compound/shell_tree.h"

#include <algorithm>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/messages.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_list.h"
#include "skin/core/utils.h"
#include "skin/graphics/alpha_image_list.h"

namespace skin {

using namespace win;

namespace {

// The children of a folder in the shell's order (the caller frees the lists); false when the folder
// cannot be enumerated.
bool EnumerateSorted(const IShellFolderPtr& folder, DWORD flags, std::vector<PItemIDList>& ids) {
    // With no folder object, as for an item that cannot be bound as a folder, the answer is false
    // and PopulateNode leaves the node without children.
    if (!folder) return false;
    std::shared_ptr<IEnumIDList> list;
    try {
        HWND owner = fw::Application ? fw::Application->Handle() : nullptr;
        if (FAILED(folder->EnumObjects(owner, flags, &list)) || !list) return false;
        PItemIDList id = nullptr;
        ULONG fetched = 0;
        while (list->Next(1, &id, &fetched) == S_OK) ids.push_back(id);
    } catch (const std::exception&) {
        // An exception halfway leaves lists already gathered; they are freed and the vector
        // emptied, so a false result hands the caller nothing to free.
        for (PItemIDList id : ids) DisposePIDL(id);
        ids.clear();
        return false;
    }
    // A first argument of 0 asks the folder for its default order, by name. Items that compare
    // equal stay in the order in which they were enumerated.
    std::stable_sort(ids.begin(), ids.end(), [&](PItemIDList a, PItemIDList b) {
        return ShellCompareResult(folder->CompareIDs(0, a, b)) < 0;
    });
    return true;
}

}  // namespace

TmvCustomShellTreeView::TmvCustomShellTreeView(fw::TComponent* AOwner) : TsTreeView(AOwner) {
    // SetAutoRefresh replaces this idle watcher with one that has a folder and a handler.
    notifier_ = std::make_unique<TmvShellChangeNotifier>(nullptr);  // no handler: no thread
}

// The flag comes first because Dispatch then answers the window's notifications itself, so no
// event handler runs on a half-destroyed tree. The partners' back pointers are cleared directly,
// without their setters, and ClearItems runs while the nodes still exist to lead to their folders.
TmvCustomShellTreeView::~TmvCustomShellTreeView() {
    destroyingTree_ = true;  // the nodes go without telling anyone
    if (comboBox_) comboBox_->treeView_ = nullptr;
    if (listView_) listView_->treeView_ = nullptr;
    notifier_.reset();  // stops watching before the items go
    ClearItems();
    rootFolder_.reset();
}

// Gives null for a null node and for a node whose folder is not set yet or was taken out, so
// callers must test the result.
TmvShellFolder* TmvCustomShellTreeView::FolderOf(fw::TTreeNode* Node) const {
    return Node ? static_cast<TmvShellFolder*>(Node->Data()) : nullptr;
}

// Passes ownership to the caller and clears the node's pointer, so the folder cannot be freed
// twice or be found through the node afterwards. Node must not be null.
std::unique_ptr<TmvShellFolder> TmvCustomShellTreeView::TakeFolder(fw::TTreeNode* Node) {
    std::unique_ptr<TmvShellFolder> folder(FolderOf(Node));
    Node->SetData(nullptr);
    return folder;
}

// Frees the folders of a whole branch, deepest first, but leaves the nodes in place; ClearItems
// removes those afterwards.
void TmvCustomShellTreeView::FreeFolders(fw::TTreeNode* Node) {
    for (int i = 0; i < Node->Count(); ++i) FreeFolders(Node->Item(i));
    TakeFolder(Node).reset();
}

void TmvCustomShellTreeView::DeleteNode(fw::TTreeNode* Node) {
    if (!Node) return;
    // SetAutoRefresh reads this pointer, so it must not outlive the node.
    if (nodeToMonitor_ == Node) nodeToMonitor_ = nullptr;
    // Children first: their folders point at the parent's.
    while (Node->Count() > 0) DeleteNode(Node->GetLastChild());
    // The folder is taken out before the node is deleted and freed only after it: code that runs
    // during Delete() finds a node without a folder, not a pointer to a freed one.
    std::unique_ptr<TmvShellFolder> folder = TakeFolder(Node);
    Node->Delete();
    folder.reset();
}

void TmvCustomShellTreeView::ClearItems() {
    fw::TTreeNodes* items = Items();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    // Clearing the nodes does not free their folder objects, so these go first, one top-level
    // branch after another.
    for (fw::TTreeNode* n = items->GetFirstNode(); n; n = n->getNextSibling()) FreeFolders(n);
    items->Clear();
}

TmvShellFolder* TmvCustomShellTreeView::SelectedFolder() {
    return FolderOf(Selected());
}

// Index counts over the nodes the tree holds now; folders not yet expanded add nothing to it. An
// index out of range gives null.
TmvShellFolder* TmvCustomShellTreeView::GetFolder(int Index) {
    if (Index < 0 || Index >= Items()->Count()) return nullptr;
    return FolderOf(Items()->Item(Index));
}

std::string TmvCustomShellTreeView::Path() {
    TmvShellFolder* f = SelectedFolder();
    return f ? f->PathName() : std::string();
}

void TmvCustomShellTreeView::SetNodeImages(fw::TTreeNode* Node, TmvShellFolder* Folder) {
    // The two lookups differ in the last flag only, which asks for the icon of the selected state.
    Node->SetImageIndex(GetShellImage(Folder->AbsoluteIDList, false, false));
    Node->SetSelectedIndex(GetShellImage(Folder->AbsoluteIDList, false, true));
}

// ---- The root ----

void TmvCustomShellTreeView::CreateRoot() {
    // While a form description loads nothing is built; Loaded calls this again once the properties
    // are set.
    if (HasState(fw::csLoading) || HasState(fw::csDesigning) || CompoundState().DontFoldersGenerate) return;
    // The nodes' events (OnAddFolder, the expansion and the selection of the root) come while the
    // tree is built, which goes on with it, as do the callers (a window being made): a handler
    // frees the tree with Free(), never a plain delete.
    const fw::TDispatchHold hold(this, true);
    // A failed root does not end the method: the reset is not reached, the tree is built from
    // whatever rootFolder_ still holds, and the message is thrown at the very end, when the tree
    // is complete.
    std::string error;
    try {
        rootFolder_.reset(CreateFolderForRoot(&rootFolder_, oldRoot_, root_));
    } catch (const fw::Exception& e) {
        error = e.Message();
    }
    if (rootFolder_) {
        // If the window is made while the nodes are being built, CreateWnd sees this flag and does
        // not start a second CreateRoot inside this one.
        creatingRoot_ = true;
        const auto done = fw::OnScopeExit([&] { creatingRoot_ = false; });
        if (Items()->Count() > 0) ClearItems();
        // The root node gets a folder object of its own, separate from rootFolder_, because node
        // folders are freed with their nodes. It has no parent, so its id list is the absolute
        // one.
        auto* folder = new TmvShellFolder(nullptr, rootFolder_->AbsoluteIDList, rootFolder_->ShellFolder);
        fw::TTreeNode* node = Items()->AddObject(
            nullptr, GetDisplayName(DesktopShellFolder(), folder->AbsoluteIDList, SHGDN_NORMAL, showExt_),
            folder);
        if (useShellImages_) SetNodeImages(node, folder);
        // CanExpand reads children only for a node marked as having some, so the mark must be set
        // before the root is expanded.
        node->SetHasChildren(folder->SubFolders() ||
                             FolderHasObjects(folder->ShellFolder, ObjectTypesToFlags(objectTypes_)));
        ExpandNode(node);
        // When RootChanged is the caller, updating_ is set and this selection tells the partners
        // nothing; they get the new root from RootChanged instead.
        node->SetSelected(true);
        if (autoRefresh_) SetAutoRefresh(true);  // watch the new root
    }
    if (!error.empty()) throw fw::Exception(error);
}

// Names are compared without regard to case, so "rfdesktop" after "rfDesktop" does nothing. The
// former name is kept for CreateRoot. While updating_ is set, as when a linked view calls back,
// the name is stored but the tree is not rebuilt.
void TmvCustomShellTreeView::SetRoot(const TmvRoot& Value) {
    if (fw::SameText(Value, root_)) return;
    oldRoot_ = root_;
    root_ = Value;
    if (!updating_) RootChanged();
}

// The flag keeps a partner's SetRoot from starting another round here. If CreateRoot throws, the
// partners keep their roots and the guard still clears the flag.
void TmvCustomShellTreeView::RootChanged() {
    if (updating_) return;
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    CreateRoot();
    if (comboBox_) comboBox_->SetRoot(root_);
    if (listView_) listView_->SetRoot(root_);
}

// Rebuilds from the root even for an unchanged value, since the types decide what the shell
// enumerates and the present nodes cannot simply be filtered.
void TmvCustomShellTreeView::SetObjectTypes(TmvShellObjectTypes Value) {
    objectTypes_ = Value;
    RootChanged();
}

// ---- Nodes ----

bool TmvCustomShellTreeView::InitNode(fw::TTreeNode* NewNode, LPCITEMIDLIST ID, fw::TTreeNode* ParentNode) {
    // ParentNode must carry a folder, as it is used unchecked. The result is false only when an
    // OnAddFolder handler deleted the tree; a node the handler refused is removed and still gives
    // true, so that PopulateNode goes on with the next one.
    TmvShellFolder* parent = FolderOf(ParentNode);
    auto* folder = new TmvShellFolder(parent, ID, BindShellFolder(parent->ShellFolder, ID, nullptr));
    // From here the node owns the folder, and DeleteNode or ClearItems will free it.
    NewNode->SetData(folder);
    NewNode->SetText(folder->DisplayName(showExt_));
    if (useShellImages_) SetNodeImages(NewNode, folder);
    // A selected image of 0 counts as not set and takes the normal one: with image 5 and selected
    // image 0, both become 5.
    if (NewNode->SelectedIndex() == 0) NewNode->SetSelectedIndex(NewNode->ImageIndex());
    NewNode->SetHasChildren(folder->SubFolders());
    // When files are shown too, a folder holding files but no sub-folders must also be expandable,
    // so this answer replaces the one from SubFolders.
    if ((objectTypes_ & (1u << otNonFolders)) && folder->ShellFolder)
        NewNode->SetHasChildren(FolderHasObjects(folder->ShellFolder, ObjectTypesToFlags(objectTypes_)));
    bool canAdd = true;
    if (!fw::Survives(this, [&] { OnAddFolder(this, folder, canAdd); })) return false;
    if (!canAdd) DeleteNode(NewNode);
    return true;
}

// Does not look for existing children, so it must be called on an empty node or they would appear
// twice; CanExpand tests the count and Refresh passes a new node. False means only that the tree
// was deleted; a folder that cannot be read gives true and no children.
bool TmvCustomShellTreeView::PopulateNode(fw::TTreeNode* Node) {
    TmvShellFolder* folder = FolderOf(Node);
    if (!folder) return true;
    TmvHourGlass wait;
    fw::TTreeNodes* items = Items();
    items->BeginUpdate();
    auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    std::vector<PItemIDList> ids;
    // The lists belong to this call and are freed on every way out. This guard touches only
    // locals, so unlike the update lock it may still run when the tree is gone.
    const auto dispose = fw::OnScopeExit([&] {
        for (PItemIDList id : ids) DisposePIDL(id);
    });
    if (!EnumerateSorted(folder->ShellFolder, ObjectTypesToFlags(objectTypes_), ids)) return true;
    for (PItemIDList id : ids)
        if (!InitNode(items->AddChild(Node, ""), id, Node)) {
            unlock.Dismiss();  // the nodes went with the tree
            return false;
        }
    return true;
}

// Asks the program first and reads the disk only if it agrees. Both the window's expanding
// notification and ExpandNode rely on this to fill the node.
bool TmvCustomShellTreeView::CanExpand(fw::TTreeNode* Node) {
    bool allow = true;
    // A handler that deleted the tree refuses the expansion: nothing of the tree is touched again.
    if (!fw::Survives(this, [&] { OnExpanding(this, Node, allow); })) return false;
    if (!allow || !Node) return allow;
    if (TmvShellFolder* folder = FolderOf(Node)) {
        if (folder->IsFolder()) {
            // Children are read once: collapsing a node and opening it again shows the same ones
            // until Refresh rebuilds them.
            if (Node->HasChildren() && Node->Count() == 0 && !PopulateNode(Node)) return false;
        } else {
            // An item that is not a folder is opened with its default verb, its own folder being
            // the working directory.
            const std::string path = folder->PathName();
            const std::string dir = fw::ExtractFilePath(path);
            ShellExecuteA(HandleAllocated() ? Handle() : nullptr, nullptr, path.c_str(), nullptr, dir.c_str(),
                          SW_HIDE);
        }
    }
    // The mark was a forecast; now the real count decides. If OnAddFolder refused all three
    // children of a folder, the count is 0 and the expand button goes.
    Node->SetHasChildren(Node->Count() > 0);
    return allow;
}

bool TmvCustomShellTreeView::ExpandNode(fw::TTreeNode* Node) {
    if (!Node) return false;
    if (HandleAllocated() && Node->ItemId()) {
        Node->Expand(false);  // the window asks CanExpand

    } else {
        // Without a window item no notification will come, so the question is asked here. After a
        // refusal nothing of the tree is touched, as the handler may have deleted it.
        if (!CanExpand(Node)) return false;
        Node->Expand(false);
    }
    return Node->Expanded();
}

bool TmvCustomShellTreeView::CanChange(fw::TTreeNode* Node) {
    bool allow = true;
    // A handler that deleted the tree refuses the change: nothing of the tree is touched again.
    if (!fw::Survives(this, [&] { OnChanging(this, Node, allow); })) return false;
    // While updating_ is set the program is still asked, but the partners and the watcher are left
    // to the code that set the flag.
    if (!allow || updating_ || !Node) return allow;
    // SetAutoRefresh(false) overwrites autoRefresh_, so the setting is remembered here. The old
    // folder is not watched while the selection moves.
    const bool keep = autoRefresh_;
    SetAutoRefresh(false);
    TmvShellFolder* folder = FolderOf(Node);
    // For a selected file the partners show the folder that holds it.
    if (folder && !folder->IsFolder() && folder->Parent) folder = folder->Parent;
    if (folder) {
        updating_ = true;
        const auto done = fw::OnScopeExit([&] { updating_ = false; });
        if (comboBox_) comboBox_->TreeUpdate(folder->AbsoluteIDList);
        if (listView_) listView_->TreeUpdate(folder->AbsoluteIDList);
    }
    // Makes SetAutoRefresh watch the node being selected. It is cleared on return, so a call from
    // elsewhere falls back to the root folder.
    nodeToMonitor_ = Node;
    const auto clear = fw::OnScopeExit([&] { nodeToMonitor_ = nullptr; });
    SetAutoRefresh(keep);
    return allow;
}

// OnEdited runs before the rename on disk. If the rename fails, the node keeps its old text.
void TmvCustomShellTreeView::Edit(fw::TTreeNode* Node, std::string& Text) {
    if (Text.empty() || !Node) return;
    OnEdited(this, Node, Text);
    TmvShellFolder* folder = FolderOf(Node);
    if (!folder || !folder->Rename(Text)) return;
    Node->SetText(Text);
    // Reads the parent again so that the new name takes its sorted place. This deletes every old
    // node below the parent, Node among them, so Node must not be used afterwards.
    if (Node->Parent()) Refresh(Node->Parent());
}

// ---- Finding nodes ----

fw::TTreeNode* TmvCustomShellTreeView::NodeFromRelativeID(fw::TTreeNode* ParentNode,
                                                          LPCITEMIDLIST RelativeID) {
    // Looks only at direct children already loaded, and never reads the disk.
    TmvShellFolder* parent = FolderOf(ParentNode);
    if (!parent || !parent->ShellFolder) return nullptr;
    for (int i = 0; i < ParentNode->Count(); ++i) {
        fw::TTreeNode* child = ParentNode->Item(i);
        TmvShellFolder* f = FolderOf(child);
        // A result of 0 means equal; an error code is not 0 and so counts as no match.
        if (f && parent->ShellFolder->CompareIDs(0, f->RelativeIDList, RelativeID) == 0) return child;
    }
    return nullptr;
}

fw::TTreeNode* TmvCustomShellTreeView::NodeFromAbsoluteID(fw::TTreeNode* StartNode,
                                                          LPCITEMIDLIST AbsoluteID) {
    // Walks in display order from StartNode to the end of the tree, past StartNode's own branch,
    // where FolderExists would stop.
    for (fw::TTreeNode* n = StartNode; n; n = n->GetNext()) {
        TmvShellFolder* f = FolderOf(n);
        if (f && SameItemIDList(f->AbsoluteIDList, AbsoluteID)) return n;
    }
    return nullptr;
}

// Searches StartNode and what is loaded below it. With StartNode at level 1, nodes at levels 2 and
// 3 are compared, and the next node at level 1 or 0 ends the search. A folder whose parent was
// never expanded is not found.
fw::TTreeNode* TmvCustomShellTreeView::FolderExists(LPCITEMIDLIST FindID, fw::TTreeNode* StartNode) {
    if (!StartNode || !FindID) return nullptr;
    const int level = StartNode->Level();
    for (fw::TTreeNode* n = StartNode; n; n = n->GetNext()) {
        if (n != StartNode && n->Level() <= level) break;
        TmvShellFolder* f = FolderOf(n);
        if (f && SameItemIDList(f->AbsoluteIDList, FindID)) return n;
    }
    return nullptr;
}

// ---- Paths ----

void TmvCustomShellTreeView::SetPath(const std::string& Value) {
    // A path the shell cannot parse ends in EOleError before the selection is touched. While
    // updating_ is set a valid path is parsed but not followed.
    PItemIDList list = nullptr;
    try {
        const std::string full = fw::ExpandFileName(LocalPath(Value));
        ULONG eaten = static_cast<ULONG>(full.size()), attributes = 0;
        OleCheck(DesktopShellFolder()->ParseDisplayName(nullptr, nullptr, full, &eaten, &list, &attributes));
    } catch (const EOleSysError&) {
        throw EOleError("Error Setting Path");
    }
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(list); });
    if (!updating_) SetPathFromID(list);
}

void TmvCustomShellTreeView::SetPathFromID(LPCITEMIDLIST ID) {
    if (updating_ || HasState(fw::csLoading) || Items()->Count() == 0) return;
    if (TmvShellFolder* sel = SelectedFolder(); sel && SameItemIDList(sel->AbsoluteIDList, ID)) return;
    // The walk down to the folder goes on after each expansion's and the selection's events.
    const fw::TDispatchHold hold(this, true);
    // Keeps CanChange from telling the partners during the walk; they are told once at the end.
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    fw::TTreeNodes* items = Items();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    fw::TList* prefixes = SplitItemIDList(ID);
    const auto free = fw::OnScopeExit([&] { FreeItemIDListList(prefixes); });
    fw::TTreeNode* current = items->GetFirstNode();
    for (int k = 0; k < prefixes->Count(); ++k) {
        // Expanding each folder found loads the children among which the next prefix is sought. A
        // prefix that is not found is passed over: with the root at C:\Work and the target
        // C:\Work\A, the drive matches nothing, Work matches the root node, and A is then found
        // below it.
        fw::TTreeNode* found = FolderExists(static_cast<LPCITEMIDLIST>(prefixes->Items(k)), current);
        if (found) {
            ExpandNode(found);
            current = found;
        }
    }
    fw::TTreeNode* target = FolderExists(ID, current);
    // A folder outside the tree's root gives null here: the selection is cleared and the partners
    // are not moved.
    SetSelected(target);
    if (target) {
        TmvShellFolder* f = FolderOf(target);
        if (listView_) listView_->TreeUpdate(f->AbsoluteIDList);
        if (comboBox_) comboBox_->TreeUpdate(f->AbsoluteIDList);
    }
}

// ---- Refresh ----

void TmvCustomShellTreeView::Refresh(fw::TTreeNode* Node) {
    TmvShellFolder* folder = FolderOf(Node);
    if (!folder || !folder->ShellFolder) return;
    // The rebuild goes on after the events of the nodes it adds and deletes.
    const fw::TDispatchHold hold(this, true);
    // The positions are kept as copied id lists because the nodes and folders they come from are
    // deleted below.
    PItemIDList topID = nullptr, selectedID = nullptr;
    if (TmvShellFolder* top = FolderOf(TopItem())) topID = CopyItemIDList(top->AbsoluteIDList);
    if (TmvShellFolder* sel = SelectedFolder()) selectedID = CopyItemIDList(sel->AbsoluteIDList);
    const auto dispose = fw::OnScopeExit([&] {
        if (topID) DisposePIDL(topID);
        if (selectedID) DisposePIDL(selectedID);
    });
    TmvHourGlass wait;
    fw::TTreeNodes* items = Items();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });

    // The new node goes in beside the old one, which stays until its open sub-folders have been
    // carried over.
    fw::TTreeNode* newNode = items->Insert(Node, "");
    // Takes the parent's folder object and the old node's own id and shell folder, so the children
    // that PopulateNode adds point at the new object and not at the one about to be freed.
    auto* newFolder =
        new TmvShellFolder(FolderOf(Node->Parent()), folder->RelativeIDList, folder->ShellFolder);
    newNode->SetData(newFolder);
    PopulateNode(newNode);
    SetNodeImages(newNode, newFolder);
    newNode->SetHasChildren(newNode->Count() > 0 || newFolder->SubFolders());
    newNode->SetText(Node->Parent() ? newFolder->DisplayName(showExt_)
                                    : GetDisplayName(DesktopShellFolder(), newFolder->AbsoluteIDList,
                                                     SHGDN_NORMAL, showExt_));

    // The sub-folders that were open stay open where they still exist.
    const int level = Node->Level();
    // The old branch is walked in display order, parents before children, so expanding a parent's
    // copy has already loaded the nodes among which the next one is sought. The search from
    // newNode ends at Node, which has the same level, and so cannot return an old node.
    for (fw::TTreeNode* n = Node; n; n = n->GetNext()) {
        if (n != Node && n->Level() <= level) break;
        if (!n->Expanded()) continue;
        if (fw::TTreeNode* found = FolderExists(FolderOf(n)->AbsoluteIDList, newNode)) ExpandNode(found);
    }
    const bool wasUpdating = updating_;
    updating_ = true;  // the selection moves with the rebuilt node: nothing to tell the partners
    const auto restore = fw::OnScopeExit([&] { updating_ = wasUpdating; });
    // Node and its folder are gone after this line; only the copied id lists may be used to find
    // places again.
    DeleteNode(Node);
    fw::TTreeNode* first = items->GetFirstNode();
    if (selectedID) SetSelected(FolderExists(selectedID, first));
    // Scrolls back to the row that was on top, if that folder still exists in the tree.
    if (topID && HandleAllocated())
        if (fw::TTreeNode* top = FolderExists(topID, first))
            SendMessage(Handle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(top->ItemId()));
}

void TmvCustomShellTreeView::RefreshEvent() {
    fw::TTreeNode* selected = Selected();
    if (!selected) return;
    // A selected folder gone from the disk: the nearest folder above it that is still there is
    // rebuilt (without it) and selected, and the partners follow.
    fw::TTreeNode* shown = selected;
    // With C:\a\b\c selected and b deleted, c and b are both gone and the walk stops at a. The
    // root node has no parent and ends the walk in any case.
    while (shown->Parent() && FolderOf(shown) && GoneFromDisk(FolderOf(shown)->PathName()))
        shown = shown->Parent();
    if (shown == selected) {
        Refresh(selected);
    } else {
        // Refresh deletes the node and its folder, so the id is copied first to find the rebuilt
        // node.
        PItemIDList id = CopyItemIDList(FolderOf(shown)->AbsoluteIDList);
        const auto dispose = fw::OnScopeExit([&] { DisposePIDL(id); });
        Refresh(shown);
        // Refresh has put updating_ back by now, so this selection goes through CanChange in full
        // and moves the partners and the watcher.
        if (fw::TTreeNode* found = FolderExists(id, Items()->GetFirstNode())) SetSelected(found);
    }
    // The watcher follows the selection when it watches something else (a folder that is gone).
    TmvShellFolder* now = SelectedFolder();
    if (autoRefresh_ && now && notifier_ && notifier_->Root() != now->PathName()) {
        nodeToMonitor_ = Selected();
        const auto clear = fw::OnScopeExit([&] { nodeToMonitor_ = nullptr; });
        SetAutoRefresh(true);
    }
}

void TmvCustomShellTreeView::DefferedRefreshEvent() {
    // Posted, so that the watcher's call returns before the tree is rebuilt: RefreshEvent may
    // replace notifier_, the very object that made the call. Without a window the change is
    // dropped.
    if (HandleAllocated()) PostMessage(Handle(), WM_SHELLTREE_REFRESH, 0, 0);
}

// Each call discards the old watcher, so calling it again with true is the way to move the watch
// to another folder. While a form description loads the value is only stored, and Loaded applies
// it.
void TmvCustomShellTreeView::SetAutoRefresh(bool Value) {
    autoRefresh_ = Value;
    if (HasState(fw::csLoading) || HasState(fw::csDesigning)) return;
    notifier_.reset();
    if (!Value) return;
    notifier_ = std::make_unique<TmvShellChangeNotifier>(nullptr);
    notifier_->SetWatchSubTree(false);
    // The node named by CanChange or RefreshEvent is watched, else the root. Only that folder
    // itself is watched, not those below it, and a file stands for its parent folder.
    TmvShellFolder* watched = nodeToMonitor_ ? FolderOf(nodeToMonitor_) : rootFolder_.get();
    if (watched && !watched->IsFolder() && watched->Parent) watched = watched->Parent;
    notifier_->SetRoot(watched ? watched->PathName() : std::string());
    // Connected last, when the watcher already has its folder and depth.
    notifier_->SetOnChange(TmvChangeEvent(this, &TmvCustomShellTreeView::DefferedRefreshEvent));
}

// ---- Images ----

void TmvCustomShellTreeView::SendImageList() {
    if (!HandleAllocated()) return;
    HIMAGELIST handle = nullptr;
    // The program's own image list comes before the system's; with neither, null takes the images
    // away.
    if (Images())
        handle = Images()->Handle();
    else if (useShellImages_)
        handle = SysSmallImages;
    // Lets this message through WndProc, which answers any other TVM_SETIMAGELIST by calling this
    // method. Without the flag the two would call each other without end.
    settingImageList_ = true;
    const auto done = fw::OnScopeExit([&] { settingImageList_ = false; });
    SendMessage(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(handle));
}

void TmvCustomShellTreeView::SetUseShellImages(bool Value) {
    useShellImages_ = Value;
    // An image list already set by the program is kept.
    if (!Images() && Value && SysSmallImageList) SetImages(SysSmallImageList.get());
    SendImageList();
}

// ---- Commands ----

void TmvCustomShellTreeView::ExecuteCommand(const std::string& Verb, bool& Handled) {
    if (fw::SameText(Verb, "rename") && Selected()) {
        Selected()->EditText();
        Handled = true;
    } else if (fw::SameText(Verb, "open")) {
        if (TmvShellFolder* f = SelectedFolder()) {
            // The current directory belongs to the whole process, so it is saved before the move
            // to the item's folder; CommandCompleted sets it back after a successful open. Handled
            // stays as it was, so the shell still carries out the command.
            savedDirectory_ = fw::GetCurrentDir();
            fw::SetCurrentDir(fw::ExtractFilePath(f->PathName()));
        }
    }
}

void TmvCustomShellTreeView::CommandCompleted(const std::string& Verb, bool Succeeded) {
    if (!Succeeded || !Selected()) return;
    if (fw::SameText(Verb, "delete")) {
        // The command can succeed although the item is still there, as when the user declines the
        // deletion, so the node goes only if neither a file nor a folder has that path.
        if (TmvShellFolder* f = SelectedFolder();
            f && !fw::FileExists(f->PathName()) && !fw::DirectoryExists(f->PathName()))
            DeleteNode(Selected());
    } else if (fw::SameText(Verb, "paste")) {
        Refresh(Selected());
    } else if (fw::SameText(Verb, "open")) {
        fw::SetCurrentDir(savedDirectory_);
    }
}

void TmvCustomShellTreeView::DoContextPopup(POINT MousePos, bool& Handled) {
    // A popup menu that the program attached and that opens by itself comes before the shell's.
    if (!autoContextMenus_ || (PopupMenu() && PopupMenu()->AutoPopup())) {
        TsTreeView::DoContextPopup(MousePos, Handled);
        return;
    }
    // A menu called up from the keyboard has a negative position and keeps the selection. So does
    // a click where there is no node.
    if (rightClickSelect_ && MousePos.x >= 0)
        if (fw::TTreeNode* n = GetNodeAt(MousePos.x, MousePos.y)) SetSelected(n);
    InvokeContextMenu(this, SelectedFolder(), MousePos.x, MousePos.y);
    Handled = true;
}

// ---- Messages ----

bool TmvCustomShellTreeView::NotifyMessage(fw::TMessage& Message) {
    // True means the notification is answered in Message.Result; false leaves it to the base
    // class. For expanding and selecting, the window takes 0 as permission and 1 as refusal.
    auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
    switch (hdr->code) {
        case TVN_ITEMEXPANDING: {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(Message.LParam);
            // Collapsing needs no question and goes to the base class.
            if (nm->action != TVE_EXPAND) return false;
            Message.Result = CanExpand(NodeFromItem(nm->itemNew.hItem)) ? 0 : 1;
            return true;
        }
        case TVN_SELCHANGING: {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(Message.LParam);
            Message.Result = CanChange(NodeFromItem(nm->itemNew.hItem)) ? 0 : 1;
            return true;
        }
        case TVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMTVDISPINFO*>(Message.LParam);
            // A result of 0 makes the window discard the typed text; Edit sets the node's text
            // itself once the rename on disk has worked.
            Message.Result = 0;
            fw::TTreeNode* node = NodeFromItem(di->item.hItem);
            // The text is null when the user cancelled the edit.
            if (!node || !di->item.pszText) return true;
            std::string text = di->item.pszText;
            Edit(node, text);
            return true;
        }
        default:
            return false;
    }
}

void TmvCustomShellTreeView::Dispatch(fw::TMessage& Message) {
    if (Message.Msg == fw::CN_NOTIFY && destroyingTree_) {
        Message.Result = 0;
        return;
    }
    // Once NotifyMessage has returned true the tree may no longer exist, as a handler can delete
    // it, so the base class must not be called.
    if (Message.Msg == fw::CN_NOTIFY && Message.LParam && !HasState(fw::csDestroying) &&
        NotifyMessage(Message))
        return;
    TsTreeView::Dispatch(Message);
}

void TmvCustomShellTreeView::WndProc(fw::TMessage& Message) {
    switch (Message.Msg) {
        case WM_MEASUREITEM:
        case WM_INITMENUPOPUP:
        case WM_MENUCHAR:
            // These messages belong to an open shell menu, which draws some of its items and fills
            // its submenus itself.
            if (HandToContextMenu(Message)) return;
            break;
        case TVM_SETIMAGELIST:
            // An image list sent by other code is not taken over; the tree sends its own choice
            // again instead.
            if (!settingImageList_) {
                SendImageList();
                return;
            }
            break;
        case WM_SHELLTREE_REFRESH:
            RefreshEvent();
            return;
        case WM_DESTROY:
            rootFolder_.reset();
            ClearItems();
            // Only the system's list is detached; one set by the program stays. CreateWnd attaches
            // the system's list again through SetUseShellImages.
            if (useShellImages_ && SysSmallImageList && Images() == SysSmallImageList.get())
                SetImages(nullptr);
            break;
        default:
            break;
    }
    TsTreeView::WndProc(Message);
}

// ---- Life ----

void TmvCustomShellTreeView::Loaded() {
    // The base class goes first: CreateRoot and SetAutoRefresh both do nothing as long as the
    // loading state is set.
    TsTreeView::Loaded();
    CreateRoot();
    SetAutoRefresh(autoRefresh_);
}

void TmvCustomShellTreeView::CreateWnd() {
    // The nodes go and come back with their events while the window is made, which goes on with
    // the tree (as do its callers): a handler frees the tree with Free(), never a plain delete.
    const fw::TDispatchHold hold(this, true);
    // The folder chosen before the window existed is chosen again in the rebuilt tree.
    PItemIDList chosen = nullptr;
    if (TmvShellFolder* f = SelectedFolder()) chosen = CopyItemIDList(f->AbsoluteIDList);
    const auto dispose = fw::OnScopeExit([&] {
        if (chosen) DisposePIDL(chosen);
    });
    TsTreeView::CreateWnd();
    // Nodes brought back by the base class are dropped, since CreateRoot reads the folders afresh.
    if (Items()->Count() > 0) ClearItems();
    SetUseShellImages(useShellImages_);
    if (!creatingRoot_) CreateRoot();
    // Expands the tree down to the folder chosen before; if it no longer exists, nothing is
    // selected.
    if (chosen) SetPathFromID(chosen);
}

void TmvCustomShellTreeView::DestroyWnd() {
    const fw::TDispatchHold hold(this, true);  // the nodes' events; the window goes on after them
    // Emptied while the nodes still exist, as their folders can be reached only through them.
    ClearItems();
    TsTreeView::DestroyWnd();
}

void TmvCustomShellTreeView::SetShellComboBox(TmvCustomShellComboBox* Value) {
    // The member pointer names the partner's field that points back at this tree, the same one the
    // destructor clears.
    LinkShellView(this, comboBox_, Value, &TmvCustomShellComboBox::treeView_, root_);
}

void TmvCustomShellTreeView::SetShellListView(TmvCustomShellListView* Value) {
    LinkShellView(this, listView_, Value, &TmvCustomShellListView::treeView_, root_);
}

void TmvCustomShellTreeView::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    TsTreeView::Notification(AComponent, Operation);
    if (Operation != fw::opRemove) return;
    // The partner is already going, so its pointer is only compared and dropped, never followed.
    if (AComponent == comboBox_) comboBox_ = nullptr;
    if (AComponent == listView_) listView_ = nullptr;
}

void TmvCustomShellTreeView::Publish(fw::TPublisher<TmvCustomShellTreeView>& p) {
    (void)p;
}

void TsShellTreeView::Publish(fw::TPublisher<TsShellTreeView>& p) {
    p.Str("Root", &TsShellTreeView::Root, &TsShellTreeView::SetRoot);
    // The set is stored as bits in the order of the names, so the default 1 is otFolders alone;
    // folders and files together would be 3.
    p.Set("ObjectTypes", {"otFolders", "otNonFolders", "otHidden"}, &TsShellTreeView::ObjectTypes,
          &TsShellTreeView::SetObjectTypes)
        .SetDefault(1);
    p.Enum("ShowExt", {"seSystem", "seShow", "seHide"}, &TsShellTreeView::ShowExt,
           &TsShellTreeView::SetShowExt)
        .SetDefault(seSystem);
    p.Bool("UseShellImages", &TsShellTreeView::UseShellImages, &TsShellTreeView::SetUseShellImages)
        .SetDefault(1);
    p.Bool("AutoContextMenus", &TsShellTreeView::AutoContextMenus, &TsShellTreeView::SetAutoContextMenus)
        .SetDefault(1);
    // Set during loading, this only stores the wish; the watch begins in Loaded, when the root is
    // known.
    p.Bool("AutoRefresh", &TsShellTreeView::AutoRefresh, &TsShellTreeView::SetAutoRefresh).SetDefault(0);
    p.Bool("RightClickSelect", &TsShellTreeView::RightClickSelect, &TsShellTreeView::SetRightClickSelect)
        .SetDefault(1);
    p.Object<TmvCustomShellComboBox>("ShellComboBox", &TsShellTreeView::ShellComboBox,
                                     &TsShellTreeView::SetShellComboBox);
    p.Object<TmvCustomShellListView>("ShellListView", &TsShellTreeView::ShellListView,
                                     &TsShellTreeView::SetShellListView);
    p.Event<void(fw::TObject*, TmvShellFolder*, bool&)>("OnAddFolder", &TsShellTreeView::OnAddFolder,
                                                        &TsShellTreeView::OnAddFolder);
}

}  // namespace skin
