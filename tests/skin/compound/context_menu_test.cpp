// The shell's context menu on a control: the command chosen in the menu runs through the view's
// command verbs, or the view does it itself; verbs by name; the menu object is reachable only
// while the menu is tracked.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/shell/shlobj.h"
#include "skin/compound/compound_state.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_folder.h"
#include "tests/skin/library_state_test.h"
#include "tests/support/idle_script.h"
#include "tests/support/temp_folder.h"

using namespace skin;
namespace fs = std::filesystem;

namespace {

// One full press, down then up, sent through the presenter as the user's keyboard would.
void Key(win::UINT vk) {
    win::presenter::Key(vk, true);
    win::presenter::Key(vk, false);
}

// A view that answers the command verbs and handles "rename" itself.
class Viewer : public fw::TWinControl, public ImvShellCommandVerb {
    FW_CLASS(Viewer, fw::TWinControl)
public:
    using fw::TWinControl::TWinControl;
    // Only "rename" comes back handled. For any other verb Handled is false, which leaves the work
    // to the caller, so "delete" really removes the file.
    void ExecuteCommand(const std::string& Verb, bool& Handled) override {
        log.push_back("execute " + Verb);
        Handled = Verb == "rename";
    }
    // Shares the log with ExecuteCommand, so a single comparison proves both the order of the two
    // calls and the outcome.
    void CommandCompleted(const std::string& Verb, bool Succeeded) override {
        log.push_back("completed " + Verb + (Succeeded ? " ok" : " failed"));
    }
    std::vector<std::string> log;
};

// Each test gets two files in a temporary tree, a root folder object for that tree and a visible
// form with the viewer on it. The shell's home is redirected into the same temporary folder, so a
// deleted file ends up in a trash the test can look into.
class ContextMenus : public qorvel::test::SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        fs::create_directories(tmp / "home");
        tmp.Write("tree/doomed.txt", "x");
        tmp.Write("tree/kept.txt", "x");
        win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
        ShellCtrlsStartup();
        form = new fw::TForm(fw::Application);
        form->SetBounds(10, 10, 300, 200);
        viewer = new Viewer(form);
        viewer->SetParent(form);
        viewer->SetBounds(0, 0, 200, 100);
        form->Show();
        std::string text = tmp / "tree";
        root = CreateFolderForRoot(nullptr, "", text);
    }
    void TearDown() override {
        // Items were built on `root`, so they go before it. The form goes while the shell controls
        // are still started, and the environment is reset after their shutdown.
        for (TmvShellFolder* f : items) delete f;
        delete root;
        delete form;
        ShellCtrlsShutdown();
        win::SetShellEnvironment({});
        SkinLibraryTest::TearDown();
    }
    // Parses the name relative to `root` and wraps the resulting id in a folder object. The id is
    // freed here; the folder is kept in `items` and deleted by TearDown, so callers must not
    // delete it.
    TmvShellFolder* Item(const std::string& name) {
        win::LPITEMIDLIST id = nullptr;
        EXPECT_EQ(root->ShellFolder->ParseDisplayName(nullptr, nullptr, name, nullptr, &id, nullptr),
                  win::S_OK);
        auto* f = new TmvShellFolder(root, id, nullptr);
        DisposePIDL(id);
        items.push_back(f);
        return f;
    }

    qorvel::test::TempFolder tmp{"menus"};
    fw::TForm* form = nullptr;
    Viewer* viewer = nullptr;
    TmvShellFolder* root = nullptr;
    std::vector<TmvShellFolder*> items;
};

TEST_F(ContextMenus, ChosenCommandRunsThroughTheViewsVerbs) {
    TmvShellFolder* doomed = Item("doomed.txt");
    // Sampled inside the first script step, because the menu object is gone again by the time
    // InvokeContextMenu returns.
    bool trackedWithMenuObject = false;
    qorvel::test::Script script;
    // The steps are queued before the menu opens: InvokeContextMenu holds the test until the menu
    // closes, so the keys have to come from the script.
    script.Then([&] {
        trackedWithMenuObject = CompoundState().ActiveContextMenu2 != nullptr;
        Key(win::VK_DOWN);  // Open
    });
    script.Then([] { Key(win::VK_DOWN); });  // Rename
    script.Then([] { Key(win::VK_DOWN); });  // Delete
    script.Then([] { Key(win::VK_RETURN); });
    InvokeContextMenu(viewer, doomed, 10, 10);
    EXPECT_FALSE(script.overran);
    EXPECT_TRUE(trackedWithMenuObject);
    EXPECT_EQ(CompoundState().ActiveContextMenu2, nullptr) << "cleared once the menu is gone";
    // The viewer left "delete" unhandled, so the command itself ran between these two entries.
    EXPECT_EQ(viewer->log, (std::vector<std::string>{"execute delete", "completed delete ok"}));
    EXPECT_FALSE(fs::exists(tmp / "tree/doomed.txt"));
    EXPECT_TRUE(fs::exists(tmp / "home/.local/share/Trash/files/doomed.txt"));
}

TEST_F(ContextMenus, ViewHandlesRenameItselfAndCancelRunsNothing) {
    TmvShellFolder* kept = Item("kept.txt");
    {
        // The inner block ends this script before the next one is set up.
        qorvel::test::Script script;
        script.Then([] { Key(win::VK_DOWN); });
        script.Then([] { Key(win::VK_DOWN); });
        script.Then([] { Key(win::VK_RETURN); });
        InvokeContextMenu(viewer, kept, 10, 10);
        EXPECT_FALSE(script.overran);
    }
    // Completion is reported as successful for a verb the view handled itself, and since the
    // viewer only logs, the file keeps its name.
    EXPECT_EQ(viewer->log, (std::vector<std::string>{"execute rename", "completed rename ok"}));
    EXPECT_TRUE(fs::exists(tmp / "tree/kept.txt"));
    // Drops the rename entries so that the emptiness check below speaks only for the cancelled
    // menu.
    viewer->log.clear();
    {
        qorvel::test::Script script;
        script.Then([] { Key(win::VK_ESCAPE); });
        InvokeContextMenu(viewer, kept, 10, 10);
    }
    EXPECT_TRUE(viewer->log.empty()) << "a cancelled menu runs no command";
    InvokeContextMenu(viewer, nullptr, 0, 0);  // nothing for no item

    // A verb by name, as the list view's Alt+Enter runs "properties".
    std::vector<win::LaunchRequest> launched;
    // The launcher records the request and reports success, so no program is started. The previous
    // launcher is put back before the first ASSERT, which could leave the test early while the
    // shell still held a lambda referring to `launched`.
    auto old = win::SetShellLauncher([&](const win::LaunchRequest& r) {
        launched.push_back(r);
        return true;
    });
    InvokeVerb(kept, "properties");
    // A null item must launch nothing, so the count below stays at one.
    InvokeVerb(nullptr, "properties");
    win::SetShellLauncher(old);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].verb, "properties");
    EXPECT_EQ(launched[0].target, tmp / "tree/kept.txt");
}

}  // namespace
