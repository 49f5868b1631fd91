// The skinned tree view on the diagnostic skin: the selected node painted from the selection
// section once the tree is loaded, expanding and collapsing by the mouse and keys, the bars skinned
// once the nodes overflow, the node search, and a clean detach when the skin goes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/controls/commctrl.h"
#include "skin/compound/list_view.h"
#include "skin/compound/tree_view.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

// Builds a tree of Root with one Child, then Second, on the diagnostic form, and judges the skin
// by the pixels it leaves. ItemRect says where a node lies, Client decodes one pixel there, and a
// test compares the result with the Diag code of the section, state and part it expects. Mouse and
// key input is checked through the nodes' Expanded flag instead. The tests share the three
// pointers set in Populate and the manager of the base fixture.
class TreeViewTest : public DiagnosticFormTest {
protected:
    void Populate() override {
        tree = new TsTreeView(form);
        tree->SetBounds(10, 10, 200, 150);
        // Without focus a tree would hide its selection; the tests read the selected node's pixels
        // before any SetFocus, so it has to stay painted.
        tree->SetHideSelection(false);
        tree->SetParent(form);
        root = tree->Items()->Add(nullptr, "Root");
        child = tree->Items()->AddChild(root, "Child");
        tree->Items()->Add(nullptr, "Second");
        // The nodes are added in code, so no form reader calls Loaded; it is called by hand to let
        // the tree take up the skin's item drawing.
        tree->Loaded();  // as after reading from a form description
        Process();
    }
    DiagPixel Client(int x, int y) {
        // Pending messages are handled first, so that a repaint still queued reaches the window
        // before its pixel is read.
        Process();
        return Decode(ClientPixel(tree->Handle(), x, y));
    }
    win::RECT ItemRect(fw::TTreeNode* node, bool textOnly) {
        win::RECT r{};
        const win::HTREEITEM id = node->ItemId();
        // TVM_GETITEMRECT reads the node's handle from the start of the very RECT it then fills,
        // so the handle's bytes go in first and the answer overwrites them.
        std::memcpy(static_cast<void*>(&r), &id, sizeof id);
        // A zero reply means the node is not shown, for instance a child of a collapsed node. An
        // empty rectangle is returned then, since r still holds the handle's bytes and these would
        // pass for coordinates.
        if (win::SendMessage(tree->Handle(), win::TVM_GETITEMRECT, textOnly ? 1 : 0,
                             reinterpret_cast<win::LPARAM>(&r)) == 0)
            return win::RECT{};
        return r;
    }

    TsTreeView* tree = nullptr;
    fw::TTreeNode* root = nullptr;
    fw::TTreeNode* child = nullptr;
};

TEST_F(TreeViewTest, SelectedNodeComesFromTheSelectionSection) {
    ASSERT_NE(nullptr, tree->ScrollHandler());
    tree->SetSelected(root);
    const win::RECT sel = ItemRect(root, true);
    ASSERT_GT(sel.right, sel.left);
    // Halfway down the node between its top and bottom insets, clear of the corners: with insets
    // of 2 and a node from 0 to 16 this is 0 + 2 + 12 / 2 = 8. One pixel in from the left then
    // meets the left border.
    const int midY = sel.top + diag::WT + (sel.bottom - sel.top - diag::WT - diag::WB) / 2;
    EXPECT_EQ(Diag(kSelection, 0, diag::L, diag::BordersMask), Client(sel.left + 1, midY));
    // The tree itself is in the edit section's colour; a node that is not selected lies on it.
    const win::RECT other = ItemRect(tree->Items()->Item(2), true);
    // Item(2) is Second, as the collapsed Child counts too: Root 0, Child 1, Second 2. Four pixels
    // right of its text lies bare background.
    EXPECT_EQ(Diag(kEdit, 0, diag::Back, diag::Colours),
              Client(other.right + 4, (other.top + other.bottom) / 2));
    // Focus alone moves the selection from state 0 to state 1; the node and the pixel stay the
    // same.
    tree->SetFocus();
    Process();
    EXPECT_EQ(Diag(kSelection, 1, diag::L, diag::BordersMask), Client(sel.left + 1, midY));
}

// A user handler that keeps the native drawing off: the skin paints no selection either.
class TreeViewUserHandler : public TreeViewTest {
public:
    void Owner(fw::TCustomTreeView*, fw::TTreeNode*, fw::TCustomDrawState, fw::TCustomDrawStage, bool&,
               bool& defaultDraw) {
        ++calls;
        // The flag goes back to the tree by reference: true lets the drawing go on, false ends it
        // for this node.
        defaultDraw = keepNative;
    }

protected:
    int calls = 0;
    bool keepNative = true;
};

TEST_F(TreeViewUserHandler, SavedHandlerRunsFirstAndMaySuppressTheSkin) {
    // Populate has already called Loaded once. The handler is set before the second call, because
    // that call is expected to keep it in SavedCustomDrawItem while the skin's own handler takes
    // the event.
    tree->OnAdvancedCustomDrawItem = fw::TTVAdvancedCustomDrawItemEvent(this, &TreeViewUserHandler::Owner);
    tree->Loaded();
    EXPECT_TRUE(tree->SavedCustomDrawItem ==
                fw::TTVAdvancedCustomDrawItemEvent(this, &TreeViewUserHandler::Owner));
    tree->SetSelected(root);
    const win::RECT sel = ItemRect(root, true);
    const int midY = (sel.top + sel.bottom) / 2;
    EXPECT_EQ(kSelection, Client(sel.left + 1, midY).section);
    EXPECT_GT(calls, 0);
    keepNative = false;
    // Changing keepNative repaints nothing by itself; without this the old selection would still
    // be on the screen.
    win::InvalidateRect(tree->Handle(), nullptr, win::TRUE);
    EXPECT_NE(kSelection, Client(sel.left + 1, midY).section);
}

TEST_F(TreeViewTest, ExpandsAndCollapsesByMouseAndKeys) {
    ASSERT_FALSE(root->Expanded());
    const win::RECT row = ItemRect(root, false);
    // The expand button of a top-level node sits in the middle of the first indent: an indent of
    // 19 gives x = 9. The row's rectangle supplies only the height.
    const win::POINT button = ClientPoint(tree->Handle(), tree->Indent() / 2, (row.top + row.bottom) / 2);
    Click(button);
    Process();
    EXPECT_TRUE(root->Expanded());
    // While Root was collapsed this rectangle would be empty, with right = 0.
    EXPECT_GT(ItemRect(child, true).right, 0);
    Click(button);
    Process();
    EXPECT_FALSE(root->Expanded());
    // The keys: right opens the selected node, left closes it.
    tree->SetFocus();
    // The arrow keys act on the selected node of the focused tree, so both are set before the
    // first key.
    tree->SetSelected(root);
    Process();
    PressKey(win::VK_RIGHT);
    EXPECT_TRUE(root->Expanded());
    PressKey(win::VK_LEFT);
    EXPECT_FALSE(root->Expanded());
}

TEST_F(TreeViewTest, VerticalBarIsSkinnedOnceTheNodesOverflow) {
    ASSERT_NE(nullptr, tree->ScrollHandler());
    EXPECT_FALSE(tree->ScrollHandler()->VertBar->Visible);
    // Root, Second and these 30 make 32 visible rows, far more than 150 pixels can hold; Child
    // stays hidden under Root.
    for (int i = 0; i < 30; ++i) tree->Items()->Add(nullptr, "node " + std::to_string(i));
    Process();
    ASSERT_TRUE(tree->ScrollHandler()->VertBar->Visible);
    const int edge = tree->ScrollHandler()->RightEdge;
    // Window coordinates, not client ones: the point is one pixel inside the top left corner of
    // the bar's 16-pixel upper button. With a width of 200 and an edge of 2 it is (183, 3).
    EXPECT_EQ(Diag(kBtnTop, 0, diag::TL, diag::BordersMask),
              Decode(WindowPixel(tree->Handle(), tree->Width() - edge - 16 + 1, edge + 1)));
}

TEST_F(TreeViewTest, RemovingTheSkinDetachesAndRestoresTheColours) {
    // The skin goes while the tree lives on, so the tree has to drop its scroll handler and take
    // back the system colours.
    manager->SetActive(false);
    Process();
    EXPECT_EQ(nullptr, tree->ScrollHandler());
    EXPECT_EQ(fw::clWindow, tree->Color());
    EXPECT_EQ(fw::clWindowText, tree->Font()->Color());
    tree->SetSelected(root);
    const win::RECT sel = ItemRect(root, true);
    EXPECT_NE(kSelection, Client(sel.left + 1, (sel.top + sel.bottom) / 2).section);
    EXPECT_NE(kEdit, Decode(WindowPixel(tree->Handle(), 0, tree->Height() / 2)).section);
}

TEST_F(TreeViewTest, NodeSearchIgnoresCaseAndTakesTheFirst) {
    EXPECT_EQ(nullptr, GetNodeByText(nullptr, "Root"));
    EXPECT_EQ(child, GetNodeByText(tree, "CHILD"));
    // A second match, added after the first and differing only in case, shows that the search
    // stops at the earlier node.
    fw::TTreeNode* again = tree->Items()->Add(nullptr, "child");
    EXPECT_EQ(child, GetNodeByText(tree, "child"));
    EXPECT_NE(again, GetNodeByText(tree, "child"));
    EXPECT_EQ(nullptr, GetNodeByText(tree, "missing"));
    tree->Items()->Clear();
    EXPECT_EQ(nullptr, GetNodeByText(tree, "Root"));
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// Both views come from form descriptions; a loaded tree paints its selection from the skin.
TEST_F(TreeViewTest, ViewsComeFromFormDescriptions) {
    // The reader creates components by class name, so both classes have to be registered before
    // the text is read.
    RegisterTreeView();
    RegisterListView();
    const std::string text =
        "object Form1: TForm\n"
        "  object T: TsTreeView\n    Left = 4\n    Top = 4\n    Width = 120\n    Height = 90\n  end\n"
        "  object L: TsListView\n    Left = 130\n    Top = 4\n    Width = 160\n    Height = 90\n"
        "    ViewStyle = vsReport\n    HighlightHeaders = False\n  end\n"
        "end\n";
    fw::TForm loaded(nullptr);
    fw::ReadComponentFromText(&loaded, text, "views.form");
    auto* t = dynamic_cast<TsTreeView*>(loaded.FindComponent("T"));
    auto* l = dynamic_cast<TsListView*>(loaded.FindComponent("L"));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(l, nullptr);
    // Nobody calls Loaded here: reading the form must have done so for the skin's handler to be in
    // place.
    EXPECT_TRUE(t->OnAdvancedCustomDrawItem ==
                fw::TTVAdvancedCustomDrawItemEvent(t, &TsTreeView::SkinCustomDrawItem));
    EXPECT_EQ("EDIT", t->SkinData()->SkinSection());
    EXPECT_EQ(fw::vsReport, l->ViewStyle());
    EXPECT_FALSE(l->HighlightHeaders());
}

}  // namespace
}  // namespace qorvel::test
