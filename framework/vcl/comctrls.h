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

class TTreeNode : public TPersistent {
    FW_CLASS(TTreeNode, TPersistent)
public:
    explicit TTreeNode(TTreeNodes* owner) : owner_(owner) {}
    ~TTreeNode() override;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& value);
    void* Data() const { return data_; }
    void SetData(void* value) { data_ = value; }
    TTreeNode* Parent() const { return parent_; }
    int Level() const;
    int Count() const { return static_cast<int>(children_.size()); }
    /// True with children, or when marked as having some not added yet (they come in OnExpanding).
    bool HasChildren() const { return !children_.empty() || hasChildrenFlag_; }
    void SetHasChildren(bool value);
    /// Starts editing the node's text in place (the tree view's ReadOnly off); false when refused.
    bool EditText();
    void EndEdit(bool cancel);
    /// EListError for an index out of range.
    TTreeNode* Item(int index) const;
    int Index() const;
    int AbsoluteIndex() const;
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    /// The next node in depth-first order (child, sibling, an ancestor's sibling); null at the end.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    bool Expanded() const;
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void SetSelected(bool value);
    bool IsVisible() const;
    void MakeVisible();
    void Delete();
    void DeleteChildren();
    TTreeNodes* Owner() const { return owner_; }
    TCustomTreeView* TreeView() const;
    win::HTREEITEM ItemId() const { return item_; }
    /// Images of the tree view's Images (ImageIndex; SelectedIndex while selected) and StateImages
    /// (StateIndex; 0 and -1 show none).
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int value);
    int StateIndex() const { return stateIndex_; }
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

class TTreeNodes : public TPersistent {
    FW_CLASS(TTreeNodes, TPersistent)
public:
    explicit TTreeNodes(TCustomTreeView* owner) : owner_(owner) {}
    ~TTreeNodes() override;
    /// Add: a new last sibling of `sibling` (a root node when null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& s) { return AddObject(sibling, s, nullptr); }
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& s, void* data);
    TTreeNode* AddFirst(TTreeNode* sibling, const std::string& s);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& s) {
        return AddChildObject(parent, s, nullptr);
    }
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& s, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const std::string& s);
    /// Insert: before `sibling` (at the end of the roots when null).
    TTreeNode* Insert(TTreeNode* sibling, const std::string& s);
    void Delete(TTreeNode* node);
    void Clear();
    int Count() const;
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    void BeginUpdate();
    void EndUpdate();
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

using TTVChangedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TMethod<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = TMethod<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TMethod<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
using TTVCustomDrawEvent = TMethod<void(TCustomTreeView* Sender, const win::RECT& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    TMethod<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawEvent =
    TMethod<void(TCustomTreeView* Sender, const win::RECT& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    TMethod<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                 bool& PaintImages, bool& DefaultDraw)>;

class TCustomTreeView : public TWinControl {
    FW_CLASS(TCustomTreeView, TWinControl)
public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;
    TTreeNodes* Items() const { return items_.get(); }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    TTreeNode* TopItem() const;
    TTreeNode* GetNodeAt(int x, int y);
    void FullExpand();
    void FullCollapse();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool v);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool v);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v);
    int Indent() const { return indent_; }
    void SetIndent(int v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    /// The node of a window item (null when unknown).
    TTreeNode* NodeFromItem(win::HTREEITEM item) const;
    /// Image lists (not owned; a freed list is let go).
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* value);
    TCustomImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TCustomImageList* value);
    void Notification(TComponent* component, TOperation operation) override;

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnExpanded;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCustomDrawEvent OnCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    /// The canvas the custom-draw events draw on (the window's device context while they run).
    TCanvas* Canvas();
    bool IsEditing() const;

    void Dispatch(TMessage& m) override;
    static void Publish(TPublisher<TCustomTreeView>& p);

protected:
    friend class TTreeNode;
    friend class TTreeNodes;
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change(TTreeNode* node);
    /// Window mirror of the nodes.
    void InsertItem(TTreeNode* node);
    void ForgetItems(TTreeNode* node);
    void UpdateStyle();

    std::unique_ptr<TTreeNodes> items_;
    std::unordered_map<win::HTREEITEM, TTreeNode*> itemMap_;
    TTreeNode* selectedNoHandle_ = nullptr;
    bool readOnly_ = false, rowSelect_ = false, hideSelection_ = true;
    bool showRoot_ = true, showLines_ = true, showButtons_ = true;
    int indent_ = 19;
    TBorderStyle borderStyle_ = bsSingle;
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

class TTreeView : public TCustomTreeView {
    FW_CLASS(TTreeView, TCustomTreeView)
public:
    explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// ---- TUpDown ------------------------------------------------------------------------------------------

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
enum TUpDownDirection { updNone, updUp, updDown };

using TUDClickEvent = TMethod<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;
using TUDChangingEventEx =
    TMethod<void(TObject* Sender, bool& AllowChange, short NewValue, TUpDownDirection Direction)>;

class TCustomUpDown : public TWinControl {
    FW_CLASS(TCustomUpDown, TWinControl)
public:
    explicit TCustomUpDown(TComponent* owner);
    TWinControl* Associate() const { return associate_; }
    void SetAssociate(TWinControl* value);
    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    /// Reading the position of a bound up-down reads the buddy's text.
    int Position() const;
    void SetPosition(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int value);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool value);
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool value);
    bool Thousands() const { return thousands_; }
    void SetThousands(bool value);
    TUDAlignButton AlignButton() const { return alignButton_; }
    void SetAlignButton(TUDAlignButton value);
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation value);

    /// Every press of an arrow asks (also at the limits); OnClick runs when the position changed.
    TUDChangingEvent OnChanging;
    TUDChangingEventEx OnChangingEx;
    TUDClickEvent OnClick;

    void Dispatch(TMessage& m) override;
    void Notification(TComponent* component, TOperation operation) override;
    static void Publish(TPublisher<TCustomUpDown>& p);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Loaded() override;
    virtual bool CanChange(int newValue, TUpDownDirection direction);
    virtual void ClickButton(TUDBtnType button);

private:
    void Bind();
    TWinControl* associate_ = nullptr;
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false, arrowKeys_ = true, thousands_ = true;
    TUDAlignButton alignButton_ = udRight;
    TUDOrientation orientation_ = udVertical;
};

class TUpDown : public TCustomUpDown {
    FW_CLASS(TUpDown, TCustomUpDown)
public:
    explicit TUpDown(TComponent* owner) : TCustomUpDown(owner) {}
};

}  // namespace fw
