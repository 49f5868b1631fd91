// Tree views: children added when a node first expands, the custom-draw events for the tree and
// each node, and editing a node's text in place.
#include <cstring>

#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

// Drives a native tree view and checks what its wrapper's events report. The fixture binds the
// expanding handler for each case, while the drawing and editing handlers are bound by the case
// that needs them. Every handler but the one that rewrites edited text adds a line to one log, so
// a case checks which events ran, for which node and in what order, by comparing the log as a
// whole. An extra event therefore fails a case just as a lost one does.
struct TreeSink : TObject {
    std::vector<std::string> log;
    void Expanding(TObject*, TTreeNode* node, bool& allow) {
        log.push_back("expanding " + node->Text());
        // Adds children only to an empty node, so a further expansion doesn't add the pair again.
        if (node->Count() == 0) {
            node->Owner()->AddChild(node, "ДТ1");
            node->Owner()->AddChild(node, "ДТ2");
        }
        allow = true;
    }
    void DrawItem(TCustomTreeView* tv, TTreeNode* node, TCustomDrawState, bool& def) {
        log.push_back("draw " + node->Text());
        if (node->Text() == "Датчики") tv->Canvas()->Font()->SetColor(clRed);
    }
    void Editing(TObject*, TTreeNode* node, bool& allow) {
        log.push_back("editing " + node->Text());
        allow = node->Text() != "Нельзя";
    }
    void Edited(TObject*, TTreeNode*, std::string& s) { s = "[" + s + "]"; }
};

class TreeExtras : public StdCtrlsTest {
protected:
    void SetUp() override {
        StdCtrlsTest::SetUp();
        tree = Add<TTreeView>(10, 10, 250, 200);
        // Label editing needs a writable tree; the editing case turns this back on at its end to
        // see the refusal.
        tree->SetReadOnly(false);
        tree->SetHideSelection(false);
        tree->OnExpanding = TTVExpandingEvent(&sink, &TreeSink::Expanding);
        Process();
    }
    TTreeView* tree = nullptr;
    TreeSink sink;
};

TEST_F(TreeExtras, ChildrenComeWhenANodeFirstExpands) {
    TTreeNode* lazy = tree->Items()->Add(nullptr, "Датчики");
    // The node has no children yet, so this flag is what gives it a button to click while Count
    // stays 0.
    lazy->SetHasChildren(true);
    EXPECT_TRUE(lazy->HasChildren());
    EXPECT_EQ(lazy->Count(), 0);
    Process();
    // The button is shown: a click on it expands the node, and the children arrive then.
    win::RECT r{};
    win::HTREEITEM h = lazy->ItemId();
    // TVM_GETITEMRECT reads the item's handle from the start of the same RECT it then fills, so
    // the handle must be copied in first. TRUE asks for the rectangle of the text alone.
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    win::SendMessage(tree->Handle(), win::TVM_GETITEMRECT, win::TRUE, reinterpret_cast<win::LPARAM>(&r));
    // The button lies left of the text, about half an indent away: an indent of 19 gives r.left -
    // 10.
    t::Click(At(tree, r.left - tree->Indent() / 2 - 1, (r.top + r.bottom) / 2));
    Process();
    EXPECT_EQ(sink.log, std::vector<std::string>{"expanding Датчики"});
    EXPECT_EQ(lazy->Count(), 2);
    EXPECT_TRUE(lazy->Expanded());
    // Asks the native control itself: one root and its two new children.
    EXPECT_EQ(win::SendMessage(tree->Handle(), win::TVM_GETCOUNT, 0, 0), 3);
}

TEST_F(TreeExtras, CustomDrawEventsSeeEachNode) {
    tree->Items()->Add(nullptr, "Насосы");
    tree->Items()->Add(nullptr, "Датчики");
    tree->OnCustomDrawItem = TTVCustomDrawItemEvent(&sink, &TreeSink::DrawItem);
    tree->Invalidate();
    // Paints at once, so the log is compared before Pump can bring another paint and more lines.
    win::UpdateWindow(tree->Handle());
    std::vector<std::string> expected{"draw Насосы", "draw Датчики"};
    EXPECT_EQ(sink.log, expected);
    t::Pump();
    win::RECT r{};
    win::HTREEITEM h = tree->Items()->Item(1)->ItemId();
    std::memcpy(static_cast<void*>(&r), &h, sizeof h);
    win::SendMessage(tree->Handle(), win::TVM_GETITEMRECT, win::TRUE, reinterpret_cast<win::LPARAM>(&r));
    bool red = false;
    // One clearly red pixel is enough, since smoothed glyph edges blend with the background.
    for (int x = r.left; x < r.right && !red; ++x)
        for (int y = r.top; y < r.bottom && !red; ++y) {
            win::COLORREF c = t::ClientPixel(tree->Handle(), x, y);
            red = win::GetRValue(c) > 200 && win::GetGValue(c) < 90 && win::GetBValue(c) < 90;
        }
    EXPECT_TRUE(red);
}

TEST_F(TreeExtras, EditingANodeRunsTheEvents) {
    TTreeNode* a = tree->Items()->Add(nullptr, "Насос");
    TTreeNode* b = tree->Items()->Add(nullptr, "Нельзя");
    tree->OnEditing = TTVEditingEvent(&sink, &TreeSink::Editing);
    tree->OnEdited = TTVEditedEvent(&sink, &TreeSink::Edited);
    tree->SetFocus();
    ASSERT_TRUE(a->EditText());
    EXPECT_TRUE(tree->IsEditing());
    t::TypeText("Клапан");
    t::PressKey(win::VK_RETURN);
    Process();
    EXPECT_EQ(a->Text(), "[Клапан]");
    EXPECT_FALSE(b->EditText());
    tree->SetReadOnly(true);
    EXPECT_FALSE(a->EditText());
    // The vetoed node is logged because its handler ran; the read-only attempt adds no third line,
    // so it's refused before the event.
    std::vector<std::string> expected{"editing Насос", "editing Нельзя"};
    EXPECT_EQ(sink.log, expected);
}

}  // namespace
