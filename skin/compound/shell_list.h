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

class TmvCustomShellListView : public TsCustomListView, public ImvShellCommandVerb {
    FW_CLASS(TmvCustomShellListView, TsCustomListView)
public:
    explicit TmvCustomShellListView(fw::TComponent* AOwner);
    ~TmvCustomShellListView() override;

    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value);
    TmvShellObjectTypes ObjectTypes() const { return objectTypes_; }
    void SetObjectTypes(TmvShellObjectTypes Value);
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& Value);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    TmvShowExtension ShowExt() const { return showExt_; }
    void SetShowExt(TmvShowExtension Value) { showExt_ = Value; }
    bool AutoContextMenus() const { return autoContextMenus_; }
    void SetAutoContextMenus(bool Value) { autoContextMenus_ = Value; }
    bool AutoNavigate() const { return autoNavigate_; }
    void SetAutoNavigate(bool Value) { autoNavigate_ = Value; }
    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool Value);
    TmvCustomShellTreeView* ShellTreeView() const { return treeView_; }
    void SetShellTreeView(TmvCustomShellTreeView* Value);
    TmvCustomShellComboBox* ShellComboBox() const { return comboBox_; }
    void SetShellComboBox(TmvCustomShellComboBox* Value);
    // Switching to the report view builds the detail columns.
    void SetViewStyle(fw::TViewStyle Value);

    void SetPathFromID(win::LPCITEMIDLIST ID);
    void TreeUpdate(win::LPCITEMIDLIST NewPath);
    // Goes to the parent folder.
    void Back();
    // Reloads the folder, keeping the selected row.
    void Refresh();
    virtual void Populate();
    // Makes "New Folder" (or "New Folder(n)") in the folder and starts editing its name.
    void MakeNewFolder();
    TmvShellFolder* SelectedFolder();
    TmvShellFolder* GetFolder(int Index);
    int FolderCount() const { return static_cast<int>(folders_.size()); }
    void EditText();
    bool GetUpdating() const { return updating_; }
    TmvShellFolder* RootFolder() const { return rootFolder_.get(); }
    TmvShellChangeNotifier* Notifier() const { return notifier_.get(); }
    // The index an incremental search for Text finds from Start (-1 when none).
    int FindCaption(const std::string& Text, int Start, bool Wrap);

    // The base list's custom-draw handlers work on item objects, which an owner-data list has not.
    void InitControl(bool AHandleEvents) override {}
    void ExecuteCommand(const std::string& Verb, bool& Handled) override;
    void CommandCompleted(const std::string& Verb, bool Succeeded) override;

    TmvAddFolderEvent OnAddFolder;

    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;
    void Dispatch(fw::TMessage& Message) override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    void DblClick() override;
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

    TmvRoot root_ = "rfDesktop";
    TmvRoot oldRoot_;
    std::unique_ptr<TmvShellFolder> rootFolder_;
    std::vector<std::unique_ptr<TmvShellFolder>> folders_;  // in display order
    TmvShellObjectTypes objectTypes_ = (1u << otFolders) | (1u << otNonFolders);
    std::string mask_;
    bool sorted_ = true;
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

class TsShellListView : public TmvCustomShellListView {
    FW_CLASS(TsShellListView, TmvCustomShellListView)
public:
    using TmvCustomShellListView::TmvCustomShellListView;
    static void Publish(fw::TPublisher<TsShellListView>& p);
};

class TsDlgShellListView : public TsShellListView {
    FW_CLASS(TsDlgShellListView, TsShellListView)
public:
    using TsShellListView::TsShellListView;
    // Runs OnDblClick only: a dialog decides itself what a double click means.
    void DblClick() override;
};

}  // namespace skin
