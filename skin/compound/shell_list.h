// TmvCustomShellListView / TsShellListView: a skinned owner-data list view of one shell folder.
// It lists the folder's items filtered by object types and file masks, folders first, with shell
// icons and, in the report view, the folder's detail columns (Name, Size, Type, Modified for file
// folders). It navigates on double click and keys, renames in place, shows the shell's context
// menu, makes new folders and, with AutoRefresh, reloads when the folder changes on disk. Linked to
// a shell tree view and a shell combo box, the three follow each other. TsDlgShellListView does
// not navigate on double click (for dialogs).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "skin/compound/shell_change.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_folder.h"

#include "skin/compound/list_view.h"

namespace skin {

class TmvCustomShellTreeView;

/// A skinned list of one folder of the file system: its items filtered by ObjectTypes and Mask, folders
/// first, with the system's icons and, in the report view, columns for name, size, type and date. It
/// opens folders on a double click or Enter, goes up on Backspace, renames in place, shows the shell's
/// context menu and, with AutoRefresh, follows changes on disk. Linked to a shell tree and a shell
/// combo box, the three follow each other. TsShellListView publishes it.
class TmvCustomShellListView : public TsCustomListView, public ImvShellCommandVerb {
    FW_CLASS(TmvCustomShellListView, TsCustomListView)
public:
    /// Makes the list, owned by `AOwner`, showing the desktop.
    explicit TmvCustomShellListView(fw::TComponent* AOwner);
    /// Lets go of its linked views, stops watching the disk and frees its folders.
    ~TmvCustomShellListView() override;

    /// The folder the list starts in (a path or a special folder's name); setting it lists that folder.
    ///@{
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value);
    ///@}
    /// Which kinds of items the list shows (folders, files, hidden ones); setting it lists again.
    ///@{
    TmvShellObjectTypes ObjectTypes() const { return objectTypes_; }
    void SetObjectTypes(TmvShellObjectTypes Value);
    ///@}
    /// The file masks files must match ("*.txt;*.log"; empty: all); setting it lists again.
    ///@{
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& Value);
    ///@}
    /// Whether the items are sorted by name, folders first; setting it lists again.
    ///@{
    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    ///@}
    /// Whether file names show their extensions.
    ///@{
    TmvShowExtension ShowExt() const { return showExt_; }
    void SetShowExt(TmvShowExtension Value) { showExt_ = Value; }
    ///@}
    /// Whether a right click shows the shell's context menu of the item.
    ///@{
    bool AutoContextMenus() const { return autoContextMenus_; }
    void SetAutoContextMenus(bool Value) { autoContextMenus_ = Value; }
    ///@}
    /// Whether a double click or Enter opens a folder (or a file with its program) and Backspace goes up.
    ///@{
    bool AutoNavigate() const { return autoNavigate_; }
    void SetAutoNavigate(bool Value) { autoNavigate_ = Value; }
    ///@}
    /// Whether the list watches its folder on disk and lists it again when it changes.
    ///@{
    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool Value);
    ///@}
    /// The shell tree that follows this list and that it follows (null: none).
    ///@{
    TmvCustomShellTreeView* ShellTreeView() const { return treeView_; }
    void SetShellTreeView(TmvCustomShellTreeView* Value);
    ///@}
    /// The shell combo box that follows this list and that it follows (null: none).
    ///@{
    TmvCustomShellComboBox* ShellComboBox() const { return comboBox_; }
    void SetShellComboBox(TmvCustomShellComboBox* Value);
    ///@}
    /// Switching to the report view builds the detail columns.
    void SetViewStyle(fw::TViewStyle Value);

    /// Lists the folder that an absolute item id list names.
    void SetPathFromID(win::LPCITEMIDLIST ID);
    /// Follows a partner that moved to the folder `NewPath`.
    void TreeUpdate(win::LPCITEMIDLIST NewPath);
    /// Goes to the parent folder.
    void Back();
    /// Reloads the folder, keeping the selected row.
    void Refresh();
    /// Reads the folder's items from the disk into the list.
    virtual void Populate();
    /// Makes "New Folder" (or "New Folder(n)") in the folder and starts editing its name.
    void MakeNewFolder();
    /// The folder object of the selected item, or null.
    TmvShellFolder* SelectedFolder();
    /// The folder object of item `Index`, or null.
    TmvShellFolder* GetFolder(int Index);
    /// How many items the list holds.
    int FolderCount() const { return static_cast<int>(folders_.size()); }
    /// Starts renaming the selected item in place.
    void EditText();
    /// True while the list is filled or follows a partner.
    bool GetUpdating() const { return updating_; }
    /// The folder object of the folder listed.
    TmvShellFolder* RootFolder() const { return rootFolder_.get(); }
    /// The watcher of the disk while AutoRefresh is on, else null.
    TmvShellChangeNotifier* Notifier() const { return notifier_.get(); }
    /// The index an incremental search for Text finds from Start (-1 when none).
    int FindCaption(const std::string& Text, int Start, bool Wrap);

    /// The base list's custom-draw handlers work on item objects, which an owner-data list has not.
    void InitControl(bool AHandleEvents) override {}
    /// Takes part in a context-menu command: "rename" edits the item in place (Handled); before "open"
    /// the program's folder moves to the item's folder, and CommandCompleted moves it back.
    void ExecuteCommand(const std::string& Verb, bool& Handled) override;
    /// Follows a shell command that has run: a delete or paste lists the folder again, an open gives the
    /// program its folder back.
    void CommandCompleted(const std::string& Verb, bool Succeeded) override;

    /// Asked before each item is added; may leave it out.
    TmvAddFolderEvent OnAddFolder;

    /// Called after a form description set the properties: lists the folder and starts watching the disk.
    void Loaded() override;
    /// The list's message path, with the context menu's messages handed to the shell's menu.
    void WndProc(fw::TMessage& Message) override;
    /// The list's notification handling: the owner-data items, renaming and selection through the shell.
    void Dispatch(fw::TMessage& Message) override;
    /// Forgets a linked view when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// Opens the selected folder, or the selected file with its program (with AutoNavigate).
    void DblClick() override;
    /// Enter opens the selected item and Backspace goes up (with AutoNavigate).
    void KeyDown(win::WORD& Key, fw::TShiftState Shift) override;
    static void Publish(fw::TPublisher<TmvCustomShellListView>& p);

protected:
    friend class TmvCustomShellComboBox;
    friend class TmvCustomShellTreeView;

    void CreateRoot();
    void RootChanged();
    void SynchPaths();
    void EnumColumns();
    void ClearItems();
    void CreateWnd() override;
    void DestroyWnd() override;
    void DoContextPopup(win::POINT MousePos, bool& Handled) override;
    void OpenFolder(TmvShellFolder* Folder);
    void Edit(int Index, const std::string& Text);

private:
    bool NotifyMessage(fw::TMessage& Message);
    void FetchRow(win::NMLVDISPINFO* Info);
    bool PassesMask(TmvShellFolder* Folder) const;
    void SortFolders(const win::IShellFolderPtr& parent);
    bool SortByKeys(win::IShellSortKeys& keys);
    // The program's order (OnCompare) by column sortColumn_; false when a handler deleted the view.
    bool SortByProgram();
    void SortByColumn(int Column);

    TmvRoot root_ = "rfDesktop";
    TmvRoot oldRoot_;
    std::unique_ptr<TmvShellFolder> rootFolder_;
    std::vector<std::unique_ptr<TmvShellFolder>> folders_;  // in display order
    struct SortScratch;
    std::unique_ptr<SortScratch> sortScratch_;  // the sort's working space, kept between listings
    TmvShellObjectTypes objectTypes_ = (1u << otFolders) | (1u << otNonFolders);
    std::string mask_;
    bool sorted_ = true;
    int sortColumn_ = -1;  // the column whose header was clicked last (OnCompare orders by it), or -1
    TmvShowExtension showExt_ = seSystem;
    bool autoContextMenus_ = true;
    bool autoNavigate_ = true;
    bool autoRefresh_ = false;
    bool updating_ = false;
    bool rootChangedFlag_ = false;
    std::unique_ptr<TmvShellChangeNotifier> notifier_;  // the watcher of the shown folder, if any
    std::string savedDirectory_;
    std::string dispText_;
    win::HIMAGELIST smallImages_ = nullptr;
    win::HIMAGELIST largeImages_ = nullptr;
    TmvCustomShellTreeView* treeView_ = nullptr;
    TmvCustomShellComboBox* comboBox_ = nullptr;
};

/// The skinned shell list view: TmvCustomShellListView with its properties published for form
/// descriptions.
class TsShellListView : public TmvCustomShellListView {
    FW_CLASS(TsShellListView, TmvCustomShellListView)
public:
    using TmvCustomShellListView::TmvCustomShellListView;
    static void Publish(fw::TPublisher<TsShellListView>& p);
};

/// The shell list view of the library's dialogs: a double click does not navigate.
class TsDlgShellListView : public TsShellListView {
    FW_CLASS(TsDlgShellListView, TsShellListView)
public:
    using TsShellListView::TsShellListView;
    /// Runs OnDblClick only: a dialog decides itself what a double click means.
    void DblClick() override;
};

}  // namespace skin
