/*
 * Fills an extended combo box with the root folder, its children and the chain down to the current
 * folder, and keeps it in step with a linked tree and list view. SetPath turns text into an item
 * id list for SetPathFromID, where a click and a partner's TreeUpdate arrive too; that method
 * rebuilds the list through CreateRoot, inserts the missing folders and selects the target. The
 * flag updating_ keeps a change from bouncing between the partners, while lockCount_ and
 * pendingIndex_ delay the selection until the list is complete. Item data are folder objects that
 * ClearItems frees.
 */
#include "skin/compound/shell_combo.h"

#include <algorithm>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/messages.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_list.h"
#include "skin/compound/shell_tree.h"
#include "skin/core/utils.h"
#include "skin/graphics/alpha_image_list.h"

namespace skin {

using namespace win;

TmvCustomShellComboBox::TmvCustomShellComboBox(fw::TComponent* AOwner) : TsCustomComboBoxEx(AOwner) {
    SetStyle(fw::csExDropDownList);
}

TmvCustomShellComboBox::~TmvCustomShellComboBox() {
    // Both views keep a plain pointer to this box, so the links are cut before anything here is
    // freed.
    if (treeView_) treeView_->comboBox_ = nullptr;
    if (listView_) listView_->comboBox_ = nullptr;
    ClearItems();
    rootFolder_.reset();
    if (useShellImages_ && SysSmallImageList && Images() == SysSmallImageList.get()) SetImages(nullptr);
}

void TmvCustomShellComboBox::Loaded() {
    // The base call runs first, so a change it raises still finds GetUpdating true and is not
    // passed to the partners.
    TsCustomComboBoxEx::Loaded();
    notLoaded_ = false;
}

void TmvCustomShellComboBox::CreateWnd() {
    TsCustomComboBoxEx::CreateWnd();
    // A box made in code is never streamed: it counts as loaded once it has a window.
    if (!HasState(fw::csLoading)) notLoaded_ = false;
    // SetUseShellImages sends the image list only to an existing window, so each new window needs
    // the call again.
    SetUseShellImages(useShellImages_);
    if (ItemsEx()->Count() == 0 && !GetUpdating()) CreateRoot();
}

void TmvCustomShellComboBox::DestroyWnd() {
    // With the items gone, the next CreateWnd finds an empty list and builds it from the root
    // again. When the box itself is being destroyed, the destructor frees the items instead.
    if (!HasState(fw::csDestroying)) ClearItems();
    TsCustomComboBoxEx::DestroyWnd();
}

void TmvCustomShellComboBox::ClearItems() {
    fw::TComboExItems* items = ItemsEx();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    // Each item owns the folder in its data: it is taken out and freed.
    for (int i = 0; i < items->Count(); ++i) {
        // The item's pointer is cleared before the unique_ptr frees the folder at the end of the
        // pass, so no item points to a freed folder.
        const std::unique_ptr<TmvShellFolder> folder(static_cast<TmvShellFolder*>(items->Items(i)->Data()));
        items->Items(i)->SetData(nullptr);
    }
    items->Clear();
}

int TmvCustomShellComboBox::GetShellImageIndex(TmvShellFolder* AFolder) {
    if (!useShellImages_ || !AFolder) return -1;
    return GetShellImage(AFolder->AbsoluteIDList, false, false);
}

// The caller owns the new object until InsertFolderItem hands it to an item. ParentFolder must not
// be null, and the child keeps a plain pointer to it, so the parent has to outlive every use of
// that pointer.
TmvShellFolder* TmvCustomShellComboBox::InitItem(TmvShellFolder* ParentFolder, LPCITEMIDLIST ID) {
    return new TmvShellFolder(ParentFolder, ID, BindShellFolder(ParentFolder->ShellFolder, ID, nullptr));
}

TmvShellFolder* TmvCustomShellComboBox::GetFolder(int Index) {
    const int count = ItemsEx()->Count();
    if (count == 0 || Index < 0) return nullptr;
    return static_cast<TmvShellFolder*>(ItemsEx()->Items(std::min(Index, count - 1))->Data());
}

int TmvCustomShellComboBox::IndexFromID(LPCITEMIDLIST AbsoluteID) {
    for (int i = ItemsEx()->Count() - 1; i >= 0; --i) {
        TmvShellFolder* f = GetFolder(i);
        if (f && SameItemIDList(f->AbsoluteIDList, AbsoluteID)) return i;
    }
    return -1;
}

// The item takes over Folder through its data, and ClearItems frees it later. The depth counted by
// the folder's constructor becomes the indent.
void TmvCustomShellComboBox::InsertFolderItem(int Position, TmvShellFolder* Folder) {
    auto* item = static_cast<fw::TComboExItem*>(ItemsEx()->Insert(Position));
    item->SetCaption(Folder->DisplayName(seSystem));
    item->SetData(Folder);
    const int image = GetShellImageIndex(Folder);
    item->SetImageIndex(image);
    item->SetSelectedImageIndex(image);
    item->SetIndent(Folder->Level);
}

// Locks nest, and only the outermost one forgets an earlier pending selection. Example:
// SetPathFromID locks to 1, CreateRoot locks to 2 and asks for item 0; back at 1 the path's item,
// say 4, replaces that request, and at 0 SetItemIndex(4) runs once.
void TmvCustomShellComboBox::LockItems() {
    if (lockCount_++ == 0) pendingIndex_ = kNoPending;
    ItemsEx()->BeginUpdate();
}

void TmvCustomShellComboBox::UnlockItems() {
    ItemsEx()->EndUpdate();
    // The window gets its items when the last lock goes: only then can it select one.
    if (--lockCount_ == 0 && pendingIndex_ != kNoPending) SetItemIndex(pendingIndex_);
}

void TmvCustomShellComboBox::Select(int Index) {
    if (lockCount_ > 0)
        pendingIndex_ = Index;
    else
        SetItemIndex(Index);
}

void TmvCustomShellComboBox::CreateRoot() {
    if (HasState(fw::csLoading) || HasState(fw::csDesigning)) return;
    // The list is built, and its callers go on, after each item's OnGetImageIndex: a handler frees
    // the box with Free(), never a plain delete.
    const fw::TDispatchHold hold(this, true);
    fw::TComboExItems* items = ItemsEx();
    LockItems();
    // Declared after hold, this guard runs before hold ends, so the pending selection is made
    // while the box is still held.
    const auto unlock = fw::OnScopeExit([&] { UnlockItems(); });
    // Item folders point to rootFolder_ as their parent, so they are freed before it.
    ClearItems();
    rootFolder_.reset();
    // root_ goes in by reference: if it cannot be resolved, oldRoot_ is written back into it. If
    // that fails as well, the call throws and the list stays empty.
    rootFolder_.reset(CreateFolderForRoot(nullptr, oldRoot_, root_));
    // Item 0 gets a folder object of its own. ClearItems frees item data while rootFolder_ belongs
    // to the box, so sharing one object would free it twice.
    auto* folder = new TmvShellFolder(nullptr, rootFolder_->AbsoluteIDList, rootFolder_->ShellFolder);
    const int image = GetShellImageIndex(folder);
    items->AddItem(folder->DisplayName(seSystem), image, image, -1, 0, folder);
    Init();
    Select(0);
    if (useShellImages_) {
        SetUseShellImages(false);
        SetUseShellImages(true);
    }
}

void TmvCustomShellComboBox::Init() {
    fw::TComboExItems* items = ItemsEx();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    AddItems(0, rootFolder_.get());
    if (root_ == "rfDesktop") {
        PItemIDList computer = nullptr;
        if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer)) && computer) {
            const auto dispose = fw::OnScopeExit([&] { DisposePIDL(computer); });
            // Gives -1 when the enumeration did not list the computer; its children are then left
            // out. Otherwise they go in directly below it and push the later items down.
            const int i = IndexFromID(computer);
            if (i >= 0) AddItems(i, GetFolder(i));
        }
    }
}

// Inserts the children of ParentFolder right behind item Index. Three children with Index 0 land
// at 1, 2 and 3; two more with Index 2 then land at 3 and 4, and the old item 3 moves to 5. A
// folder without a shell interface, or one that cannot be enumerated, raises EOleSysError before
// any item is added here.
void TmvCustomShellComboBox::AddItems(int Index, TmvShellFolder* ParentFolder) {
    if (!ParentFolder) return;
    std::shared_ptr<IEnumIDList> list;
    const HRESULT hr = ParentFolder->ShellFolder ? ParentFolder->ShellFolder->EnumObjects(
                                                       nullptr, ObjectTypesToFlags(objectTypes_), &list)
                                                 : E_FAIL;
    if (FAILED(hr) || !list) throw EOleSysError(FAILED(hr) ? hr : E_FAIL);
    std::vector<PItemIDList> ids;
    // The folder objects copy their ids, so the enumerated ones are freed here on every way out,
    // exceptions included.
    const auto dispose = fw::OnScopeExit([&] {
        for (PItemIDList id : ids) DisposePIDL(id);
    });
    PItemIDList id = nullptr;
    ULONG fetched = 0;
    while (list->Next(1, &id, &fetched) == S_OK) ids.push_back(id);
    const IShellFolderPtr& sorter = ParentFolder->ShellFolder;
    // The shell's own order decides; ids it calls equal keep the order of the enumeration.
    std::stable_sort(ids.begin(), ids.end(), [&](PItemIDList a, PItemIDList b) {
        return ShellCompareResult(sorter->CompareIDs(0, a, b)) < 0;
    });
    fw::TComboExItems* items = ItemsEx();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int position = Index + static_cast<int>(i) + 1;
        InsertFolderItem(position, InitItem(ParentFolder, ids[i]));
        if (OnGetImageIndex && useShellImages_) {
            fw::TComboExItem* item = items->Items(position);
            int image = item->ImageIndex();
            OnGetImageIndex(this, position, image);
            item->SetImageIndex(image);
        }
    }
}

// Rebuilds the list, finds the deepest listed ancestor of ID and adds the rest of the chain below
// it. For computer, C:, Docs, Work the prefixes are the empty list, computer, computer/C: and
// computer/C:/Docs. If C: is listed, Docs goes in behind it and Work behind Docs. ID must not
// belong to an item of this box, because CreateRoot frees those first.
void TmvCustomShellComboBox::SetPathFromID(LPCITEMIDLIST ID) {
    LockItems();
    const auto unlock = fw::OnScopeExit([&] { UnlockItems(); });
    CreateRoot();
    fw::TList* prefixes = SplitItemIDList(ID);
    const auto free = fw::OnScopeExit([&] { FreeItemIDListList(prefixes); });
    int found = -1, at = -1;
    for (int k = prefixes->Count() - 1; k >= 0 && at < 0; --k) {
        at = IndexFromID(static_cast<LPCITEMIDLIST>(prefixes->Items(k)));
        if (at >= 0) found = k;
    }
    // No ancestor is listed, as when ID is the root itself or lies outside it: the root chosen in
    // CreateRoot stays selected.
    if (at < 0) return;
    auto insertChild = [&](LPCITEMIDLIST absolute) {
        PItemIDList last = LastItemIDCopy(absolute);
        const auto disposeLast = fw::OnScopeExit([&] { DisposePIDL(last); });
        TmvShellFolder* folder = InitItem(GetFolder(at), last);
        InsertFolderItem(at + 1, folder);
        // The next folder of the chain goes below the one just inserted.
        ++at;
    };
    for (int k = found + 1; k < prefixes->Count(); ++k)
        insertChild(static_cast<LPCITEMIDLIST>(prefixes->Items(k)));
    // The prefixes stop one step short of ID, so the target is looked up by itself: it may already
    // be listed as a child of the root.
    int j = IndexFromID(ID);
    if (j < 0) {
        insertChild(ID);
        j = at;
    }
    Select(j);
}

void TmvCustomShellComboBox::SetPath(const std::string& Value) {
    std::string text = Value == "." ? GetAppPath() : Value;
    PItemIDList list = nullptr;
    try {
        const std::string full = fw::ExpandFileName(LocalPath(text));
        ULONG eaten = static_cast<ULONG>(full.size()), attributes = 0;
        // Parsing through the desktop's folder gives an absolute list, which SetPathFromID needs.
        OleCheck(DesktopShellFolder()->ParseDisplayName(nullptr, nullptr, full, &eaten, &list, &attributes));
    } catch (const EOleSysError&) {
        throw EOleError(fw::Format("Error setting path: \"%s\"", Value));
    }
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(list); });
    SetPathFromID(list);
}

std::string TmvCustomShellComboBox::Path() {
    if (ItemIndex() < 0) return {};
    TmvShellFolder* folder = GetFolder(ItemIndex());
    return folder ? WithSlash(folder->PathName()) : std::string();
}

void TmvCustomShellComboBox::TreeUpdate(LPCITEMIDLIST NewPath) {
    // This drops the echo of a change that the box itself is passing on.
    if (GetUpdating()) return;
    TmvShellFolder* selected = ItemIndex() >= 0 ? GetFolder(ItemIndex()) : nullptr;
    if (selected && SameItemIDList(selected->AbsoluteIDList, NewPath)) return;
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    SetPathFromID(NewPath);
    // OnChange runs while updating_ is still set, so a path chosen in a handler is not pushed to
    // the partners from Change.
    OnChange(this);
}

void TmvCustomShellComboBox::PushToPartners() {
    TmvShellFolder* folder = GetFolder(ItemIndex());
    if (!folder) return;
    // A partner that answers with TreeUpdate finds GetUpdating true and is ignored.
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    if (treeView_) treeView_->SetPathFromID(folder->AbsoluteIDList);
    if (listView_) listView_->TreeUpdate(folder->AbsoluteIDList);
}

void TmvCustomShellComboBox::Change() {
    if (!fw::Survives(this, [&] { TsCustomComboBoxEx::Change(); })) return;  // OnChange deleted the box
    // While the list is open nothing is passed on; Dispatch does that when it closes.
    if (ItemIndex() >= 0 && !GetUpdating() && !DroppedDown()) PushToPartners();
}

void TmvCustomShellComboBox::Click() {
    TmvShellFolder* folder = ItemIndex() >= 0 ? GetFolder(ItemIndex()) : nullptr;
    if (folder) {
        updating_ = true;
        const auto done = fw::OnScopeExit([&] { updating_ = false; });
        // SetPathFromID frees every item folder, including this one, so it has to work on a copy
        // of the list.
        PItemIDList copy = CopyItemIDList(folder->AbsoluteIDList);
        const auto dispose = fw::OnScopeExit([&] { DisposePIDL(copy); });
        SetPathFromID(copy);
    }
    TsCustomComboBoxEx::Click();
}

void TmvCustomShellComboBox::Dispatch(fw::TMessage& Message) {
    // The notification code is the high word of WParam; 0 stands for other messages and matches
    // neither case below.
    const WORD code = Message.Msg == fw::CN_COMMAND ? HIWORD(static_cast<DWORD>(Message.WParam)) : 0;
    // OnSelect, OnChange or OnCloseUp may delete the box: then nothing of it is touched again.
    if (!fw::Survives(this, [&] { TsCustomComboBoxEx::Dispatch(Message); })) return;
    if (code == CBN_SELCHANGE && !DroppedDown()) {
        // A choice rebuilds the list as the way down to the chosen folder.
        Click();
    } else if (code == CBN_CLOSEUP && ItemIndex() >= 0 && !GetUpdating()) {
        // Moves made in the open list were not passed on: the partners now follow the item the
        // closed box shows.
        PushToPartners();
        Click();
    }
}

void TmvCustomShellComboBox::SetRoot(const TmvRoot& Value) {
    if (fw::SameText(Value, root_)) return;
    // Kept so that CreateFolderForRoot can go back to it when the new root cannot be resolved.
    oldRoot_ = root_;
    root_ = Value;
    RootChanged();
}

void TmvCustomShellComboBox::RootChanged() {
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    ClearItems();
    CreateRoot();
    // The partners get root_ after CreateRoot, which may have put the old root back. A partner
    // that returns the same root is stopped by the comparison in SetRoot.
    if (treeView_) treeView_->SetRoot(root_);
    if (listView_) listView_->SetRoot(root_);
}

void TmvCustomShellComboBox::SetObjectTypes(TmvShellObjectTypes Value) {
    objectTypes_ = Value;
    RootChanged();
}

void TmvCustomShellComboBox::SetUseShellImages(bool Value) {
    useShellImages_ = Value;
    HIMAGELIST handle = nullptr;
    // An image list that the box was given from elsewhere wins over the system list, whatever
    // Value says.
    if (Images() && Images() != SysSmallImageList.get()) {
        handle = Images()->Handle();
    } else if (Value && SysSmallImageList) {
        handle = SysSmallImages;
        SetImages(SysSmallImageList.get());
    } else if (Images() == SysSmallImageList.get()) {
        handle = SysSmallImages;
    }
    if (HandleAllocated()) SendMessage(Handle(), CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(handle));
}

void TmvCustomShellComboBox::SetShellTreeView(TmvCustomShellTreeView* Value) {
    LinkShellView(this, treeView_, Value, &TmvCustomShellTreeView::comboBox_, root_);
}

void TmvCustomShellComboBox::SetShellListView(TmvCustomShellListView* Value) {
    LinkShellView(this, listView_, Value, &TmvCustomShellListView::comboBox_, root_);
}

void TmvCustomShellComboBox::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    TsCustomComboBoxEx::Notification(AComponent, Operation);
    if (Operation != fw::opRemove) return;
    // LinkShellView asks for this notice on each linked view, so the pointer is dropped before it
    // goes stale.
    if (AComponent == treeView_) treeView_ = nullptr;
    if (AComponent == listView_) listView_ = nullptr;
}

void TmvCustomShellComboBox::Publish(fw::TPublisher<TmvCustomShellComboBox>& p) {
    (void)p;
}

void TsShellComboBox::Publish(fw::TPublisher<TsShellComboBox>& p) {
    p.Str("Root", &TsShellComboBox::Root, &TsShellComboBox::SetRoot);
    p.Bool("UseShellImages", &TsShellComboBox::UseShellImages, &TsShellComboBox::SetUseShellImages)
        .SetDefault(1);
    p.Object<TmvCustomShellTreeView>("ShellTreeView", &TsShellComboBox::ShellTreeView,
                                     &TsShellComboBox::SetShellTreeView);
    p.Object<TmvCustomShellListView>("ShellListView", &TsShellComboBox::ShellListView,
                                     &TsShellComboBox::SetShellListView);
    p.Event<void(fw::TObject*, int, int&)>("OnGetImageIndex", &TsShellComboBox::OnGetImageIndex,
                                           &TsShellComboBox::OnGetImageIndex);
}

}  // namespace skin
