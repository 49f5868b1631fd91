/*
 * Shows the contents of one shell folder in a virtual list view: the control holds only a row
 * count, and asks for text and icons, which come from folders_ by row number. A change of folder
 * replaces rootFolder_ and ends in RootChanged, which tells the linked tree and combo box, arms
 * the disk watcher, fills folders_ and builds the columns. Populate enumerates, filters and sorts,
 * and sets the row count last. updating_ stops linked views from calling back into a change under
 * way. Items are freed by a new listing, so an ID list taken from one is copied before the folder
 * changes.
 */
#include "skin/compound/shell_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/messages.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_tree.h"
#include "skin/core/utils.h"
#include "skin/forms/sb_utils.h"

namespace skin {

using namespace win;

namespace {

// Upper case for the incremental search (code points, so non-Latin names compare too).
std::string Upper(const std::string& s) {
    return fw::AnsiUpperCase(s);
}

}  // namespace

TmvCustomShellListView::TmvCustomShellListView(fw::TComponent* AOwner) : TsCustomListView(AOwner) {
    // With owner data the control stores no rows; it asks through LVN_GETDISPINFO and
    // LVN_ODFINDITEM, both answered in NotifyMessage.
    SetOwnerData(true);
    SetHideSelection(false);
    SHFILEINFO fi;
    // With SHGFI_SYSICONINDEX the call returns the handle of the system image list, so the path
    // serves only to obtain it. The lists belong to the shell and must not be destroyed here.
    smallImages_ = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoA("C:\\", 0, &fi, sizeof fi, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    largeImages_ =
        reinterpret_cast<HIMAGELIST>(SHGetFileInfoA("C:\\", 0, &fi, sizeof fi, SHGFI_SYSICONINDEX));
}

TmvCustomShellListView::~TmvCustomShellListView() {
    // The links run both ways: a partner that outlives this view must not keep a pointer to it.
    if (treeView_) treeView_->listView_ = nullptr;
    if (comboBox_) comboBox_->listView_ = nullptr;
    notifier_.reset();  // stops watching before the items go
    // The items were built with a raw pointer to rootFolder_, so they go before it.
    ClearItems();
    rootFolder_.reset();
}

void TmvCustomShellListView::ClearItems() {
    // The count drops to zero before the folders are freed, so the control does not keep rows with
    // nothing behind them. During destruction the control is left alone.
    if (!HasState(fw::csDestroying)) Items()->SetCount(0);
    folders_.clear();
}

TmvShellFolder* TmvCustomShellListView::GetFolder(int Index) {
    // An index of -1, meaning no selection, gives null like any other index out of range. The
    // pointer returned stays owned by folders_ and is good only until the next listing.
    if (Index < 0 || Index >= static_cast<int>(folders_.size())) return nullptr;
    return folders_[static_cast<std::size_t>(Index)].get();
}

TmvShellFolder* TmvCustomShellListView::SelectedFolder() {
    return GetFolder(ItemIndex());
}

void TmvCustomShellListView::EditText() {
    const int index = ItemIndex();
    // This only opens the in-place editor; the new name arrives later as LVN_ENDLABELEDIT.
    if (index >= 0 && HandleAllocated()) SendMessage(Handle(), LVM_EDITLABEL, static_cast<WPARAM>(index), 0);
}

// ---- The folder ----

void TmvCustomShellListView::CreateRoot() {
    // Items refer to the old root folder, so they are cleared before it is replaced.
    ClearItems();
    rootFolder_.reset(CreateFolderForRoot(&rootFolder_, oldRoot_, root_));
}

void TmvCustomShellListView::SetRoot(const TmvRoot& Value) {
    // The comparison ignores case: "c:\temp" after "C:\Temp" is no change and causes no new
    // listing.
    if (fw::SameText(Value, root_)) return;
    oldRoot_ = root_;
    root_ = Value;
    CreateRoot();
    // Makes SynchPaths hand the linked views the root string instead of an ID list.
    rootChangedFlag_ = true;
    RootChanged();
}

void TmvCustomShellListView::SetPathFromID(LPCITEMIDLIST ID) {
    if (updating_ || !ID) return;
    // The folder already shown is not listed again. A caller that wants a fresh listing of it
    // resets rootFolder_ first, as Refresh and CreateWnd do.
    if (rootFolder_ && SameItemIDList(rootFolder_->AbsoluteIDList, ID)) return;
    PItemIDList copy = CopyItemIDList(ID);  // ID may belong to a folder freed here
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(copy); });
    ClearItems();
    rootFolder_.reset();
    // From here the linked views follow by ID list, since root_ no longer describes the folder
    // shown.
    rootChangedFlag_ = false;
    rootFolder_.reset(CreateRootFromPIDL(copy));
    RootChanged();
}

void TmvCustomShellListView::TreeUpdate(LPCITEMIDLIST NewPath) {
    if (updating_) return;
    if (rootFolder_ && SameItemIDList(rootFolder_->AbsoluteIDList, NewPath)) return;
    SetPathFromID(NewPath);
}

void TmvCustomShellListView::RootChanged() {
    if (updating_ || HasState(fw::csLoading)) return;
    // SynchPaths makes the linked views move too, and they may call back into this view; while the
    // flag is set, SetPathFromID, TreeUpdate and RootChanged return at once, which ends the round.
    updating_ = true;
    const auto done = fw::OnScopeExit([&] { updating_ = false; });
    SynchPaths();
    // The folder is watched before it is listed: a change made while the list is built comes as a
    // refresh afterwards instead of being lost.
    SetAutoRefresh(autoRefresh_);
    Populate();
    // Columns are built only for the style that shows them; SetViewStyle builds them when the view
    // turns to report style later.
    if (ViewStyle() == fw::vsReport) EnumColumns();
}

void TmvCustomShellListView::SynchPaths() {
    // The flag holds for one change only: left set, the next move by ID list would send the linked
    // views back to root_.
    const auto clear = fw::OnScopeExit([&] { rootChangedFlag_ = false; });
    if (rootChangedFlag_) {
        if (treeView_) treeView_->SetRoot(root_);
        if (comboBox_) comboBox_->SetRoot(root_);
    } else if (rootFolder_) {
        if (treeView_) treeView_->SetPathFromID(rootFolder_->AbsoluteIDList);
        if (comboBox_) comboBox_->TreeUpdate(rootFolder_->AbsoluteIDList);
    }
}

void TmvCustomShellListView::Back() {
    if (!rootFolder_) return;
    PItemIDList copy = CopyItemIDList(rootFolder_->AbsoluteIDList);
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(copy); });
    // Dropping the last item of an absolute list gives the parent: computer, drive, folder becomes
    // computer, drive. The copy is cut because the original belongs to rootFolder_.
    StripLastItemID(copy);
    SetPathFromID(copy);
}

void TmvCustomShellListView::OpenFolder(TmvShellFolder* Folder) {
    // Folder is usually an entry of folders_ and is freed when the new folder is listed, so a
    // caller must not use it after this call.
    PItemIDList copy = CopyItemIDList(Folder->AbsoluteIDList);
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(copy); });
    SetPathFromID(copy);
}

bool TmvCustomShellListView::PassesMask(TmvShellFolder* Folder) const {
    if (mask_.empty()) return true;
    const TSysCharSet delims = CharSet(";");
    const int words = WordCount(mask_, delims);
    // A mask made only of semicolons has no words and lets everything through. Folders pass
    // whatever the mask says, so that the user can still navigate.
    if (words == 0 || Folder->IsFolder()) return true;
    // The mask is tried on the name with its extension, whatever showExt_ displays. With
    // "*.bmp;*.png", "a.png" fails the first word and passes on the second.
    const std::string name = Folder->DisplayName(seShow);
    for (int i = 1; i <= words; ++i)
        if (G_ValidateWildText(name, ExtractWord(i, mask_, delims), '?', '*')) return true;
    return false;
}

void TmvCustomShellListView::Populate() {
    if ((HasState(fw::csLoading) && !HandleAllocated()) || CompoundState().DontFoldersGenerate) return;
    // The listing, and its callers, go on after OnAddFolder and OnCompare: a handler frees the view
    // with Free(), never a plain delete.
    const fw::TDispatchHold hold(this, true);
    TmvHourGlass wait;
    fw::TListItems* items = Items();
    items->BeginUpdate();
    const auto unlock = fw::OnScopeExit([&] { items->EndUpdate(); });
    ClearItems();
    // The old items are already cleared, so a root that cannot be enumerated shows as an empty
    // list.
    if (!rootFolder_ || !rootFolder_->ShellFolder) return;
    const IShellFolderPtr parent = rootFolder_->ShellFolder;
    std::shared_ptr<IEnumIDList> list;
    HWND owner = fw::Application ? fw::Application->Handle() : nullptr;
    // Only a screenful of rows is shown at a time: each item's details are read when its row is.
    if (FAILED(parent->EnumObjects(owner, ObjectTypesToFlags(objectTypes_) | SHCONTF_FASTITEMS, &list)) ||
        !list)
        return;
    PItemIDList id = nullptr;
    ULONG fetched = 0;
    // One item is fetched per pass, and its list is freed at the end of the pass whether or not
    // the item was accepted.
    while (list->Next(1, &id, &fetched) == S_OK) {
        const auto dispose = fw::OnScopeExit([&] { DisposePIDL(id); });
        auto folder =
            std::make_unique<TmvShellFolder>(rootFolder_.get(), id, BindShellFolder(parent, id, nullptr));
        // The mask gives only the starting value: the handler can bring back an item the mask
        // refused or drop one it passed.
        bool canAdd = PassesMask(folder.get());
        OnAddFolder(this, folder.get(), canAdd);
        if (canAdd) folders_.push_back(std::move(folder));
    }
    // The order of the two sorts matters: the program's sort is stable, so items it calls equal
    // stay in the shell's order.
    if (sorted_) SortFolders(parent);
    if (sortColumn_ >= 0 && OnCompare) SortByProgram();
    // Set last, when folders_ has its final order, so that row numbers and positions in folders_
    // agree from the first request on.
    items->SetCount(static_cast<int>(folders_.size()));
}

// Returns false when a handler deleted the view; the caller must then leave without touching a
// member.
bool TmvCustomShellListView::SortByProgram() {
    // The items the handler compares: their captions the names shown, their Data the folders. The
    // sort works on its own copies, so that a handler that deletes the view ends it untouched.
    const fw::TFreeWatch watch(this);
    std::vector<std::string> names;
    std::vector<TmvShellFolder*> folders;
    for (const auto& f : folders_) {
        names.push_back(f->DisplayName(showExt_));
        folders.push_back(f.get());
    }
    // Indices are sorted and the items moved once at the end. Names c, a, b in rows 0, 1, 2 sorted
    // upwards give the order 1, 2, 0, and the items are taken from folders_ in that order.
    std::vector<std::size_t> order(folders_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The same two items are refilled for each comparison, so a handler must not keep pointers to
    // them.
    fw::TListItem first(nullptr), second(nullptr);
    const int column = sortColumn_;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Once the view is gone each pair counts as equal, which lets the sort run to its end on
        // local data without calling the handler again.
        if (watch.Freed()) return false;
        first.SetCaption(names[a]);
        first.SetData(folders[a]);
        second.SetCaption(names[b]);
        second.SetData(folders[b]);
        int result = 0;
        OnCompare(this, &first, &second, column, result);
        return result < 0;
    });
    if (watch.Freed()) return false;
    std::vector<std::unique_ptr<TmvShellFolder>> ordered;
    ordered.reserve(order.size());
    for (std::size_t i : order) ordered.push_back(std::move(folders_[i]));
    folders_ = std::move(ordered);
    return true;
}

// A click on a column's header: with OnCompare, the program orders the items by that column (the
// comparison's Data is the column's index), and the folder chosen stays chosen; without it the list
// keeps the shell's order.
void TmvCustomShellListView::SortByColumn(int Column) {
    if (!OnCompare || Column < 0) return;
    sortColumn_ = Column;
    // The item is remembered by address, not by row: the sort moves the owning pointers, so the
    // object stays where it is while its row changes.
    const TmvShellFolder* chosen = SelectedFolder();
    if (!SortByProgram()) return;
    if (!HandleAllocated()) return;
    // The row count has not changed, so the control has no reason of its own to ask for the texts
    // again.
    InvalidateRect(Handle(), nullptr, TRUE);
    for (std::size_t i = 0; i < folders_.size(); ++i)
        if (folders_[i].get() == chosen && ItemIndex() != static_cast<int>(i)) {
            // If the chosen item went from row 4 to row 1, the selection moves to row 1. With
            // nothing chosen the pointer is null and matches no row.
            SetItemIndex(static_cast<int>(i));
            break;
        }
}

// The sort's working space, kept between listings: a large folder listed again (a refresh, the
// disk's changes) sorts in memory already in use instead of claiming fresh pages for it.
struct TmvCustomShellListView::SortScratch {
    struct Record {
        std::uint64_t head[2];  // the key's first 16 bytes, big-endian, padded with zeros
        std::uint32_t at;       // the key in `keys`
        std::uint32_t size;
        std::uint32_t index;
    };
    // All keys lie end to end here; a record finds its own by offset and size.
    std::string keys;
    std::vector<Record> records;
    // Holds the items only during the final move and is emptied afterwards; between sorts it keeps
    // memory, not items.
    std::vector<std::unique_ptr<TmvShellFolder>> sorted;
};

// Folders first, then the shell's order through the folder's sort keys: each item's key built once,
// its first 16 bytes in the record the sort moves, so that most comparisons end there without
// reaching into the keys or the items. False when an item has no key.
bool TmvCustomShellListView::SortByKeys(IShellSortKeys& keys) {
    if (!sortScratch_) sortScratch_ = std::make_unique<SortScratch>();
    SortScratch& s = *sortScratch_;
    using Record = SortScratch::Record;
    s.keys.clear();
    s.records.resize(folders_.size());
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        Record& r = s.records[i];
        // An offset, not a pointer: the string may move as later keys are appended.
        r.at = static_cast<std::uint32_t>(s.keys.size());
        // The leading byte, 0 for a folder and 1 for anything else, puts folders first without a
        // separate test in the comparison.
        s.keys.push_back(folders_[i]->IsFolder() ? '\0' : '\1');
        // Nothing in folders_ has moved yet, so after a false the caller can still sort by
        // comparing pairs.
        if (!keys.AppendSortKey(folders_[i]->RelativeIDList, s.keys)) return false;
        r.size = static_cast<std::uint32_t>(s.keys.size() - r.at);
        r.index = static_cast<std::uint32_t>(i);
    }
    for (Record& r : s.records) {
        unsigned char head[16] = {};
        std::memcpy(head, s.keys.data() + r.at, std::min<std::size_t>(r.size, sizeof head));
        for (int w = 0; w < 2; ++w) {
            std::uint64_t v = 0;
            // Packing the first byte highest makes integer order equal byte order. A folder whose
            // key bytes are 41 42 hex has 00 41 42 followed by zeros, so its first word is
            // 0x0041420000000000.
            for (int b = 0; b < 8; ++b) v = (v << 8) | head[w * 8 + b];
            r.head[w] = v;
        }
    }
    const auto tail = [&](const Record& r) {
        // For a key of 16 bytes or fewer the head holds everything, and the tail is empty.
        const std::size_t skip = std::min<std::size_t>(r.size, 16);
        return std::string_view(s.keys.data() + r.at + skip, r.size - skip);
    };
    // Ties (equal keys) keep the order of the enumeration: the index decides, as a stable sort would.
    std::sort(s.records.begin(), s.records.end(), [&](const Record& a, const Record& b) {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        if (a.size > 16 || b.size > 16) {
            // Reached only when both heads are equal. string_view compares char as unsigned bytes,
            // so the tails follow the same order as the heads.
            const int c = tail(a).compare(tail(b));
            if (c != 0) return c < 0;
        }
        // Zero padding can hide a difference: a 3-byte key and the same key with a zero byte added
        // have equal heads. The shorter one goes first.
        if (a.size != b.size) return a.size < b.size;
        return a.index < b.index;
    });
    s.sorted.clear();
    s.sorted.reserve(s.records.size());
    for (const Record& r : s.records) s.sorted.push_back(std::move(folders_[r.index]));
    // The swap gives the view the sorted items and leaves the old buffer in the scratch, so the
    // two buffers take turns from one sort to the next.
    folders_.swap(s.sorted);
    s.sorted.clear();
    return true;
}

void TmvCustomShellListView::SortFolders(const IShellFolderPtr& parent) {
    // A shell folder that offers sort keys is ordered by them; the code below runs when it offers
    // none or an item has no key.
    if (auto keys = std::dynamic_pointer_cast<IShellSortKeys>(parent); keys && SortByKeys(*keys)) return;
    // A folder without keys is asked to compare each pair. Each item's list travels with its sort
    // record when it is short (as most names are), so that a comparison reads the two records the
    // sort holds in hand; only a longer list is read from one block beside them.
    struct Key {
        std::uint32_t index;
        bool folder;
        bool listed;               // false: the item has no list (null for the shell)
        const std::uint64_t* far;  // the list in `lists`, or null: the list is in `near`
        std::uint64_t near[6];     // a list of up to 48 bytes, in place
        // The address is worked out at each call because the sort moves records: a stored pointer
        // to near would still point into the record's former place.
        LPCITEMIDLIST List() const {
            if (!listed) return nullptr;
            return reinterpret_cast<LPCITEMIDLIST>(far != nullptr ? far : near);
        }
    };
    constexpr std::size_t kNear = sizeof(Key::near);
    const auto sizeOf = [](LPCITEMIDLIST ids) {
        // A negative size counts as 0, and such an item is later passed to the shell as a null
        // list.
        return static_cast<std::size_t>(std::max(ItemIDListSize(ids), 0));
    };
    // The first pass measures the block for the long lists, so that it is allocated once and the
    // far pointers stay valid. A list of 50 bytes takes (50 + 7) / 8 = 7 words.
    std::size_t words = 0;
    for (const auto& f : folders_)
        if (const std::size_t bytes = sizeOf(f->RelativeIDList); bytes > kNear)
            words += (bytes + 7) / 8;  // whole words: each copied list stays aligned
    std::unique_ptr<std::uint64_t[]> lists(new std::uint64_t[std::max<std::size_t>(words, 1)]);
    std::vector<Key> keyed(folders_.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        Key& k = keyed[i];
        const PItemIDList rel = folders_[i]->RelativeIDList;
        const std::size_t bytes = sizeOf(rel);
        k.index = static_cast<std::uint32_t>(i);
        k.folder = folders_[i]->IsFolder();
        k.listed = bytes != 0;
        k.far = nullptr;
        if (bytes > kNear) {
            k.far = lists.get() + at;
            std::memcpy(lists.get() + at, rel, bytes);
            // Must advance by the same rounding as the measuring pass, or the copies would overrun
            // the block.
            at += (bytes + 7) / 8;
        } else if (bytes != 0) {
            std::memcpy(k.near, rel, bytes);
        }
    }
    // A stable sort keeps items the shell calls equal in the order of the enumeration.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Key& a, const Key& b) {
        if (a.folder != b.folder) return a.folder;
        // CompareIDs returns a signed order inside the code part of an HRESULT, so its raw value
        // cannot be tested for its sign; ShellCompareResult takes it out first.
        return ShellCompareResult(parent->CompareIDs(0, a.List(), b.List())) < 0;
    });
    std::vector<std::unique_ptr<TmvShellFolder>> ordered;
    ordered.reserve(keyed.size());
    for (const Key& k : keyed) ordered.push_back(std::move(folders_[k.index]));
    folders_ = std::move(ordered);
}

void TmvCustomShellListView::Refresh() {
    // Read before the selection is cleared on the next line.
    const int kept = ItemIndex();
    if (HandleAllocated()) ClearSelection();
    if (!rootFolder_) return;
    PItemIDList copy = CopyItemIDList(rootFolder_->AbsoluteIDList);
    const auto dispose = fw::OnScopeExit([&] { DisposePIDL(copy); });
    // A folder gone from the disk leaves the view at the nearest folder above it that is still there.
    bool gone = false;
    for (std::string path = rootFolder_->PathName(); GoneFromDisk(path) && ItemIDCount(copy) > 0;
         path = fw::ExtractFileDir(fw::ExcludeTrailingPathDelimiter(path))) {
        // The ID list and the path are shortened together, one level per pass. If B and A are both
        // gone from C:\A\B, two passes leave the list of the drive.
        StripLastItemID(copy);
        gone = true;
    }
    ClearItems();
    // Without this SetPathFromID would find the same folder already shown and return, leaving the
    // list empty.
    rootFolder_.reset();
    SetPathFromID(copy);
    // The selection returns by row number, not by item: after a deletion the item that moved up
    // into the row is selected. In a parent folder the old number would mean nothing, so it is not
    // used.
    if (!gone && kept >= 0 && kept < static_cast<int>(folders_.size())) SetItemIndex(kept);
}

void TmvCustomShellListView::MakeNewFolder() {
    if (!rootFolder_) return;
    const bool keep = autoRefresh_;
    // The watcher is stopped so that creating the folder does not cause a refresh of its own,
    // which could end the name editing started below.
    SetAutoRefresh(false);
    const auto restore = fw::OnScopeExit([&] { SetAutoRefresh(keep); });
    if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, FALSE, 0);
    const auto redraw = fw::OnScopeExit([&] {
        if (HandleAllocated()) {
            SendMessage(Handle(), WM_SETREDRAW, TRUE, 0);
            InvalidateRect(Handle(), nullptr, TRUE);
        }
    });
    const std::string base = WithSlash(rootFolder_->PathName());
    std::string name = "New Folder";
    // With "New Folder" and "New Folder(2)" present the loop stops at "New Folder(3)". Only
    // directories are tested: a file with the chosen name makes CreateDir fail and leads to the
    // message below.
    for (int n = 2; fw::DirectoryExists(base + name); ++n) name = "New Folder(" + std::to_string(n) + ")";
    // A failed creation still counts as success if the directory is there by now, for example made
    // by another program.
    if (!fw::CreateDir(base + name) && !fw::DirectoryExists(base + name)) {
        // Said plainly; and no other row's name is put into editing in its place.
        ShowError("Directory " + base + name + " can`t be created!");
        return;
    }
    Refresh();
    if (CanFocus()) SetFocus();
    // Refresh has rebuilt folders_ and sorting decides the row, so the new folder is looked up by
    // name.
    int made = -1;
    for (int i = 0; i < static_cast<int>(folders_.size()) && made < 0; ++i)
        if (folders_[static_cast<std::size_t>(i)]->DisplayName(seShow) == name) made = i;
    // The folder can be missing from the list although it exists, for instance when OnAddFolder
    // refused it.
    if (made < 0) return;
    SetItemIndex(made);
    if (!ReadOnly()) EditText();
}

int TmvCustomShellListView::FindCaption(const std::string& Text, int Start, bool Wrap) {
    const int count = static_cast<int>(folders_.size());
    if (count == 0) return -1;
    const std::string wanted = Upper(Text);
    // A Start outside the list is moved to the nearest row. With 5 rows, Start 3 and Wrap, the
    // rows tried are 3, 4, 0, 1, 2; without Wrap the search ends after row 4.
    int i = std::clamp(Start, 0, count - 1);
    const int first = i;
    for (;;) {
        // rfind from position 0 can only match at the start, so this is a prefix test; an empty
        // Text matches the first row tried.
        if (Upper(folders_[static_cast<std::size_t>(i)]->DisplayName(showExt_)).rfind(wanted, 0) == 0)
            return i;
        ++i;
        if (i >= count) {
            if (!Wrap) return -1;
            i = 0;
        }
        if (i == first) return -1;
    }
}

// ---- Columns and rows ----

void TmvCustomShellListView::EnumColumns() {
    if (!rootFolder_ || !rootFolder_->ShellFolder) return;
    fw::TListColumns* columns = Columns();
    columns->BeginUpdate();
    if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, FALSE, 0);
    const auto unlock = fw::OnScopeExit([&] {
        columns->EndUpdate();
        if (HandleAllocated()) {
            SendMessage(Handle(), WM_SETREDRAW, TRUE, 0);
            InvalidateRect(Handle(), nullptr, TRUE);
        }
    });
    columns->Clear();
    rootFolder_->ViewHandle = HandleAllocated() ? Handle() : nullptr;
    // Stands in for a character's width while there is no window or canvas to measure with.
    int xWidth = 8;
    if (HandleAllocated() && Canvas()) {
        Canvas()->Font()->Assign(Font());
        xWidth = std::max(1, Canvas()->TextWidth("X"));
    }
    auto add = [&](const std::string& caption, fw::TAlignment alignment, int chars) {
        fw::TListColumn* c = columns->Add();
        c->SetCaption(caption);
        c->SetAlignment(alignment);
        // Widths are given in characters: 25 characters at 7 pixels make 175 pixels.
        c->SetWidth(chars * xWidth);
    };
    // A shell answer: true when the enumeration goes on.
    auto addAnswer = [&](SHELLDETAILS& sd) {
        const std::string caption = StrRetToText(sd.str, nullptr);
        // A column without a caption is skipped, but the enumeration goes on.
        if (caption.empty()) return true;
        for (int i = 0; i < columns->Count(); ++i)
            if (fw::AnsiSameText(columns->Items(i)->Caption(), caption)) return false;
        static const fw::TAlignment aligns[] = {fw::taLeftJustify, fw::taRightJustify, fw::taCenter};
        // The formats 0, 1 and 2 are left, right and centre, in the order of the array; any other
        // value falls back to left.
        add(caption, aligns[sd.fmt >= 0 && sd.fmt <= 2 ? sd.fmt : 0], sd.cxChar);
        return true;
    };
    if (auto folder2 = rootFolder_->GeTmvShellFolder2()) {
        // The columns wanted are taken as one run: the loop stops at the first column that is off
        // by default after one that was on. States on, on, off, on give two columns.
        bool seenOn = false;
        for (UINT c = 0;; ++c) {
            SHELLDETAILS sd;
            if (folder2->GetDetailsOf(nullptr, c, &sd) != S_OK) break;
            DWORD state = 0;
            folder2->GetDefaultColumnState(c, &state);
            if (state & SHCOLSTATE_ONBYDEFAULT)
                seenOn = true;
            else if (seenOn)
                break;
            addAnswer(sd);
        }
    } else if (auto details = rootFolder_->GetShellDetails()) {
        for (UINT c = 0;; ++c) {
            SHELLDETAILS sd;
            // A caption that repeats also ends this loop, so a folder that answers each index with
            // the same column cannot keep it running.
            if (details->GetDetailsOf(nullptr, c, &sd) != S_OK || !addAnswer(sd)) break;
        }
    } else if (rootFolder_->Properties() & (1u << fpFileSystem)) {
        // A file-system folder that describes no columns itself gets the four usual ones.
        add("Name", fw::taLeftJustify, 25);
        add("Size", fw::taRightJustify, 10);
        add("Type", fw::taLeftJustify, 10);
        add("Modified", fw::taLeftJustify, 14);
    } else {
        add("Name", fw::taLeftJustify, 25);
    }
    // New columns change the scroll range: the skinned bars follow.
    if (SkinData()->Skinned() && ScrollHandler()) UpdateScrolls(ScrollHandler(), true);
}

void TmvCustomShellListView::SetViewStyle(fw::TViewStyle Value) {
    if (Value == ViewStyle()) return;
    TsCustomListView::SetViewStyle(Value);
    // RootChanged builds no columns in the other styles, so they are made on entering report
    // style.
    if (Value == fw::vsReport && !HasState(fw::csLoading)) EnumColumns();
}

void TmvCustomShellListView::FetchRow(NMLVDISPINFO* Info) {
    TmvShellFolder* folder = GetFolder(Info->item.iItem);
    // The control may still ask for a row that folders_ no longer has; the request is then left as
    // it came.
    if (!folder) return;
    const int sub = Info->item.iSubItem;
    if (Info->item.mask & LVIF_TEXT) {
        if (sub == 0) {
            dispText_ = folder->DisplayName(showExt_);
        } else if (ViewStyle() == fw::vsReport) {
            // The details are loaded here, when a row is first needed, rather than for each item
            // while listing.
            folder->LoadColumnDetails(rootFolder_.get(), HandleAllocated() ? Handle() : nullptr,
                                      Columns()->Count());
            dispText_ = sub < Columns()->Count() ? folder->GetDetails(sub) : std::string();
        } else {
            dispText_.clear();
        }
        if (Info->item.pszText && Info->item.cchTextMax > 0) {
            // One place is kept for the terminator: a buffer of 260 takes at most 259 characters,
            // and a longer text is cut.
            const std::size_t n =
                std::min(dispText_.size(), static_cast<std::size_t>(Info->item.cchTextMax - 1));
            std::memcpy(Info->item.pszText, dispText_.data(), n);
            Info->item.pszText[n] = 0;
        }
    }
    // Only the first column has an icon; the index is asked for the large or the small list
    // according to the style.
    if ((Info->item.mask & LVIF_IMAGE) && sub == 0)
        Info->item.iImage = folder->ImageIndex(ViewStyle() == fw::vsIcon);
}

void TmvCustomShellListView::Edit(int Index, const std::string& Text) {
    TmvShellFolder* folder = GetFolder(Index);
    if (!folder || Text.empty()) return;
    folder->Rename(Text);
    // First and last row are the same, so one row is redrawn; its text is read again from the
    // folder, not taken from Text.
    if (HandleAllocated()) SendMessage(Handle(), LVM_REDRAWITEMS, static_cast<WPARAM>(Index), Index);
}

// Returns true when the notification has been dealt with; Dispatch then does not pass it on.
bool TmvCustomShellListView::NotifyMessage(fw::TMessage& Message) {
    auto* hdr = reinterpret_cast<NMHDR*>(Message.LParam);
    switch (hdr->code) {
        case LVN_GETDISPINFO:
            FetchRow(reinterpret_cast<NMLVDISPINFO*>(Message.LParam));
            Message.Result = 0;
            return true;
        // The control has no texts to search in owner-data mode, so typing to find an item arrives
        // here. A result of -1 means no match.
        case LVN_ODFINDITEM: {
            auto* find = reinterpret_cast<NMLVFINDITEM*>(Message.LParam);
            Message.Result = -1;
            if ((find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) && find->lvfi.psz)
                Message.Result =
                    FindCaption(find->lvfi.psz, find->iStart, (find->lvfi.flags & LVFI_WRAP) != 0);
            return true;
        }
        case LVN_COLUMNCLICK: {
            // Read before the handler runs, while the notification's data is certain to be valid.
            const int column = reinterpret_cast<NMLISTVIEW*>(Message.LParam)->iSubItem;
            const fw::TFreeWatch watch(this);
            TsCustomListView::Dispatch(Message);  // OnColumnClick
            if (!watch.Freed()) SortByColumn(column);
            return true;
        }
        case LVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(Message.LParam);
            // FALSE keeps the control from taking the typed text itself. A null pszText means that
            // the editing was cancelled, and nothing is renamed.
            Message.Result = FALSE;
            if (di->item.pszText) {
                std::string text = di->item.pszText;
                // A handler that deleted the view leaves the name as it was.
                if (fw::Survives(this, [&] { OnEdited(this, nullptr, text); })) Edit(di->item.iItem, text);
            }
            return true;
        }
        default:
            return false;
    }
}

void TmvCustomShellListView::Dispatch(fw::TMessage& Message) {
    if (Message.Msg == fw::CN_NOTIFY && Message.LParam && !HasState(fw::csDestroying) &&
        NotifyMessage(Message))
        return;
    TsCustomListView::Dispatch(Message);
}

void TmvCustomShellListView::WndProc(fw::TMessage& Message) {
    switch (Message.Msg) {
        case WM_INITMENUPOPUP:
        case WM_DRAWITEM:
        case WM_MENUCHAR:
        case WM_MEASUREITEM:
            // Shell submenus such as Send To are filled and drawn by their context menu object,
            // which needs these messages from the window that owns the menu.
            HandToContextMenu(Message);
            if (Message.Msg == WM_DRAWITEM && updating_) return;
            break;
        default:
            break;
    }
    TsCustomListView::WndProc(Message);
    if (Message.Msg == WM_STYLECHANGED && ViewStyle() == fw::vsReport && !HasState(fw::csLoading) &&
        !HasState(fw::csReading))
        EnumColumns();
}

// ---- Input ----

void TmvCustomShellListView::DblClick() {
    if (autoNavigate_) {
        if (TmvShellFolder* f = SelectedFolder()) {
            if (f->IsFolder()) {
                OpenFolder(f);
            } else {
                // Path and directory are copied into strings, so the pointers given to
                // ShellExecuteA do not depend on the item.
                const std::string path = f->PathName();
                const std::string dir = fw::ExtractFilePath(path);
                ShellExecuteA(HandleAllocated() ? Handle() : nullptr, nullptr, path.c_str(), nullptr,
                              dir.c_str(), SW_SHOW);
            }
        }
    }
    // Runs after the navigation, so a handler called from here finds the new folder already
    // listed.
    TsCustomListView::DblClick();
}

void TsDlgShellListView::DblClick() {
    // Replaces the inherited behaviour: no folder is opened and no file started here; the handler
    // decides what a double click means.
    OnDblClick(this);
}

void TmvCustomShellListView::KeyDown(WORD& Key, fw::TShiftState Shift) {
    if (autoNavigate_) {
        switch (Key) {
            case VK_BACK:
                // While a label is being edited, Backspace has to erase a character and not leave
                // the folder.
                if (!IsEditing()) Back();
                break;
            case VK_RETURN:
                if (TmvShellFolder* f = SelectedFolder()) {
                    if (Shift & fw::ssAlt) {
                        InvokeVerb(f, "properties");
                        // Zero marks the key as used, so the call at the end does not treat
                        // Alt+Enter as Enter.
                        Key = 0;
                    } else if (f->IsFolder()) {
                        OpenFolder(f);
                    } else {
                        f->ExecuteDefault();
                    }
                }
                break;
            case VK_F5:
                Refresh();
                break;
            default:
                break;
        }
    }
    TsCustomListView::KeyDown(Key, Shift);
}

void TmvCustomShellListView::DoContextPopup(POINT MousePos, bool& Handled) {
    TmvShellFolder* f = SelectedFolder();
    // With no item selected, the request goes to the inherited handling.
    if (autoContextMenus_ && f) {
        InvokeContextMenu(this, f, MousePos.x, MousePos.y);
        Handled = true;
        return;
    }
    TsCustomListView::DoContextPopup(MousePos, Handled);
}

void TmvCustomShellListView::ExecuteCommand(const std::string& Verb, bool& Handled) {
    if (fw::SameText(Verb, "rename")) {
        // Renaming uses the list's own editor, and Handled reports that the verb has been carried
        // out here.
        EditText();
        Handled = true;
    } else if (fw::SameText(Verb, "open")) {
        if (TmvShellFolder* f = SelectedFolder()) {
            // The item is opened with its own folder as the current directory; CommandCompleted
            // puts the saved one back after a successful open. Handled is left unchanged, so the
            // verb itself is still to be run.
            savedDirectory_ = fw::GetCurrentDir();
            fw::SetCurrentDir(fw::ExtractFilePath(f->PathName()));
        }
    }
}

void TmvCustomShellListView::CommandCompleted(const std::string& Verb, bool Succeeded) {
    if (!Succeeded) return;
    // These verbs change what the folder holds, so the list is read again.
    if (fw::SameText(Verb, "delete") || fw::SameText(Verb, "paste"))
        Refresh();
    else if (fw::SameText(Verb, "open") && !savedDirectory_.empty())
        fw::SetCurrentDir(savedDirectory_);
}

// ---- Settings ----

void TmvCustomShellListView::SetAutoRefresh(bool Value) {
    // The value is stored even when nothing can be watched yet; Loaded and RootChanged call again
    // with it.
    autoRefresh_ = Value;
    if (HasState(fw::csLoading) || HasState(fw::csDesigning) || !rootFolder_) return;
    // A watcher of the same folder goes on watching: a new one would miss what changes before it
    // is armed.
    if (Value && notifier_ && notifier_->Root() == rootFolder_->PathName()) return;
    notifier_.reset();
    if (!Value) return;
    notifier_ = std::make_unique<TmvShellChangeNotifier>(nullptr);
    // The view shows only the folder's direct contents, so changes deeper down do not matter.
    notifier_->SetWatchSubTree(false);
    notifier_->SetRoot(rootFolder_->PathName());
    // A change runs Refresh, which comes back to this method through RootChanged. While the path
    // is the same, the early return keeps the notifier from being replaced inside its own event.
    notifier_->SetOnChange(TmvChangeEvent(this, &TmvCustomShellListView::Refresh));
}

void TmvCustomShellListView::SetObjectTypes(TmvShellObjectTypes Value) {
    objectTypes_ = Value;
    // Goes through RootChanged, so the linked views are brought into step and the columns rebuilt
    // along with the new listing.
    if (!HasState(fw::csLoading)) RootChanged();
}

void TmvCustomShellListView::SetSorted(bool Value) {
    if (sorted_ == Value) return;
    sorted_ = Value;
    Populate();
}

void TmvCustomShellListView::SetMask(const std::string& Value) {
    if (mask_ == Value) return;
    mask_ = Value;
    // The folder stays the same, so listing it again is enough: the watcher, columns and linked
    // views are not touched.
    if (!HasState(fw::csLoading)) Populate();
}

void TmvCustomShellListView::SetShellTreeView(TmvCustomShellTreeView* Value) {
    // The partner's listView_ member goes along because the link has two ends; the destructor
    // clears that same pointer.
    LinkShellView(this, treeView_, Value, &TmvCustomShellTreeView::listView_, root_);
}

void TmvCustomShellListView::SetShellComboBox(TmvCustomShellComboBox* Value) {
    LinkShellView(this, comboBox_, Value, &TmvCustomShellComboBox::listView_, root_);
}

void TmvCustomShellListView::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    TsCustomListView::Notification(AComponent, Operation);
    if (Operation != fw::opRemove) return;
    // A partner being destroyed is forgotten here; otherwise the next SynchPaths would call into a
    // freed view.
    if (AComponent == treeView_) treeView_ = nullptr;
    if (AComponent == comboBox_) comboBox_ = nullptr;
}

// ---- Life ----

void TmvCustomShellListView::Loaded() {
    TsCustomListView::Loaded();
    // The setter only stored the value while loading. If there is no folder yet, RootChanged arms
    // the watcher later.
    SetAutoRefresh(autoRefresh_);
}

void TmvCustomShellListView::CreateWnd() {
    TsCustomListView::CreateWnd();
    // The image lists are attached to a window, so each new window has to be given them again.
    if (smallImages_)
        SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_));
    if (largeImages_)
        SendMessage(Handle(), LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages_));
    // A new window for the same view (a changed style) keeps the folder it shows.
    if (!rootFolder_) {
        // First window: the folder comes from root_.
        CreateRoot();
        RootChanged();
    } else {
        PItemIDList copy = CopyItemIDList(rootFolder_->AbsoluteIDList);
        const auto dispose = fw::OnScopeExit([&] { DisposePIDL(copy); });
        ClearItems();
        // Reset so that SetPathFromID does not take the folder for one already shown and skip the
        // listing.
        rootFolder_.reset();
        SetPathFromID(copy);
    }
}

void TmvCustomShellListView::DestroyWnd() {
    // The rows are cleared while the window still exists. rootFolder_ stays, and CreateWnd lists
    // it again in the next window.
    ClearItems();
    TsCustomListView::DestroyWnd();
}

void TmvCustomShellListView::Publish(fw::TPublisher<TmvCustomShellListView>& p) {
    (void)p;
}

void TsShellListView::Publish(fw::TPublisher<TsShellListView>& p) {
    p.Str("Root", &TsShellListView::Root, &TsShellListView::SetRoot);
    // The default 3 sets the first two bits, otFolders and otNonFolders (1 + 2), so hidden items
    // are left out.
    p.Set("ObjectTypes", {"otFolders", "otNonFolders", "otHidden"}, &TsShellListView::ObjectTypes,
          &TsShellListView::SetObjectTypes)
        .SetDefault(3);
    p.Str("Mask", &TsShellListView::Mask, &TsShellListView::SetMask);
    p.Bool("Sorted", &TsShellListView::Sorted, &TsShellListView::SetSorted).SetDefault(1);
    p.Enum("ShowExt", {"seSystem", "seShow", "seHide"}, &TsShellListView::ShowExt,
           &TsShellListView::SetShowExt)
        .SetDefault(seSystem);
    p.Bool("AutoContextMenus", &TsShellListView::AutoContextMenus, &TsShellListView::SetAutoContextMenus)
        .SetDefault(1);
    p.Bool("AutoNavigate", &TsShellListView::AutoNavigate, &TsShellListView::SetAutoNavigate).SetDefault(1);
    p.Bool("AutoRefresh", &TsShellListView::AutoRefresh, &TsShellListView::SetAutoRefresh).SetDefault(0);
    p.Object<TmvCustomShellTreeView>("ShellTreeView", &TsShellListView::ShellTreeView,
                                     &TsShellListView::SetShellTreeView);
    p.Object<TmvCustomShellComboBox>("ShellComboBox", &TsShellListView::ShellComboBox,
                                     &TsShellListView::SetShellComboBox);
    p.Event<void(fw::TObject*, TmvShellFolder*, bool&)>("OnAddFolder", &TsShellListView::OnAddFolder,
                                                        &TsShellListView::OnAddFolder);
}

}  // namespace skin
