// The shell views deleted by a plain delete from their own events, raised by a user's keys and
// clicks: the tree's selection and expansion (and the folders listed as a folder first opens),
// the list's renaming in place and its order chosen by a column's header survive it and touch
// nothing of what went, and so does the combo box's choice by a key; the tree's
// window made again, which goes on with the tree, stops a build with its checks at once with the
// way out ("use Free()"). Run under the address sanitizer, a use of freed memory fails the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_list.h"
#include "skin/compound/shell_tree.h"
#include "tests/skin/compound/free_rows.h"
#include "tests/skin/library_state_test.h"
#include "tests/support/temp_folder.h"

namespace qorvel::test {
namespace {

using namespace skin;
namespace fs = std::filesystem;
using free_rows::Bind;
using free_rows::Freer;
using free_rows::How;

// A shown form over a temporary tree of folders: shown/Alpha/Inner and shown/Beta.
class ShellDelete : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        fs::create_directories(tmp / "home");
        fs::create_directories(tmp / "shown/Alpha/Inner");
        fs::create_directories(tmp / "shown/Beta");
        tmp.Write("mountinfo", "");
        win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
        ShellCtrlsStartup();
        NewForm();
    }
    void TearDown() override {
        if (!formWatch->Freed()) delete form;
        formWatch.reset();
        free_rows::Process();
        ShellCtrlsShutdown();
        win::SetShellEnvironment({});
        SkinLibraryTest::TearDown();
    }
    // A shown form for the views, watched; made again when a case's handler freed the last one.
    void NewForm() {
        form = new fw::TForm(fw::Application);
        form->SetBounds(10, 10, 500, 360);
        form->Show();
        formWatch = std::make_unique<fw::TFreeWatch>(form);
    }
    template <class T>
    T* Place() {
        auto* c = new T(form);
        c->SetBounds(10, 10, 300, 240);
        c->SetParent(form);
        c->SetRoot(tmp / "shown");
        free_rows::Process();
        return c;
    }

    TempFolder tmp{"shelldelete"};
    fw::TForm* form = nullptr;
    std::unique_ptr<fw::TFreeWatch> formWatch;
};

// What the user does to the tree (focused, its root chosen) and the event that handler deletes in.
struct TreeCase {
    const char* name;
    std::function<void(TsShellTreeView*, Freer&)> bind;
    std::vector<win::UINT> keys;
};

std::vector<TreeCase> TreeCases() {
    using T = TsShellTreeView;
    return {
        {"ChangingBySelection", [](T* t, Freer& f) { Bind(t->OnChanging, f); }, {win::VK_DOWN}},
        {"ChangeBySelection", [](T* t, Freer& f) { Bind(t->OnChange, f); }, {win::VK_DOWN}},
        {"ExpandingAFolder", [](T* t, Freer& f) { Bind(t->OnExpanding, f); }, {win::VK_DOWN, win::VK_RIGHT}},
        {"AddFolderAsAFolderFirstOpens",
         [](T* t, Freer& f) { Bind(t->OnAddFolder, f); },
         {win::VK_DOWN, win::VK_RIGHT}},
        {"ExpandedAFolder", [](T* t, Freer& f) { Bind(t->OnExpanded, f); }, {win::VK_DOWN, win::VK_RIGHT}},
        {"CollapsingTheRoot", [](T* t, Freer& f) { Bind(t->OnCollapsing, f); }, {win::VK_LEFT}},
        {"CollapsedTheRoot", [](T* t, Freer& f) { Bind(t->OnCollapsed, f); }, {win::VK_LEFT}},
    };
}

class ShellTreeDelete : public ShellDelete, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

// The handler deletes the tree (or its form) as the user's key raises its event: the key's work
// ends there, and the rest of the keys find nothing of the tree.
TEST_P(ShellTreeDelete, HandlerDeletesTheTreeOrItsFormFromTheUsersKeys) {
    const TreeCase c = TreeCases()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    auto* tree = Place<TsShellTreeView>();
    fw::TTreeNode* root = tree->Items()->GetFirstNode();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->Expanded());
    ASSERT_TRUE(root->Selected());
    tree->SetFocus();
    free_rows::Process();
    Freer freer{std::get<1>(GetParam()) ? static_cast<fw::TComponent*>(form) : tree, How::Delete};
    c.bind(tree, freer);
    const fw::TFreeWatch watch(freer.victim);
    for (win::UINT vk : c.keys) {
        free_rows::Press(vk);
        if (watch.Freed()) break;
    }
    EXPECT_TRUE(freer.ran) << c.name;
    EXPECT_TRUE(watch.Freed()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Events, ShellTreeDelete,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(TreeCases().size())),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& p) {
                             return std::string(
                                        TreeCases()[static_cast<std::size_t>(std::get<0>(p.param))].name) +
                                    (std::get<1>(p.param) ? "_Form" : "_Tree");
                         });

// The names the list shows, in its order.
std::vector<std::string> Shown(TmvCustomShellListView* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->FolderCount(); ++i) names.push_back(list->GetFolder(i)->DisplayName(seShow));
    return names;
}

// The program's comparison of two items, by their captions, last first.
struct Backwards {
    std::vector<int> columns;
    void Compare(fw::TObject*, fw::TListItem* a, fw::TListItem* b, int column, int& result) {
        columns.push_back(column);
        EXPECT_NE(a->Data(), nullptr);
        result = b->Caption().compare(a->Caption());
    }
};

// A click on a column's header orders the list by the program's OnCompare, told the column; the
// folder chosen stays chosen, and the order holds when the folder is listed again. Without
// OnCompare the list keeps the shell's order.
TEST_F(ShellDelete, ColumnClickOrdersTheListByOnCompare) {
    auto* list = Place<TsShellListView>();
    list->SetViewStyle(fw::vsReport);
    free_rows::Process();
    ASSERT_EQ(Shown(list), (std::vector<std::string>{"Alpha", "Beta"}));
    free_rows::ClickAt(list, 20, 8);  // the Name column's header
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"Alpha", "Beta"}));

    list->SetItemIndex(0);
    Backwards backwards;
    list->OnCompare = fw::TMethod<void(fw::TObject*, fw::TListItem*, fw::TListItem*, int, int&)>(
        &backwards, &Backwards::Compare);
    ASSERT_GT(list->Columns()->Count(), 1);
    const int second = list->Columns()->Items(0)->Width() + 20;
    free_rows::ClickAt(list, second, 8);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"Beta", "Alpha"}));
    ASSERT_FALSE(backwards.columns.empty());
    EXPECT_EQ(backwards.columns.back(), 1);
    EXPECT_EQ(list->ItemIndex(), 1) << "Alpha stays chosen";
    list->Refresh();
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"Beta", "Alpha"}));
}

// OnCompare deletes the list (or its form) as the user's click sorts it: the sort ends untouched.
TEST_F(ShellDelete, CompareHandlerDeletesTheListOrItsForm) {
    for (const bool byForm : {false, true}) {
        SCOPED_TRACE(byForm ? "form" : "list");
        if (formWatch->Freed()) NewForm();
        auto* list = Place<TsShellListView>();
        list->SetViewStyle(fw::vsReport);
        free_rows::Process();
        Freer freer{byForm ? static_cast<fw::TComponent*>(form) : list, How::Delete};
        Bind(list->OnCompare, freer);
        const fw::TFreeWatch watch(freer.victim);
        free_rows::ClickAt(list, 20, 8);
        EXPECT_TRUE(freer.ran);
        EXPECT_TRUE(watch.Freed());
    }
}

// OnEdited deletes the list (or its form) as the user's new name ends the renaming in place: the
// folder keeps its name.
TEST_F(ShellDelete, EditedHandlerDeletesTheListOrItsForm) {
    for (const bool byForm : {false, true}) {
        SCOPED_TRACE(byForm ? "form" : "list");
        if (formWatch->Freed()) NewForm();
        auto* list = Place<TsShellListView>();
        list->SetFocus();
        list->SetItemIndex(0);
        free_rows::Process();
        Freer freer{byForm ? static_cast<fw::TComponent*>(form) : list, How::Delete};
        Bind(list->OnEdited, freer);
        const fw::TFreeWatch watch(freer.victim);
        list->EditText();
        free_rows::Process();
        free_rows::Press('X');
        free_rows::Press(win::VK_RETURN);
        EXPECT_TRUE(freer.ran);
        EXPECT_TRUE(watch.Freed());
        EXPECT_TRUE(fs::is_directory(tmp / "shown/Alpha"));
    }
}

// The combo box's OnChange or OnSelect deletes it (or its form) as the user's key chooses another
// folder: the choice ends there.
TEST_F(ShellDelete, ChoiceHandlersDeleteTheComboBoxOrItsForm) {
    for (const bool select : {false, true})
        for (const bool byForm : {false, true}) {
            SCOPED_TRACE(std::string(select ? "OnSelect" : "OnChange") + (byForm ? ", form" : ", box"));
            if (formWatch->Freed()) NewForm();
            auto* box = Place<TsShellComboBox>();
            ASSERT_GT(box->ItemsEx()->Count(), 1);
            box->SetFocus();
            free_rows::Process();
            Freer freer{byForm ? static_cast<fw::TComponent*>(form) : box, How::Delete};
            if (select)
                Bind(box->OnSelect, freer);
            else
                Bind(box->OnChange, freer);
            const fw::TFreeWatch watch(freer.victim);
            free_rows::Press(win::VK_DOWN);
            EXPECT_TRUE(freer.ran);
            EXPECT_TRUE(watch.Freed());
        }
}

#ifndef NDEBUG
// The tree's window made again takes its nodes down and builds them anew, and goes on with the tree
// after their events: a handler that deletes the tree there stops a build with its checks at once.
TEST_F(ShellDelete, HandlerDeletingTheTreeWhileItsWindowIsMadeStopsACheckedBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto* tree = Place<TsShellTreeView>();
    Freer freer{tree, How::Delete};
    Bind(tree->OnDeletion, freer);
    EXPECT_DEATH(tree->RecreateWnd(), "freed during its own dispatch: use Free\\(\\)");
    tree->OnDeletion = {};
    Freer changed{tree, How::Delete};
    Bind(tree->OnChange, changed);
    EXPECT_DEATH(tree->RecreateWnd(), "freed during its own dispatch: use Free\\(\\)");
}
#endif

}  // namespace
}  // namespace qorvel::test
