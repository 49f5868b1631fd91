/// @file
/// Common controls: the tree view (TTreeView with TTreeNodes and TTreeNode) and the up-down
/// (TUpDown).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/vcl/customdraw.h"
#include "framework/vcl/imglist.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/commctrl.h"

namespace fw {

class TTreeNodes;
class TCustomTreeView;
class TTreeView;

/// One node of a tree view: its text, data, images, children and expanded and selected state.
class TTreeNode : public TPersistent {
    FW_CLASS(TTreeNode, TPersistent)
public:
    /// A node of owner's tree (made by TTreeNodes, not directly).
    explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    /// The node's text.
    const std::string& Text() const { return text_; }
    /// Sets the node's text.
    void SetText(const std::string& value);
    /// A free pointer for the program's own data.
    void* Data() const { return data_; }
    /// Sets the program's data pointer.
    void SetData(void* value) { data_ = value; }
    /// The parent node, or null for a root node.
    TTreeNode* Parent() const { return parent_; }
    /// The depth: 0 for a root node.
    int Level() const;
    /// The number of child nodes.
    int Count() const { return static_cast<int>(children_.size()); }
    /// True with children, or when marked as having some not added yet (they come in OnExpanding).
    bool HasChildren() const { return !children_.empty() || hasChildrenFlag_; }
    /// Shows an expand button before children are added (they may be added in OnExpanding).
    void SetHasChildren(bool value);
    /// Starts editing the node's text in place (the tree view's ReadOnly off); false when refused.
    bool EditText();
    /// Ends editing the node's text; cancel drops the change.
    void EndEdit(bool cancel);
    /// EListError for an index out of range.
    TTreeNode* Item(int index) const;
    /// The node's position among its siblings.
    int Index() const;
    /// The node's position in depth-first order among all nodes.
    int AbsoluteIndex() const;
    /// The first child, or null.
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    /// The last child, or null.
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    /// The next sibling, or null.
    TTreeNode* getNextSibling() const;
    /// The previous sibling, or null.
    TTreeNode* getPrevSibling() const;
    /// The next node in depth-first order (child, sibling, an ancestor's sibling); null at the end.
    TTreeNode* GetNext() const;
    /// The previous node in depth-first order; null at the start.
    TTreeNode* GetPrev() const;
    /// True when the node's children are shown.
    bool Expanded() const;
    /// Expands or collapses the node.
    void SetExpanded(bool value);
    /// Shows the node's children (and, with recurse, theirs).
    void Expand(bool recurse);
    /// Hides the node's children (and, with recurse, collapses theirs).
    void Collapse(bool recurse);
    /// True when the node is the selected one.
    bool Selected() const;
    /// Selects the node (or clears the selection when it is selected and value is false).
    void SetSelected(bool value);
    /// True when all the node's ancestors are expanded.
    bool IsVisible() const;
    /// Expands the ancestors and scrolls so that the node shows.
    void MakeVisible();
    /// Deletes the node with its children.
    void Delete();
    /// Deletes the node's children.
    void DeleteChildren();
    /// The node list the node belongs to.
    TTreeNodes* Owner() const { return owner_; }
    /// The tree view of the node.
    TCustomTreeView* TreeView() const;
    /// The window's item of the node (null while the tree view has no window).
    win::HTREEITEM ItemId() const { return item_; }
    /// Images of the tree view's Images (ImageIndex; SelectedIndex while selected) and StateImages
    /// (StateIndex; 0 and -1 show none).
    int ImageIndex() const { return imageIndex_; }
    /// Sets the image index.
    void SetImageIndex(int value);
    /// The image shown while the node is selected.
    int SelectedIndex() const { return selectedIndex_; }
    /// Sets the image shown while the node is selected.
    void SetSelectedIndex(int value);
    /// The state image index (-1 or 0: none).
    int StateIndex() const { return stateIndex_; }
    /// Sets the state image index.
    void SetStateIndex(int value);

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    TTreeNodes* owner_;
    TTreeNode* parent_ = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    std::string text_;
    void* data_ = nullptr;
    win::HTREEITEM item_ = nullptr;
    bool expanded_ = false;
    bool hasChildrenFlag_ = false;  ///< shows a button before children are added
    int imageIndex_ = 0;
    int selectedIndex_ = 0;
    int stateIndex_ = -1;
    void UpdateImages();
};

/// The nodes of a tree view: adding, inserting, deleting and walking them.
class TTreeNodes : public TPersistent {
    FW_CLASS(TTreeNodes, TPersistent)
public:
    /// The node list of owner.
    explicit TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}
    ~TTreeNodes() override;
    /// A new last sibling of `sibling` (a root node when null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& s) { return AddObject(sibling, s, nullptr); }
    /// A new last sibling of sibling (a root node when null) with a data pointer.
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& s, void* data);
    /// A new first sibling of sibling (a root node when null).
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& s);
    /// A new last child of parent (a root node when null).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& s) {
        return AddChildObject(parent, s, nullptr);
    }
    /// A new last child of parent with a data pointer.
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& s, void* data);
    /// A new first child of parent.
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& s);
    /// A new node before `sibling` (at the end of the roots when null).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& s);
    /// Deletes a node with its children.
    void Delete(TTreeNode* node);
    /// Deletes every node.
    void Clear();
    /// The number of nodes at all levels.
    int Count() const;
    /// The node at a depth-first index.
    TTreeNode* Item(int index) const;
    /// The first root node, or null.
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    /// Starts a batch of changes: the window is not redrawn until the matching EndUpdate.
    void BeginUpdate();
    /// Ends a batch begun by BeginUpdate.
    void EndUpdate();
    /// The tree view.
    TCustomTreeView* Owner() const { return owner_; }
    void Assign(TPersistent* source) override;

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertNode(TTreeNode* parent, int position, const std::string& s, void* data);
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent) {
        return parent ? parent->children_ : roots_;
    }
    TCustomTreeView* owner_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
    int updateCount_ = 0;
};

/// Tells about a node (the new selection, an expanded or deleted node).
using TTVChangedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;
/// Asks whether the selection may move to Node; clear AllowChange to refuse.
using TTVChangingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
/// Asks whether Node may expand; clear AllowExpansion to refuse (children may be added here).
using TTVExpandingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
/// Asks whether Node may collapse; clear AllowCollapse to refuse.
using TTVCollapsingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
/// Tells that Node expanded or collapsed.
using TTVExpandedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;
/// Asks whether Node's text may be edited; clear AllowEdit to refuse.
using TTVEditingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
/// Tells the edited text S of Node; the handler may change it.
using TTVEditedEvent = TMethod<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
/// Draws the tree view's background; clear DefaultDraw to paint it all yourself.
using TTVCustomDrawEvent = TMethod<void(TCustomTreeView* Sender, const win::RECT& ARect, bool& DefaultDraw)>;
/// Draws a node; change the canvas's font and brush, or clear DefaultDraw to paint it yourself.
using TTVCustomDrawItemEvent =
    TMethod<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
/// Custom drawing of the whole tree view at each stage.
using TTVAdvancedCustomDrawEvent =
    TMethod<void(TCustomTreeView* Sender, const win::RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
/// Custom drawing of a node at each stage; clear PaintImages to leave out its images.
using TTVAdvancedCustomDrawItemEvent =
    TMethod<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                 bool& PaintImages, bool& DefaultDraw)>;

/// A hierarchical list of nodes with expand buttons, lines and images, over the system tree-view window.
class TCustomTreeView : public TWinControl {
    FW_CLASS(TCustomTreeView, TWinControl)
public:
    /// A tree view owned by owner.
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;
    /// The nodes.
    TTreeNodes* Items() const { return items_.get(); }
    /// The selected node, or null.
    TTreeNode* Selected() const;
    /// Selects a node (null: none).
    void SetSelected(TTreeNode* node);
    /// The first visible node.
    TTreeNode* TopItem() const;
    /// The node at a client point, or null.
    TTreeNode* GetNodeAt(int x, int y);
    /// Expands every node.
    void FullExpand();
    /// Collapses every node.
    void FullCollapse();
    /// True when node texts cannot be edited in place.
    bool ReadOnly() const { return readOnly_; }
    /// Sets whether node texts can be edited in place.
    void SetReadOnly(bool v);
    /// True when selection highlights the whole row.
    bool RowSelect() const { return rowSelect_; }
    /// Sets whether selection highlights the whole row.
    void SetRowSelect(bool v);
    /// True when the selection is hidden while the tree view does not have the focus.
    bool HideSelection() const { return hideSelection_; }
    /// Sets whether the selection hides without the focus.
    void SetHideSelection(bool v);
    /// True when root nodes have lines and buttons.
    bool ShowRoot() const { return showRoot_; }
    /// Sets whether root nodes have lines and buttons.
    void SetShowRoot(bool v);
    /// True when lines join the nodes.
    bool ShowLines() const { return showLines_; }
    /// Sets whether lines join the nodes.
    void SetShowLines(bool v);
    /// True when expand buttons show.
    bool ShowButtons() const { return showButtons_; }
    /// Sets whether expand buttons show.
    void SetShowButtons(bool v);
    /// The indent of each level in pixels.
    int Indent() const { return indent_; }
    /// Sets the indent of each level.
    void SetIndent(int v);
    /// The border: bsSingle (sunken) or bsNone.
    TBorderStyle BorderStyle() const { return borderStyle_; }
    /// Sets the border.
    void SetBorderStyle(TBorderStyle v);
    /// The node of a window item (null when unknown).
    TTreeNode* NodeFromItem(win::HTREEITEM item) const;
    /// The image list of the node images, or null (not owned; a freed list is let go).
    TCustomImageList* Images() const { return images_; }
    /// Sets the image list of the node images (null: none).
    void SetImages(TCustomImageList* value);
    /// The image list of the state images, or null.
    TCustomImageList* StateImages() const { return stateImages_; }
    /// Sets the image list of the state images.
    void SetStateImages(TCustomImageList* value);
    void Notification(TComponent* component, TOperation operation) override;

    /// Raised after the selection moved.
    TTVChangedEvent OnChange;
    /// Raised before the selection moves.
    TTVChangingEvent OnChanging;
    /// Raised before a node expands.
    TTVExpandingEvent OnExpanding;
    /// Raised before a node collapses.
    TTVCollapsingEvent OnCollapsing;
    /// Raised after a node expanded.
    TTVExpandedEvent OnExpanded;
    /// Raised after a node collapsed.
    TTVExpandedEvent OnCollapsed;
    /// Raised when a node is deleted.
    TTVExpandedEvent OnDeletion;
    /// Raised before a node's text is edited.
    TTVEditingEvent OnEditing;
    /// Raised after a node's text was edited.
    TTVEditedEvent OnEdited;
    /// Raised to draw the background.
    TTVCustomDrawEvent OnCustomDraw;
    /// Raised to draw each node.
    TTVCustomDrawItemEvent OnCustomDrawItem;
    /// Raised at each stage of drawing the tree view.
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    /// Raised at each stage of drawing a node.
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    /// The canvas the custom-draw events draw on (the window's device context while they run).
    TCanvas* Canvas();
    /// True while a node's text is being edited.
    bool IsEditing() const;

    void Dispatch(TMessage& m) override;
    /// Publishes the tree view's properties for form descriptions.
    static void Publish(TPublisher<TCustomTreeView>& p);

protected:
    friend class TTreeNode;
    friend class TTreeNodes;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    /// Raises OnChange.
    virtual void Change(TTreeNode* node);
    /// Adds node's item to the window.
    void InsertItem(TTreeNode* node);
    /// Forgets the window items of node and its children (the window is going away).
    void ForgetItems(TTreeNode* node);
    /// Gives the window the current display options.
    void UpdateStyle();

    /// The nodes.
    std::unique_ptr<TTreeNodes> items_;
    /// The nodes by window item.
    std::unordered_map<win::HTREEITEM, TTreeNode*> itemMap_;
    /// The selected node kept while there is no window.
    TTreeNode* selectedNoHandle_ = nullptr;
    /// @var rowSelect_
    /// True when selection highlights the whole row.
    /// @var hideSelection_
    /// True when the selection hides without the focus.

    /// True when texts are read-only.
    bool readOnly_ = false, rowSelect_ = false, hideSelection_ = true;
    /// @var showLines_
    /// True when lines join the nodes.
    /// @var showButtons_
    /// True when expand buttons show.

    /// True when root nodes have lines and buttons.
    bool showRoot_ = true, showLines_ = true, showButtons_ = true;
    /// The indent of each level.
    int indent_ = 19;
    /// The border.
    TBorderStyle borderStyle_ = bsSingle;
    /// True while the tree view is being destroyed.
    bool destroying_ = false;

private:
    void ImageListChange(TObject* sender);
    void SendImageLists();
    /// The control's Color and font colour given to the window.
    void SendColors();
    TCustomImageList* images_ = nullptr;
    TCustomImageList* stateImages_ = nullptr;
    std::unique_ptr<TChangeLink> imageChangeLink_ = std::make_unique<TChangeLink>();
    std::unique_ptr<TChangeLink> stateChangeLink_ = std::make_unique<TChangeLink>();
    win::LRESULT CustomDraw(win::NMTVCUSTOMDRAW* cd);
    std::unique_ptr<TControlCanvas> canvas_;
};

/// The tree view class that form descriptions name.
class TTreeView : public TCustomTreeView {
    FW_CLASS(TTreeView, TCustomTreeView)
public:
    /// A tree view owned by owner.
    explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// ---- TUpDown ------------------------------------------------------------------------------------------

/// The side of its buddy control an up-down sits on.
enum TUDAlignButton {
    udLeft,  ///< Left of the buddy.
    udRight  ///< Right of the buddy.
};
/// Whether the arrows point up and down or left and right.
enum TUDOrientation {
    udHorizontal,  ///< Left and right arrows.
    udVertical     ///< Up and down arrows.
};
/// The arrow pressed: next (up or right) or previous (down or left).
enum TUDBtnType {
    btNext,  ///< The up (or right) arrow.
    btPrev   ///< The down (or left) arrow.
};
/// Which way a change goes.
enum TUpDownDirection {
    updNone,  ///< No change.
    updUp,    ///< Towards Max.
    updDown   ///< Towards Min.
};

/// Raised when an arrow changed the position.
using TUDClickEvent = TMethod<void(TObject* Sender, TUDBtnType Button)>;
/// Asks whether the position may change; clear AllowChange to refuse.
using TUDChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;
/// Asks whether the position may change to NewValue in Direction; clear AllowChange to refuse.
using TUDChangingEventEx =
    TMethod<void(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction)>;

/// A pair of arrow buttons that step a position, optionally bound to a buddy control that shows it.
class TCustomUpDown : public TWinControl {
    FW_CLASS(TCustomUpDown, TWinControl)
public:
    /// An up-down owned by owner.
    explicit TCustomUpDown(TComponent* owner);
    /// The buddy control that shows the position, or null.
    TWinControl* Associate() const { return associate_; }
    /// Binds a buddy control (its text shows the position) or unbinds (null).
    void SetAssociate(TWinControl* value);
    /// The lowest position.
    int Min() const { return min_; }
    /// Sets the lowest position.
    void SetMin(int value);
    /// The highest position.
    int Max() const { return max_; }
    /// Sets the highest position.
    void SetMax(int value);
    /// Reading the position of a bound up-down reads the buddy's text.
    int Position() const;
    /// Sets the position (clipped to Min..Max).
    void SetPosition(int value);
    /// The step of one arrow press.
    int Increment() const { return increment_; }
    /// Sets the step of one arrow press.
    void SetIncrement(int value);
    /// True when stepping past one limit goes on at the other.
    bool Wrap() const { return wrap_; }
    /// Sets whether stepping wraps at the limits.
    void SetWrap(bool value);
    /// True when the arrow keys step the position while the buddy has the focus.
    bool ArrowKeys() const { return arrowKeys_; }
    /// Sets whether the arrow keys step the position.
    void SetArrowKeys(bool value);
    /// True when the buddy shows thousand separators.
    bool Thousands() const { return thousands_; }
    /// Sets whether the buddy shows thousand separators.
    void SetThousands(bool value);
    /// The side of the buddy the up-down sits on.
    TUDAlignButton AlignButton() const { return alignButton_; }
    /// Sets the side of the buddy.
    void SetAlignButton(TUDAlignButton value);
    /// Vertical or horizontal arrows.
    TUDOrientation Orientation() const { return orientation_; }
    /// Sets the direction of the arrows.
    void SetOrientation(TUDOrientation value);

    /// Every press of an arrow asks (also at the limits); OnClick runs when the position changed.
    TUDChangingEvent OnChanging;
    /// Asks with the new value and direction (after OnChanging).
    TUDChangingEventEx OnChangingEx;
    /// Raised when an arrow press changed the position.
    TUDClickEvent OnClick;

    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    /// Publishes the up-down's properties for form descriptions.
    static void Publish(TPublisher<TCustomUpDown>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Loaded() override;
    /// Raises OnChanging and OnChangingEx; false refuses the change.
    virtual bool CanChange(int newValue, TUpDownDirection direction);
    /// Raises OnClick.
    virtual void ClickButton(TUDBtnType button);

private:
    void Bind();
    TWinControl* associate_ = nullptr;
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false, arrowKeys_ = true, thousands_ = true;
    TUDAlignButton alignButton_ = udRight;
    TUDOrientation orientation_ = udVertical;
};

/// The up-down class that form descriptions name.
class TUpDown : public TCustomUpDown {
    FW_CLASS(TUpDown, TCustomUpDown)
public:
    /// An up-down owned by owner.
    explicit TUpDown(TComponent* owner) : TCustomUpDown(owner) {}
};

}  // namespace fw
