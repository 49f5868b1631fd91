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

using TmvGetImageIndexEvent = fw::TMethod<void(fw::TObject* Sender, int Index, int& ImageIndex)>;
using TmvAddFolderEvent = fw::TMethod<void(fw::TObject* Sender, TmvShellFolder* AFolder, bool& CanAdd)>;

class TmvCustomShellComboBox : public TsCustomComboBoxEx {
    FW_CLASS(TmvCustomShellComboBox, TsCustomComboBoxEx)
public:
    explicit TmvCustomShellComboBox(fw::TComponent* AOwner);
    ~TmvCustomShellComboBox() override;

    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value);
    TmvShellObjectTypes ObjectTypes() const { return objectTypes_; }
    virtual void SetObjectTypes(TmvShellObjectTypes Value);
    bool UseShellImages() const { return useShellImages_; }
    void SetUseShellImages(bool Value);
    TmvCustomShellTreeView* ShellTreeView() const { return treeView_; }
    void SetShellTreeView(TmvCustomShellTreeView* Value);
    TmvCustomShellListView* ShellListView() const { return listView_; }
    void SetShellListView(TmvCustomShellListView* Value);

    // The selected folder's path with a trailing "/"; empty without a selection.
    std::string Path();
    // "." is the program's folder; EOleError "Error setting path: "%s"" when the shell cannot parse it.
    void SetPath(const std::string& Value);
    void SetPathFromID(win::LPCITEMIDLIST ID);
    // The folder of item Index (an index past the end stands for the last item); null without items.
    TmvShellFolder* GetFolder(int Index);
    // The highest item whose folder has that absolute list, -1 when none.
    int IndexFromID(win::LPCITEMIDLIST AbsoluteID);
    // The partners' entry when their folder changes.
    void TreeUpdate(win::LPCITEMIDLIST NewPath);
    int GetShellImageIndex(TmvShellFolder* AFolder);
    TmvShellFolder* InitItem(TmvShellFolder* ParentFolder, win::LPCITEMIDLIST ID);
    bool GetUpdating() const { return updating_ || notLoaded_; }
    TmvShellFolder* RootFolder() const { return rootFolder_.get(); }

    TmvGetImageIndexEvent OnGetImageIndex;

    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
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

class TsShellComboBox : public TmvCustomShellComboBox {
    FW_CLASS(TsShellComboBox, TmvCustomShellComboBox)
public:
    using TmvCustomShellComboBox::TmvCustomShellComboBox;
    static void Publish(fw::TPublisher<TsShellComboBox>& p);
};

}  // namespace skin
