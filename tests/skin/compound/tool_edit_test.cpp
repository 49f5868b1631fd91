// The file and directory edits: files dropped on them (through the presenter's drop path), the
// file name rules, the dialog kinds, the before-dialog veto and the folder dialog the directory
// edit opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/vcl/forms.h"
#include "platform/controls/dialog.h"
#include "platform/shell/shlobj.h"
#include "platform/win/dragdrop.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/dialogs.h"
#include "skin/compound/path_dialog.h"
#include "skin/compound/shell_tree.h"
#include "skin/compound/tool_edit.h"
#include "skin/controls/bit_button.h"
#include "skin/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win_support.h"

namespace {

using namespace skin;

// Shows the file and directory edits on a real form over a temporary folder tree and checks what
// each ends up holding. Dropped files travel through the presenter to the window at the drop
// point. Dialogs are answered by a hook that must be set before DoClick, which returns only once
// the dialog is done. This recorder is shared by the edits a test makes: it counts drops, keeps
// the names passed before and after a dialog, and through `allow` decides whether the dialog may
// open.
struct Events : fw::TObject {
    int drops = 0;
    bool allow = true;
    std::vector<std::string> before, after;
    void Dropped(fw::TObject*) { ++drops; }
    void Before(fw::TObject*, std::string& name, bool& action) {
        before.push_back(name);
        // Written on each call, so the test can switch the veto between two clicks; the name is
        // left as it came.
        action = allow;
    }
    void After(fw::TObject*, std::string& name, bool& action) {
        // The outcome is folded into the entry, so one comparison checks both: an accepted "a.txt"
        // is kept as "a.txt ok", a cancelled one as "a.txt no".
        after.push_back(name + (action ? " ok" : " no"));
    }
};

class ToolEditTest : public qorvel::test::WindowTest {
protected:
    // The folders must exist before the shell environment names them, and the environment is set
    // before the library starts and the form is made, so both already see the temporary home.
    void SetUp() override {
        WindowTest::SetUp();
        fw::InitApplicationObjects();
        std::filesystem::create_directories(tmp / "home");
        std::filesystem::create_directories(tmp / "tree/Alpha");
        tmp.Write("mountinfo", "");
        for (const char* f : {"tree/a.txt", "tree/b.txt", "tree/Alpha/c.txt"}) tmp.Write(f, "x");
        win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
        SkinLibraryStartup();
        form = std::make_unique<fw::TForm>(nullptr);
        form->SetBounds(100, 100, 400, 200);
        form->Show();
    }
    // The hook goes first because its lambda refers to locals of a test body that has already
    // returned. The form, with the edits it owns, goes while the library is still up and `events`,
    // which their handlers point to, is still alive.
    void TearDown() override {
        win::SetDialogHook({});
        form.reset();
        SkinLibraryShutdown();
        win::SetShellEnvironment({});
        WindowTest::TearDown();
    }
    // The form owns the edit, so tests never delete it. Dropping stays off here: a test has to
    // call SetAcceptFiles itself.
    template <class T>
    T* Make() {
        auto* e = new T(form.get());
        e->SetParent(form.get());
        e->SetBounds(10, 10, 200, 21);
        e->OnDropFiles = fw::TNotifyEvent(&events, &Events::Dropped);
        e->OnBeforeDialog = TExecOpenDialogEvent(&events, &Events::Before);
        e->OnAfterDialog = TExecOpenDialogEvent(&events, &Events::After);
        return e;
    }
    // Drops the files in the middle of the edit; the target that took them (null: none).
    static win::HWND Drop(fw::TWinControl* edit, const std::vector<std::string>& files) {
        win::HWND target = win::presenter::DropFiles(qorvel::test::ClientPoint(edit->Handle(), 20, 8), files);
        // The target is taken first, then the queue is emptied, so a caller can check text and
        // counters straight away.
        qorvel::test::Pump();
        return target;
    }
    qorvel::test::TempFolder tmp{"tooledit"};
    std::unique_ptr<fw::TForm> form;
    Events events;
};

TEST_F(ToolEditTest, DroppedFilesFillTheFileNameEdit) {
    auto* edit = Make<TsFilenameEdit>();
    const std::vector<std::string> files{tmp / "tree/a.txt", tmp / "tree/b.txt", tmp / "tree/Alpha/c.txt"};
    EXPECT_EQ(Drop(edit, files), nullptr) << "files are refused until AcceptFiles";
    edit->SetAcceptFiles(true);
    EXPECT_EQ(Drop(edit, files), edit->Handle());
    EXPECT_EQ(edit->Text(), files[0]) << "without MultipleDirs only the first is taken";
    EXPECT_EQ(edit->DialogFiles()->Count(), 0);
    // Two drops were made, but the refused one raised nothing.
    EXPECT_EQ(events.drops, 1);
    // The registration survives a new window.
    edit->RecreateWnd();
    edit->HandleNeeded();
    // The options are a bit set: the OR adds multi-select and keeps the rest. MultipleDirs of this
    // edit follows that bit.
    edit->SetDialogOptions(edit->DialogOptions() | fw::OpenOption(fw::ofAllowMultiSelect));
    EXPECT_TRUE(edit->MultipleDirs());
    // The files go in reverse, so c.txt in the text shows that drop order counts, not name order.
    EXPECT_EQ(Drop(edit, {files[2], files[1], files[0]}), edit->Handle());
    EXPECT_EQ(edit->Text(), files[2]);
    ASSERT_EQ(edit->DialogFiles()->Count(), 3);
    EXPECT_EQ(edit->DialogFiles()->Get(1), files[1]);
    EXPECT_EQ(events.drops, 2);
    EXPECT_EQ(win::PendingDrops(), 0u) << "every drop is finished";
    // A name longer than the 254 characters an edit could once take arrives whole.
    const std::string deep =
        tmp.Write(std::string(120, 'd') + "/" + std::string(120, 'e') + "/file.txt", "x");
    // The part below the temporary folder is 120 + 1 + 120 + 9 = 250 characters, so the folder's
    // own path has to bring it past 254.
    ASSERT_GT(deep.size(), 254u);
    edit->SetDialogOptions(edit->DialogOptions() & ~fw::OpenOption(fw::ofAllowMultiSelect));
    Drop(edit, {deep});
    EXPECT_EQ(edit->Text(), deep);
    edit->SetAcceptFiles(false);
    EXPECT_EQ(Drop(edit, files), nullptr);
}

TEST_F(ToolEditTest, DroppedFilesGiveTheirFoldersToTheDirectoryEdit) {
    auto* edit = Make<TsDirectoryEdit>();
    edit->SetAcceptFiles(true);
    const std::string tree = tmp / "tree", alpha = tmp / "tree/Alpha";
    Drop(edit, {tmp / "tree/a.txt", alpha});
    // A dropped file stands for its folder, written with a closing slash; the second item is
    // ignored while MultipleDirs is off.
    EXPECT_EQ(edit->Text(), tree + "/");
    edit->SetMultipleDirs(true);
    Drop(edit, {alpha, tmp / "tree/Alpha/c.txt"});
    // New folders are appended to the text already there: "tree/" stays from the first drop, the
    // dropped folder Alpha is added without a slash, and c.txt adds "Alpha/" with one. The same
    // folder may thus appear twice.
    EXPECT_EQ(edit->Text(), tree + "/;" + alpha + ";" + alpha + "/");
    EXPECT_EQ(edit->GetLongName(), edit->Text());
    EXPECT_EQ(events.drops, 2);
}

TEST_F(ToolEditTest, FileNameRulesAndDialogKinds) {
    auto* edit = Make<TsFilenameEdit>();
    EXPECT_EQ(edit->Filter(), "All files (*.*)|*.*");
    EXPECT_EQ(edit->DialogOptions(), fw::OpenOption(fw::ofHideReadOnly) | fw::OpenOption(fw::ofEnableSizing));
    EXPECT_EQ(edit->DefBmpID(), 0);
    for (const char* bad : {"a?.txt", "*.txt", "/tmp/x|y"}) {
        try {
            edit->SetFileName(bad);
            ADD_FAILURE() << bad << " was taken";
        } catch (const fw::Exception& e) {
            EXPECT_EQ(e.Message(), "Invalid file name");
        }
    }
    // An empty name is allowed; an exception here would fail the test.
    edit->SetFileName("");
    edit->SetFileName(tmp / "tree/a.txt");
    EXPECT_EQ(edit->FileName(), tmp / "tree/a.txt");
    EXPECT_NE(dynamic_cast<TsOpenDialog*>(edit->Dialog()), nullptr);
    EXPECT_EQ(static_cast<TsOpenDialog*>(edit->Dialog())->ZipShowing(), zsAsFile);
    // Set on the first dialog, so the loop below can show that these values outlive a change of
    // kind.
    edit->SetFilter("Text (*.txt)|*.txt");
    edit->SetInitialDir(tmp / "tree");
    edit->Dialog()->SetFileName("kept.txt");
    struct Kind {
        TFileDialogKind kind;
        const char* cls;
    } kinds[] = {{dkSave, "TsSaveDialog"},
                 {dkOpenPicture, "TOpenPictureDialog"},
                 {dkSavePicture, "TSavePictureDialog"},
                 {dkOpen, "TsOpenDialog"}};
    // The edit starts with an open dialog, so dkOpen comes last to make it a real change too.
    // Dialog() is asked for anew each time because another class means another object.
    for (const Kind& k : kinds) {
        edit->SetDialogKind(k.kind);
        EXPECT_EQ(edit->Dialog()->ClassName(), k.cls);
        EXPECT_EQ(edit->Dialog()->Owner(), edit);
        EXPECT_EQ(edit->Filter(), "Text (*.txt)|*.txt");
        EXPECT_EQ(edit->InitialDir(), tmp / "tree");
        EXPECT_EQ(edit->Dialog()->FileName(), "kept.txt");
    }
    // The base's name routines are abstract.
    TsFileDirEdit base(nullptr);
    EXPECT_THROW(base.GetLongName(), fw::EAbstractError);
    EXPECT_THROW(base.ReceptFileDir("x"), fw::EAbstractError);
}

TEST_F(ToolEditTest, BeforeDialogCanStopTheDialog) {
    auto* edit = Make<TsFilenameEdit>();
    edit->SetText(tmp / "tree/a.txt");
    int dialogs = 0;
    win::SetDialogHook([&](win::HWND dlg) {
        ++dialogs;
        // Posted rather than sent, so the hook returns before the dialog handles the close.
        win::PostMessage(dlg, win::WM_CLOSE, 0, 0);
    });
    events.allow = false;
    edit->DoClick();
    EXPECT_EQ(dialogs, 0);
    // The handler is asked even when it refuses, and gets the edit's current text.
    EXPECT_EQ(events.before, std::vector<std::string>{tmp / "tree/a.txt"});
    EXPECT_TRUE(events.after.empty());
    events.allow = true;
    edit->DoClick();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(edit->InitialDir(), tmp / "tree/") << "the dialog starts in the name's folder";
    EXPECT_EQ(events.after, std::vector<std::string>{tmp / "tree/a.txt no"})
        << "cancelled: the name it started from";
    EXPECT_EQ(edit->Text(), tmp / "tree/a.txt");
}

TEST_F(ToolEditTest, DirectoryEditOpensTheFolderDialogAndTakesItsFolder) {
    auto* edit = Make<TsDirectoryEdit>();
    edit->SetRoot(tmp / "tree");
    edit->SetNoChangeDir(true);
    edit->SetDialogText("Pick a folder");
    // This folder is never created.
    edit->SetText(tmp / "missing");
    // These start with values the checks below reject, so a hook that never ran cannot pass.
    std::string startPath = "?", label;
    bool createVisible = true;
    win::SetDialogHook([&](win::HWND) {
        // The form is reachable through the compound state only while the dialog is open, so it
        // has to be inspected and answered inside the hook.
        ASSERT_NE(CompoundState().PathDialogForm, nullptr);
        TsShellTreeView* tree = CompoundState().PathDialogForm->sShellTreeView1;
        startPath = tree->Path();
        createVisible = CompoundState().PathDialogForm->sBitBtn3->Visible();
        tree->SetPath(tmp / "tree/Alpha");
        CompoundState().PathDialogForm->SetModalResult(fw::mrOk);
    });
    // Assigns the whole set, leaving sdPrompt as its only member.
    edit->SetDialogOptions(1u << sdPrompt);  // no Create button
    edit->DoClick();
    EXPECT_EQ(startPath, tmp / "tree") << "a missing folder opens the tree at its root";
    EXPECT_FALSE(createVisible);
    EXPECT_EQ(CompoundState().PathDialogForm, nullptr) << "the form is freed";
    EXPECT_EQ(edit->Text(), tmp / "tree/Alpha");
    EXPECT_EQ(edit->InitialDir(), tmp / "tree/Alpha");
    EXPECT_EQ(events.after, std::vector<std::string>{tmp / "tree/Alpha ok"});
    // Cancel keeps the text.
    win::SetDialogHook([&](win::HWND) { CompoundState().PathDialogForm->SetModalResult(fw::mrCancel); });
    edit->DoClick();
    EXPECT_EQ(edit->Text(), tmp / "tree/Alpha");
}

}  // namespace

namespace {

TEST_F(ToolEditTest, FormDescriptionSetsTheEdits) {
    const std::string text =
        "object Form1: TForm\n"
        "  object FileEdit1: TsFilenameEdit\n"
        "    Width = 200\n"
        "    AcceptFiles = True\n"
        "    DialogKind = dkSave\n"
        "    Filter = 'Data (*.csv)|*.csv'\n"
        "    FilterIndex = 2\n"
        "    DialogTitle = 'Export to'\n"
        "  end\n"
        "  object DirEdit1: TsDirectoryEdit\n"
        "    Top = 40\n"
        "    DialogOptions = [sdPrompt]\n"
        "    DialogText = 'Where'\n"
        "    MultipleDirs = True\n"
        "    ShowRootBtns = True\n"
        "  end\n"
        "end\n";
    // Owned by the application, so it is still freed at the end if an ASSERT leaves the test
    // before the delete.
    fw::TForm* read = new fw::TForm(fw::Application);
    fw::ReadComponentFromText(read, text, "tool_edit.form");
    auto* file = dynamic_cast<TsFilenameEdit*>(read->FindComponent("FileEdit1"));
    auto* dir = dynamic_cast<TsDirectoryEdit*>(read->FindComponent("DirEdit1"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(dir, nullptr);
    EXPECT_TRUE(file->AcceptFiles());
    EXPECT_EQ(file->DialogKind(), dkSave);
    EXPECT_EQ(file->Dialog()->ClassName(), "TsSaveDialog");
    // DialogKind stands before Filter in the text, so the filter is read after the kind has been
    // chosen.
    EXPECT_EQ(file->Filter(), "Data (*.csv)|*.csv");
    EXPECT_EQ(file->FilterIndex(), 2);
    EXPECT_EQ(file->DialogTitle(), "Export to");
    EXPECT_EQ(dir->DialogOptions(), 1u << sdPrompt);
    EXPECT_EQ(dir->DialogText(), "Where");
    EXPECT_TRUE(dir->MultipleDirs());
    EXPECT_TRUE(dir->ShowRootBtns());
    // The description does not name a root, so this is the edit's default.
    EXPECT_EQ(dir->Root(), "rfDesktop");
    delete read;
}

}  // namespace
