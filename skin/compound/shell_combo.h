// TmvCustomShellComboBox / TsShellComboBox: an extended combo box whose list shows the way to the
// current shell folder as an address box does: the root, the root's children (below the desktop
// also the drives of the computer) and the chain of folders down to the current one, each indented
// by its depth with its shell icon. Choosing an item moves the linked shell tree and list views;
// they move the box in turn. Item data are TmvShellFolder objects owned by the box.
#pragma once

#include <memory>
#include <string>

#include "skin/compound/shell_folder.h"
#include "skin/controls/skinned_combo_ex.h"

namespace skin {

class TmvCustomShellTreeView;
class TmvCustomShellListView;

/// Asked for the image an item shows; may replace ImageIndex.
using TmvGetImageIndexEvent = fw::TMethod<void(fw::TObject* Sender, int Index, int& ImageIndex)>;
/// Asked before a folder is added to a shell view; set CanAdd false to leave it out.
using TmvAddFolderEvent = fw::TMethod<void(fw::TObject* Sender, TmvShellFolder* AFolder, bool& CanAdd)>;

/// A skinned combo box that shows the way to the current folder of the file system as an address box
/// does: the root, its children and the folders down to the current one, each indented with its icon.
/// Linked to a shell tree and a shell list view (ShellTreeView, ShellListView), the three follow each
/// other. TsShellComboBox publishes it.
class TmvCustomShellComboBox : public TsCustomComboBoxEx {
    FW_CLASS(TmvCustomShellComboBox, TsCustomComboBoxEx)
public:
    /// Makes the box, owned by `AOwner`, rooted at the desktop ("rfDesktop"), as a drop-down list.
    explicit TmvCustomShellComboBox(fw::TComponent* AOwner);
    /// Lets go of its linked views and frees its folders.
    ~TmvCustomShellComboBox() override;

    /// The top folder the box shows (a path or a special folder's name); setting it fills the list again.
    ///@{
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value);
    ///@}
    /// Which kinds of items the box lists (folders, files, hidden ones); setting it fills the list again.
    ///@{
    TmvShellObjectTypes ObjectTypes() const { return objectTypes_; }
    virtual void SetObjectTypes(TmvShellObjectTypes Value);
    ///@}
    /// Whether the items show the system's icons.
    ///@{
    bool UseShellImages() const { return useShellImages_; }
    void SetUseShellImages(bool Value);
    ///@}
    /// The shell tree that follows this box and that it follows (null: none).
    ///@{
    TmvCustomShellTreeView* ShellTreeView() const { return treeView_; }
    void SetShellTreeView(TmvCustomShellTreeView* Value);
    ///@}
    /// The shell list view that follows this box and that it follows (null: none).
    ///@{
    TmvCustomShellListView* ShellListView() const { return listView_; }
    void SetShellListView(TmvCustomShellListView* Value);
    ///@}

    /// The selected folder's path with a trailing "/"; empty without a selection.
    std::string Path();
    /// "." is the program's folder; EOleError "Error setting path: "%s"" when the shell cannot parse it.
    void SetPath(const std::string& Value);
    /// Shows the folder that an absolute item id list names.
    void SetPathFromID(win::LPCITEMIDLIST ID);
    /// The folder of item Index (an index past the end stands for the last item); null without items.
    TmvShellFolder* GetFolder(int Index);
    /// The highest item whose folder has that absolute list, -1 when none.
    int IndexFromID(win::LPCITEMIDLIST AbsoluteID);
    /// The partners' entry when their folder changes.
    void TreeUpdate(win::LPCITEMIDLIST NewPath);
    /// The system icon of a folder (-1 without UseShellImages).
    int GetShellImageIndex(TmvShellFolder* AFolder);
    /// Makes the folder object of child `ID` of `ParentFolder`.
    TmvShellFolder* InitItem(TmvShellFolder* ParentFolder, win::LPCITEMIDLIST ID);
    /// True while the box is filled or follows a partner (then it sends no changes of its own).
    bool GetUpdating() const { return updating_ || notLoaded_; }
    /// The folder object of Root.
    TmvShellFolder* RootFolder() const { return rootFolder_.get(); }

    /// Asked for each item's image.
    TmvGetImageIndexEvent OnGetImageIndex;

    /// Called after a form description set the properties: fills the list.
    void Loaded() override;
    /// Forgets a linked view when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// The combo box's message handling; choosing an item moves the box and its partners there.
    void Dispatch(fw::TMessage& Message) override;
    static void Publish(fw::TPublisher<TmvCustomShellComboBox>& p);

protected:
    friend class TmvCustomShellTreeView;
    friend class TmvCustomShellListView;

    virtual void Init();
    void CreateRoot();
    void RootChanged();
    void AddItems(int Index, TmvShellFolder* ParentFolder);
    void ClearItems();
    void CreateWnd() override;
    void DestroyWnd() override;
    void Change() override;
    void Click() override;

private:
    void InsertFolderItem(int Position, TmvShellFolder* Folder);
    void PushToPartners();
    void LockItems();
    void UnlockItems();
    // Selects an item now, or when the items are unlocked.
    void Select(int Index);

    TmvRoot root_ = "rfDesktop";
    TmvRoot oldRoot_;
    std::unique_ptr<TmvShellFolder> rootFolder_;
    TmvShellObjectTypes objectTypes_ = 1u << otFolders;
    bool useShellImages_ = true;
    bool updating_ = false;
    bool notLoaded_ = true;
    TmvCustomShellTreeView* treeView_ = nullptr;
    TmvCustomShellListView* listView_ = nullptr;
    static constexpr int kNoPending = -2;
    int lockCount_ = 0;
    int pendingIndex_ = kNoPending;
};

/// The skinned shell combo box: TmvCustomShellComboBox with its properties published for form
/// descriptions.
class TsShellComboBox : public TmvCustomShellComboBox {
    FW_CLASS(TsShellComboBox, TmvCustomShellComboBox)
public:
    using TmvCustomShellComboBox::TmvCustomShellComboBox;
    static void Publish(fw::TPublisher<TsShellComboBox>& p);
};

}  // namespace skin
