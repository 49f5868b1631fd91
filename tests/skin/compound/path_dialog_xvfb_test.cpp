// The folder dialog on a real X server (a private Xvfb), driven by input as a person would drive
// it: browse to a folder, create a folder, name it, OK; Cancel; the root buttons. The dialog is
// shot in the Daylight skin (<build>/screenshots/path_dialog_Daylight.png for a reviewer).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "platform/controls/commctrl.h"
#include "platform/shell/shellapi.h"
#include "platform/win/presenter.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/path_dialog.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/shell_tree.h"
#include "skin/controls/bit_button.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/idle_script.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x11_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace skin;

// The chooser's form while it shows, else null.
TPathDialogForm* ShownForm() {
    // Asked anew in every step, because the form exists just while Execute runs: the pointer is
    // null before it and null again once it has returned.
    return CompoundState().PathDialogForm;
}

using win::presenter::MouseButton;

// Gives each test a small folder tree of its own, a shell environment inside the temporary folder
// and a loaded skin. The tests queue their clicks and keys as script steps before they call
// Execute, since Execute blocks until the dialog closes.
class PathDialogOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    PathDialogOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        // The base set-up can end early, and everything below needs what it prepares.
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        // The dialogs are rooted at "tree": Alpha with Inner inside it, and an empty Beta. The
        // home folder lies outside that root.
        fs::create_directories(tmp / "home");
        fs::create_directories(tmp / "tree/Alpha/Inner");
        fs::create_directories(tmp / "tree/Beta");
        tmp.Write("mountinfo", "");
        // Points the shell at the temporary home folder and the empty mountinfo file, so what the
        // tree offers does not depend on the machine the test runs on.
        win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
        SkinLibraryStartup();
        // A message is recorded and answered with mrOk at once. A real message box would wait for
        // a click that no script step makes.
        oldDlg_ = SetMessageDlgHandler([this](const std::string& msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages.push_back(msg);
            return mrOk;
        });
        manager = diag::LoadDiagnostic("Daylight");
    }
    void TearDown() override {
        if (!ServerUp()) return;
        // The manager goes while the skin library is still started; the message handler is put
        // back next, and the base tears down last.
        manager.reset();
        SetMessageDlgHandler(oldDlg_);
        SkinLibraryShutdown();
        win::SetShellEnvironment({});
        OnScreenTest::TearDown();
    }

    // Feeds the presenter a move, a press and a release at one screen point. The scripts look at
    // the effect of a click in a later step, after the dialog's loop has run again.
    static void Click(win::POINT p) {
        win::presenter::MouseMove(p);
        win::presenter::MouseButtonEvent(MouseButton::Left, true, p);
        win::presenter::MouseButtonEvent(MouseButton::Left, false, p);
    }
    static win::POINT CentreOf(win::HWND h) {
        win::RECT r{};
        win::GetWindowRect(h, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The middle of a node's text on the screen.
    static win::POINT NodePoint(TsShellTreeView* tree, fw::TTreeNode* node) {
        // The rectangle serves both ways: its first bytes carry the item handle in, and the
        // message overwrites it with the item's bounds.
        win::RECT r{};
        const win::HTREEITEM item = node->ItemId();
        std::memcpy(static_cast<void*>(&r), &item,
                    sizeof item);  // the message takes the item in the rectangle
        // TRUE asks for the bounds of the text alone, so the point worked out from them cannot
        // fall on the expand button or the icon.
        win::SendMessage(tree->Handle(), win::TVM_GETITEMRECT, win::TRUE, reinterpret_cast<win::LPARAM>(&r));
        // Six pixels in from the left edge of the text and half way down, which hits even a short
        // name. The point is in the tree's client coordinates until ClientToScreen converts it for
        // Click.
        win::POINT p{r.left + 6, (r.top + r.bottom) / 2};
        win::ClientToScreen(tree->Handle(), &p);
        return p;
    }
    // Looks at direct children only and returns the first match. A null parent or an unknown name
    // gives null, which NodePoint does not accept.
    static fw::TTreeNode* Child(fw::TTreeNode* parent, const std::string& text) {
        for (int i = 0; parent && i < parent->Count(); ++i)
            if (parent->Item(i)->Text() == text) return parent->Item(i);
        return nullptr;
    }
    // Steps that wait for the shown dialog (the first idle moments come before it is on screen).
    static void WaitForDialog(qorvel::test::Script& script) {
        // Has to be called before a test adds its own steps, as those use the form without waiting
        // for it.
        for (int i = 0; i < 3; ++i) script.Then([] { qorvel::x11test::PumpOnce(); });
    }

    qorvel::test::TempFolder tmp{"pathdlg"};
    std::unique_ptr<TsSkinManager> manager;
    std::vector<std::string> messages;

private:
    TMessageDlgHandler oldDlg_;
};

// The steps store what they see in locals, and the checks follow once Execute has returned. OK is
// clicked twice: the first click ends the name edit, the second closes the dialog.
TEST_F(PathDialogOnScreen, BrowseCreateNameAndOk) {
    TsPathDialog dialog(nullptr);
    dialog.SetRoot(tmp / "tree");
    dialog.SetPath(".");  // "." starts at the first node, as a missing folder does
    bool okAtStart = true, createAtStart = true, editing = false, openAfterFirstOk = false;
    std::string firstPath;
    qorvel::test::Script script;
    WaitForDialog(script);
    script.Then([&] {
        ASSERT_TRUE(ShownForm());
        TsShellTreeView* tree = ShownForm()->sShellTreeView1;
        // Read before the click below moves the selection from the first node to Alpha.
        firstPath = tree->Path();
        okAtStart = ShownForm()->sBitBtn1->Enabled();
        createAtStart = ShownForm()->sBitBtn3->Enabled();
        Click(NodePoint(tree, Child(tree->Items()->GetFirstNode(), "Alpha")));
    });
    // Alpha is selected by now, so the new folder is made inside it, under a default name and with
    // that name open for editing.
    script.Then([&] { Click(CentreOf(ShownForm()->sBitBtn3->Handle())); });  // Create
    script.Then([&] {
        // The state is read before any typing. The typed text replaces the whole default name,
        // which is why the folder ends up as "Made".
        editing = ShownForm()->sShellTreeView1->IsEditing();
        win::presenter::TypeText("Made");
    });
    script.Then([&] { Click(CentreOf(ShownForm()->sBitBtn1->Handle())); });  // OK ends the edit
    script.Then([&] {
        openAfterFirstOk = ShownForm() && ShownForm()->Visible();
        ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
        // Lets the server catch up with the drawing sent so far, so that the screenshot holds the
        // finished dialog.
        win::x11::Sync();
        qorvel::x11test::Screenshot shot;
        if (qorvel::x11test::TakeScreenshot(&shot))
            qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/path_dialog_Daylight.png",
                                   shot.pixels.data(), shot.width, shot.height);
        Click(CentreOf(ShownForm()->sBitBtn1->Handle()));  // OK closes
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(ShownForm(), nullptr);
    EXPECT_EQ(firstPath, tmp / "tree") << "without a path the first node is selected";
    EXPECT_TRUE(okAtStart);
    EXPECT_TRUE(createAtStart);
    EXPECT_TRUE(editing) << "the new folder's name is being edited";
    EXPECT_TRUE(openAfterFirstOk) << "OK while editing only ends the edit";
    EXPECT_TRUE(fs::is_directory(tmp / "tree/Alpha/Made"));
    // Ending the edit must rename the folder made by Create. A leftover "New folder1" would mean
    // that a second folder had been made.
    EXPECT_FALSE(fs::exists(tmp / "tree/Alpha/New folder1"));
    EXPECT_EQ(dialog.Path(), tmp / "tree/Alpha/Made");
    EXPECT_TRUE(messages.empty());
}

// Covers the edit that is under way when Cancel is clicked: that click leaves the dialog open,
// Escape ends the edit, and the next Cancel closes the dialog.
TEST_F(PathDialogOnScreen, CreateNumbersNewFoldersAndCancelReturnsNothing) {
    // Takes number 1 beforehand, so Create has to go on to "New folder2".
    fs::create_directories(tmp / "tree/Beta/New folder1");
    TsPathDialog dialog(nullptr);
    dialog.SetRoot(tmp / "tree");
    dialog.SetPath(tmp / "tree/Beta");
    dialog.SetNoChangeDir(true);
    bool stillOpen = false;
    std::string selected;
    qorvel::test::Script script;
    WaitForDialog(script);
    // No click into the tree is needed first: SetPath has already selected Beta.
    script.Then([&] { Click(CentreOf(ShownForm()->sBitBtn3->Handle())); });  // Create: New folder2
    script.Then([&] { Click(CentreOf(ShownForm()->sBitBtn2->Handle())); });  // Cancel while editing
    script.Then([&] {
        stillOpen = ShownForm() && ShownForm()->Visible();
        selected = ShownForm()->sShellTreeView1->Path();
        win::presenter::Key(win::VK_ESCAPE, true);  // the edit ends, the name stays
        win::presenter::Key(win::VK_ESCAPE, false);
    });
    // The same button as before, but with no edit under way it now closes the dialog, and Execute
    // returns false.
    script.Then([&] { Click(CentreOf(ShownForm()->sBitBtn2->Handle())); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(script.overran);
    EXPECT_TRUE(stillOpen) << "Cancel while editing keeps the dialog open";
    EXPECT_EQ(selected, tmp / "tree/Beta/New folder2");
    EXPECT_TRUE(fs::is_directory(tmp / "tree/Beta/New folder2"));
    EXPECT_EQ(dialog.Path(), tmp / "tree/Beta") << "Cancel leaves the path alone";
}

// Two steps: a click on a root button, then a look at the tree and buttons it leaves, with the
// resizing done on the same open form.
TEST_F(PathDialogOnScreen, RootButtonsReRootTheTreeAndVirtualFoldersDisableOk) {
    TsPathDialog dialog(nullptr);
    dialog.SetRoot(tmp / "tree");
    dialog.SetShowRootBtns(true);
    int buttons = 0, treeShift = 0;
    bool okOnComputer = true, createOnComputer = true;
    std::string rootAfterClick, caption;
    bool okKeptCorner = false, createKeptLeft = false;
    int treeGrew = 0;
    std::pair<int, int> smallest;
    qorvel::test::Script script;
    WaitForDialog(script);
    script.Then([&] {
        TsScrollBox* box = ShownForm()->sScrollBox1;
        buttons = box->ControlCount();
        // The tree's left edge is taken to be 8 without the button column, so the expected shift
        // of 101 + 4 puts it at 113.
        treeShift = ShownForm()->sShellTreeView1->Left() - 8;
        fw::TControl* computer = box->Controls(1);
        caption = computer->Caption();
        // The button is positioned relative to the scroll box, so its centre is converted to the
        // screen through the box's handle.
        win::POINT p{computer->Left() + computer->Width() / 2, computer->Top() + computer->Height() / 2};
        win::ClientToScreen(box->Handle(), &p);
        Click(p);
    });
    script.Then([&] {
        // After the click the root is a special folder's name instead of a path on disk, so there
        // is no directory for OK to return or for Create to work in.
        rootAfterClick = ShownForm()->sShellTreeView1->Root();
        okOnComputer = ShownForm()->sBitBtn1->Enabled();
        createOnComputer = ShownForm()->sBitBtn3->Enabled();
        // Resizing: the tree stretches, the buttons keep to the bottom edge, and the form keeps
        // its minimum size.
        fw::TForm* form = ShownForm();
        // OK's distances from the right and bottom edges before the resize. Growing the form by 60
        // and 40 must leave both as they are.
        const int okFromRight = form->ClientWidth() - ShownForm()->sBitBtn1->Left();
        const int okFromBottom = form->ClientHeight() - ShownForm()->sBitBtn1->Top();
        const int treeWidth = ShownForm()->sShellTreeView1->Width();
        form->SetBounds(form->Left(), form->Top(), form->Width() + 60, form->Height() + 40);
        okKeptCorner = form->ClientWidth() - ShownForm()->sBitBtn1->Left() == okFromRight &&
                       form->ClientHeight() - ShownForm()->sBitBtn1->Top() == okFromBottom;
        createKeptLeft = ShownForm()->sBitBtn3->Left() == 12;
        treeGrew = ShownForm()->sShellTreeView1->Width() - treeWidth;
        // Far below the minimum on purpose: the form must stop at 275 by 250.
        form->SetBounds(form->Left(), form->Top(), 100, 100);
        smallest = {form->Width(), form->Height()};
        Click(CentreOf(ShownForm()->sBitBtn2->Handle()));
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(script.overran);
    EXPECT_EQ(buttons, 4);
    EXPECT_EQ(treeShift, 101 + 4) << "the tree moves right of the button column";
    EXPECT_EQ(caption, "Computer");
    EXPECT_EQ(rootAfterClick, "rfMyComputer");
    EXPECT_FALSE(okOnComputer) << "the computer is no directory";
    EXPECT_FALSE(createOnComputer);
    EXPECT_TRUE(okKeptCorner);
    EXPECT_TRUE(createKeptLeft);
    EXPECT_EQ(treeGrew, 60);
    EXPECT_EQ(smallest, std::make_pair(275, 250));
}

}  // namespace
