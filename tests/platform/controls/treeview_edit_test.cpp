// Tree-view label editing: the parent may refuse to begin, Enter ends with the new text (kept when
// the parent answers TRUE), Escape cancels, F2 and a second click on the selected label begin.
#include <cstring>

#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

// Drives label editing in a tree view through messages, simulated keys and a click, and checks the
// edit window, the stored label and the parent's part in it. The fixture makes a tree with one
// root item and answers notifications from refuse and accept, read when the notification arrives,
// so a test can change the parent's mind between two edits. The end notification leaves its text
// in ended, and Text() reads back what the tree kept.
class TreeEdit : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        tree = Make(WC_TREEVIEW, "", TVS_EDITLABELS | TVS_HASLINES, 10, 10, 200, 200, 80);
        TVINSERTSTRUCT ins;
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<LPSTR>("Канал 1");
        item =
            reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
        notifyAnswer = [this](NMHDR* h) -> LRESULT {
            if (h->code == TVN_BEGINLABELEDIT) return refuse ? TRUE : FALSE;
            if (h->code == TVN_ENDLABELEDIT) {
                auto* di = reinterpret_cast<NMTVDISPINFO*>(h);
                // A null text in the end notification means a cancelled edit; the marker keeps
                // that apart from an edit ended with an empty label.
                ended = di->item.pszText ? di->item.pszText : "<cancel>";
                return accept ? TRUE : FALSE;
            }
            return 0;
        };
    }
    std::string Text() {
        char buf[64] = {};
        TVITEM it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    HWND tree = nullptr;
    HTREEITEM item = nullptr;
    bool refuse = false, accept = true;
    std::string ended;
};

TEST_F(TreeEdit, EnterTakesTheTextEscapeCancels) {
    HWND edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)));
    ASSERT_TRUE(edit);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0)), edit);
    t::TypeText("Насос");
    t::PressKey(VK_RETURN);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(ended, "Насос");
    EXPECT_EQ(Text(), "Насос");
    EXPECT_EQ(GetFocus(), tree);
    SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item));
    t::TypeText("x");
    t::PressKey(VK_ESCAPE);
    EXPECT_EQ(ended, "<cancel>");
    EXPECT_EQ(Text(), "Насос");
    accept = false;
    SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item));
    t::TypeText("y");
    // FALSE asks to end the edit without cancelling, so the parent is sent "y" and its refusal
    // alone keeps the old label.
    EXPECT_TRUE(SendMessage(tree, TVM_ENDEDITLABELNOW, FALSE, 0));
    EXPECT_EQ(ended, "y");
    EXPECT_EQ(Text(), "Насос");
    refuse = true;
    EXPECT_EQ(SendMessage(tree, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)), 0);
}

TEST_F(TreeEdit, F2AndASecondClickOnTheSelectedLabelBeginEditing) {
    t::TestClock clock;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    SetFocus(tree);
    t::PressKey(VK_F2);
    HWND edit = reinterpret_cast<HWND>(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    // Closes the first edit, so that the check for no edit control after the click starts from a
    // clean state.
    t::PressKey(VK_ESCAPE);
    RECT r{};
    // TVM_GETITEMRECT reads the item handle from the first bytes of the RECT that it then fills,
    // so the handle goes in before the call.
    std::memcpy(static_cast<void*>(&r), &item, sizeof item);
    SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    t::Click(t::ClientPoint(tree, r.left + 5, (r.top + r.bottom) / 2));
    EXPECT_EQ(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);  // not before the double-click time
    clock.Advance(600);
    EXPECT_NE(SendMessage(tree, TVM_GETEDITCONTROL, 0, 0), 0);
}

}  // namespace
