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

/// The message the view posts to itself to refresh after the current message.
constexpr win::UINT WM_SHELLTREE_REFRESH = win::WM_USER + 1;

/// A skinned tree of the file system's folders below Root: children are read when a node is first
/// expanded, icons come from the system, a right click shows the shell's context menu and, with
/// AutoRefresh, the selected folder follows changes on disk. Linked to a shell combo box and a shell
/// list view, the three follow each other. TsShellTreeView publishes it.
class TmvCustomShellTreeView : public TsTreeView, public ImvShellCommandVerb {
    FW_CLASS(TmvCustomShellTreeView, TsTreeView)
public:
    /// Makes the tree, owned by `AOwner`, rooted at the desktop.
    explicit TmvCustomShellTreeView(fw::TComponent* AOwner);
    /// Lets go of its linked views, stops watching the disk and frees its folders.
    ~TmvCustomShellTreeView() override;

    /// The top folder the tree shows (a path or a special folder's name); setting it builds the tree again.
    ///@{
    const TmvRoot& Root() const { return root_; }
    void SetRoot(const TmvRoot& Value);
    ///@}
    /// Which kinds of items the tree lists (folders, files, hidden ones); setting it builds the tree again.
    ///@{
    TmvShellObjectTypes ObjectTypes() const { return objectTypes_; }
    virtual void SetObjectTypes(TmvShellObjectTypes Value);
    ///@}
    /// Whether file names show their extensions.
    ///@{
    TmvShowExtension ShowExt() const { return showExt_; }
    void SetShowExt(TmvShowExtension Value) { showExt_ = Value; }
    ///@}
    /// Whether the nodes show the system's icons.
    ///@{
    bool UseShellImages() const { return useShellImages_; }
    void SetUseShellImages(bool Value);
    ///@}
    /// Whether a right click shows the shell's context menu of the node.
    ///@{
    bool AutoContextMenus() const { return autoContextMenus_; }
    void SetAutoContextMenus(bool Value) { autoContextMenus_ = Value; }
    ///@}
    /// Whether the tree watches the disk and refreshes the selected folder when it changes.
    ///@{
    bool AutoRefresh() const { return autoRefresh_; }
    void SetAutoRefresh(bool Value);
    ///@}
    /// The shell combo box that follows this tree and that it follows (null: none).
    ///@{
    TmvCustomShellComboBox* ShellComboBox() const { return comboBox_; }
    void SetShellComboBox(TmvCustomShellComboBox* Value);
    ///@}
    /// The shell list view that follows this tree and that it follows (null: none).
    ///@{
    TmvCustomShellListView* ShellListView() const { return listView_; }
    void SetShellListView(TmvCustomShellListView* Value);
    ///@}
    /// Whether a right click selects the node under the mouse.
    ///@{
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool Value) { rightClickSelect_ = Value; }
    ///@}

    /// The selected folder's path; empty without a selection.
    std::string Path();
    /// EOleError "Error Setting Path" when the shell cannot parse the text.
    void SetPath(const std::string& Value);
    /// Selects the folder that an absolute item id list names, expanding the nodes above it.
    void SetPathFromID(win::LPCITEMIDLIST ID);
    /// The folder of the selected node, or null.
    TmvShellFolder* SelectedFolder();
    /// The folder of the node with that absolute index; null when there is none.
    TmvShellFolder* GetFolder(int Index);
    /// The child of `ParentNode` whose folder has that relative id list, or null.
    fw::TTreeNode* NodeFromRelativeID(fw::TTreeNode* ParentNode, win::LPCITEMIDLIST RelativeID);
    /// `StartNode` or a node after it whose folder has that absolute id list, or null.
    fw::TTreeNode* NodeFromAbsoluteID(fw::TTreeNode* StartNode, win::LPCITEMIDLIST AbsoluteID);
    /// StartNode or one of its descendants with that absolute list; null when none.
    fw::TTreeNode* FolderExists(win::LPCITEMIDLIST FindID, fw::TTreeNode* StartNode);
    /// Rebuilds one node from the disk, keeping the expanded sub-folders, the selection and the top.
    void Refresh(fw::TTreeNode* Node);
    /// Refreshes the selected folder from the disk; a folder that is gone gives way to the nearest one
    /// above it that is still there.
    void RefreshEvent();
    /// Asks for RefreshEvent after the present message (posts WM_SHELLTREE_REFRESH).
    void DefferedRefreshEvent();
    /// True while the tree is filled or follows a partner.
    bool GetUpdating() const { return updating_; }
    /// The folder object of Root.
    TmvShellFolder* RootFolder() const { return rootFolder_.get(); }
    /// The watcher of the disk while AutoRefresh is on, else null.
    TmvShellChangeNotifier* Notifier() const { return notifier_.get(); }
    /// Removes a node and the folders of it and its descendants.
    void DeleteNode(fw::TTreeNode* Node);
    /// Expands a node (populating it first); false when refused.
    bool ExpandNode(fw::TTreeNode* Node);

    /// Takes part in a context-menu command: "rename" edits the node in place (Handled); before
    /// "open" the program's folder moves to the item's folder, and CommandCompleted moves it back.
    void ExecuteCommand(const std::string& Verb, bool& Handled) override;
    /// Follows a shell command that has run: a deleted folder's node goes, a paste refreshes the node,
    /// an open gives the program its folder back.
    void CommandCompleted(const std::string& Verb, bool Succeeded) override;

    /// Asked before each folder is added; may leave it out.
    TmvAddFolderEvent OnAddFolder;

    /// Called after a form description set the properties: builds the tree and starts watching the disk.
    void Loaded() override;
    /// The tree's message path, with the context menu's messages handed to the shell's menu.
    void WndProc(fw::TMessage& Message) override;
    /// The tree's notification handling: expanding, selecting and renaming nodes through the shell.
    void Dispatch(fw::TMessage& Message) override;
    /// Forgets a linked view when it is freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    static void Publish(fw::TPublisher<TmvCustomShellTreeView>& p);

protected:
    friend class TmvCustomShellComboBox;
    friend class TmvCustomShellListView;

    void CreateRoot();
    void RootChanged();
    // Both false when OnAddFolder deleted the tree (the caller touches nothing of it again).
    bool InitNode(fw::TTreeNode* NewNode, win::LPCITEMIDLIST ID, fw::TTreeNode* ParentNode);
    bool PopulateNode(fw::TTreeNode* Node);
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

/// The skinned shell tree: TmvCustomShellTreeView with its properties published for form descriptions.
class TsShellTreeView : public TmvCustomShellTreeView {
    FW_CLASS(TsShellTreeView, TmvCustomShellTreeView)
public:
    using TmvCustomShellTreeView::TmvCustomShellTreeView;
    static void Publish(fw::TPublisher<TsShellTreeView>& p);
};

}  // namespace skin
