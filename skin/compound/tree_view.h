// TsTreeView: the tree view on the skin. The native tree draws its nodes in the skin's colours; the
// selected node is painted over from the skin section "SELECTION" once the tree is loaded from a
// form description (Loaded installs the item handler). Its frame and scroll bars come from the tree
// handler attached while it is skinned (control-type code 96, section "EDIT"). It carries a bound
// caption label.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/comctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"

namespace skin {

class TmvScrollWnd;

/// The first node in the order of the tree's items whose text equals Text ignoring case; null when
/// none.
fw::TTreeNode* GetNodeByText(fw::TCustomTreeView* Tree, const std::string& Text);

/// The tree view on the skin (section EDIT): its background and text in the skin's colours, the
/// selected node painted by the skin, frame and scroll bars drawn by the skin, and a bound caption
/// label. Use it as the framework's TTreeView.
class TsTreeView : public fw::TTreeView {
    FW_CLASS(TsTreeView, fw::TTreeView)
public:
    /// Makes the tree view, owned by `AOwner`, with its skin state and bound label.
    explicit TsTreeView(fw::TComponent* AOwner);
    /// Detaches the scroll handler and frees the skin state and the bound label.
    ~TsTreeView() override;
    /// Called after a form description set the properties: attaches the skin's frame and scroll bars and
    /// installs its drawing of the selection.
    void Loaded() override;
    /// The skinned message path: skin commands, then the skin's colours and frame, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The tree's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the tree: it moves and hides with it.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// The attached tree handler; null while unskinned.
    TmvScrollWnd* ScrollHandler() const { return scrollHandler_; }

    /// The item handler Loaded installs: paints the selected node from the skin after the native
    /// drawing; a user handler saved by Loaded runs first and may keep the native look.
    void SkinCustomDrawItem(fw::TCustomTreeView* Sender, fw::TTreeNode* Node, fw::TCustomDrawState State,
                            fw::TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw);
    /// The user's item handler taken over by Loaded.
    fw::TTVAdvancedCustomDrawItemEvent SavedCustomDrawItem;

    static void Publish(fw::TPublisher<TsTreeView>& p);

protected:
    // Unhooks and frees the tree handler.
    void FreeHandler();

private:
    bool SkinCommand(fw::TMessage& Message);
    void PaintSelection(fw::TTreeNode* Node, fw::TCustomDrawState State);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    TmvScrollWnd* scrollHandler_ = nullptr;  // freed through UninitializeMVScroll
};

/// Makes TsTreeView known to form descriptions (the library's start-up calls it).
void RegisterTreeView();

}  // namespace skin
