// TmvCustomShellTreeView / TsShellTreeView: a skinned tree of the shell namespace below a root.
// One root node; the children of a node are enumerated when it is first expanded; icons come from
// the system image list; a node's text is renamed in place through the shell; a right click shows
// the shell's context menu; with AutoRefresh the selected folder is refreshed when it changes on
// disk. Linked to a shell combo box and a shell list view, the three follow each other.
// Each node's Data is a TmvShellFolder owned by the view.
#pragma once

#include <memory>
#include <string>

#include "skin/compound/shell_change.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_folder.h"
#include "skin/compound/tree_view.h"

namespace skin {

class TmvCustomShellListView;

// The message the view posts to itself to refresh after the current message.
constexpr win::UINT WM_SHELLTREE_REFRESH = win::WM_USER + 1;

class TmvCustomShellTreeView : public TsTreeView, public ImvShellCommandVerb {
    FW_CLASS(TmvCustomShellTreeView, TsTreeView)
public:
    explicit TmvCustomShellTreeView(fw::TComponent* AOwner);
    ~TmvCustomShellTreeView() override;

    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value);
    TmvShellObjectTypes ObjectTypes() const { return objectTypes_; }
    virtual void SetObjectTypes(TmvShellObjectTypes Value);
    TmvShowExtension ShowExt() const { return showExt_; }
    void SetShowExt(TmvShowExtension Value) { showExt_ = Value; }
    bool UseShellImages() const { return useShellImages_; }
    void SetUseShellImages(bool Value);
    bool AutoContextMenus() const { return autoContextMenus_; }
    void SetAutoContextMenus(bool Value) { autoContextMenus_ = Value; }
    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool Value);
    TmvCustomShellComboBox* ShellComboBox() const { return comboBox_; }
    void SetShellComboBox(TmvCustomShellComboBox* Value);
    TmvCustomShellListView* ShellListView() const { return listView_; }
    void SetShellListView(TmvCustomShellListView* Value);
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool Value) { rightClickSelect_ = Value; }

    // The selected folder's path; empty without a selection.
    std::string Path();
    // EOleError "Error Setting Path" when the shell cannot parse the text.
    void SetPath(const std::string& Value);
    void SetPathFromID(win::LPCITEMIDLIST ID);
    TmvShellFolder* SelectedFolder();
    // The folder of the node with that absolute index; null when there is none.
    TmvShellFolder* GetFolder(int Index);
    fw::TTreeNode* NodeFromRelativeID(fw::TTreeNode* ParentNode, win::LPCITEMIDLIST RelativeID);
    fw::TTreeNode* NodeFromAbsoluteID(fw::TTreeNode* StartNode, win::LPCITEMIDLIST AbsoluteID);
    // StartNode or one of its descendants with that absolute list; null when none.
    fw::TTreeNode* FolderExists(win::LPCITEMIDLIST FindID, fw::TTreeNode* StartNode);
    // Rebuilds one node from the disk, keeping the expanded sub-folders, the selection and the top.
    void Refresh(fw::TTreeNode* Node);
    void RefreshEvent();
    void DefferedRefreshEvent();
    bool GetUpdating() const { return updating_; }
    TmvShellFolder* RootFolder() const { return rootFolder_.get(); }
    TmvShellChangeNotifier* Notifier() const { return notifier_.get(); }
    // Removes a node and the folders of it and its descendants.
    void DeleteNode(fw::TTreeNode* Node);
    // Expands a node (populating it first); false when refused.
    bool ExpandNode(fw::TTreeNode* Node);

    void ExecuteCommand(const std::string& Verb, bool& Handled) override;
    void CommandCompleted(const std::string& Verb, bool Succeeded) override;

    TmvAddFolderEvent OnAddFolder;

    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;
    void Dispatch(fw::TMessage& Message) override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    static void Publish(fw::TPublisher<TmvCustomShellTreeView>& p);

protected:
    friend class TmvCustomShellComboBox;
    friend class TmvCustomShellListView;

    void CreateRoot();
    void RootChanged();
    void InitNode(fw::TTreeNode* NewNode, win::LPCITEMIDLIST ID, fw::TTreeNode* ParentNode);
    void PopulateNode(fw::TTreeNode* Node);
    virtual bool CanExpand(fw::TTreeNode* Node);
    virtual bool CanChange(fw::TTreeNode* Node);
    virtual void Edit(fw::TTreeNode* Node, std::string& Text);
    void ClearItems();
    void CreateWnd() override;
    void DestroyWnd() override;
    void DoContextPopup(win::POINT MousePos, bool& Handled) override;

private:
    TmvShellFolder* FolderOf(fw::TTreeNode* Node) const;
    // The node's folder, taken out of the node (its data is cleared): the node owns its folder.
    std::unique_ptr<TmvShellFolder> TakeFolder(fw::TTreeNode* Node);
    void FreeFolders(fw::TTreeNode* Node);
    void SetNodeImages(fw::TTreeNode* Node, TmvShellFolder* Folder);
    void SendImageList();
    bool NotifyMessage(fw::TMessage& Message);

    TmvRoot root_ = "rfDesktop";
    TmvRoot oldRoot_;
    std::unique_ptr<TmvShellFolder> rootFolder_;
    TmvShellObjectTypes objectTypes_ = 1u << otFolders;
    TmvShowExtension showExt_ = seSystem;
    bool useShellImages_ = true;
    bool autoContextMenus_ = true;
    bool autoRefresh_ = false;
    bool rightClickSelect_ = true;
    bool updating_ = false;
    bool creatingRoot_ = false;
    bool settingImageList_ = false;
    bool destroyingTree_ = false;
    std::unique_ptr<TmvShellChangeNotifier> notifier_;  // the watcher of the shown folder, if any
    std::string savedDirectory_;
    fw::TTreeNode* nodeToMonitor_ = nullptr;
    TmvCustomShellComboBox* comboBox_ = nullptr;
    TmvCustomShellListView* listView_ = nullptr;
};

class TsShellTreeView : public TmvCustomShellTreeView {
    FW_CLASS(TsShellTreeView, TmvCustomShellTreeView)
public:
    using TmvCustomShellTreeView::TmvCustomShellTreeView;
    static void Publish(fw::TPublisher<TsShellTreeView>& p);
};

}  // namespace skin
