// The shell views over a temporary tree: the tree expands folders when they are first opened, the
// list shows a folder's items with their columns and follows the disk, the combo box lists the way
// to the current folder, renaming in place renames the file, and the three follow each other.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/formstream.h"
#include "framework/rtl/thread.h"
#include "framework/vcl/forms.h"
#include "platform/controls/listview.h"
#include "platform/controls/treeview.h"
#include "platform/shell/shellapi.h"
#include "skin/compound/shell_combo.h"
#include "skin/compound/shell_ctrls.h"
#include "skin/compound/shell_list.h"
#include "skin/compound/shell_tree.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_manager.h"
#include "skin/library.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/skin/library_state_test.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

namespace qorvel::test {
namespace {

using namespace skin;
namespace fs = std::filesystem;

class ShellViews : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        fs::create_directories(tmp / "home");
        fs::create_directories(tmp / "tree/Alpha/Inner/Deep");
        fs::create_directories(tmp / "tree/beta");
        tmp.Write("tree/report.txt", "report");
        tmp.Write("tree/MEMO.DOC", "memo");
        tmp.Write("tree/notes.text", "notes");
        tmp.Write("tree/data.bin", std::string(3000, 'x'));
        tmp.Write("tree/Alpha/inside.txt", "in");
        tmp.Write("mountinfo", "");
        win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
        ShellCtrlsStartup();
        oldDlg_ = SetMessageDlgHandler([this](const std::string& msg, TMsgDlgType, TMsgDlgButtons, int) {
            messages.push_back(msg);
            return mrOk;
        });
        form = new fw::TForm(fw::Application);
        form->SetBounds(10, 10, 600, 400);
        form->Show();
    }
    void TearDown() override {
        delete form;
        Process();
        SetMessageDlgHandler(oldDlg_);
        ShellCtrlsShutdown();
        win::SetShellEnvironment({});
        SkinLibraryTest::TearDown();
    }
    template <class T>
    T* Place(int x, int y, int w, int h) {
        auto* c = new T(form);
        c->SetBounds(x, y, w, h);
        c->SetParent(form);
        c->HandleNeeded();
        return c;
    }
    // The absolute item list of a path (freed by the fixture).
    win::LPCITEMIDLIST Id(const std::string& path) {
        win::LPITEMIDLIST list = nullptr;
        EXPECT_EQ(win::SHParseDisplayName(path, &list), win::S_OK) << path;
        lists_.emplace_back(list, &DisposePIDL);
        return list;
    }
    static std::vector<std::string> Children(fw::TTreeNode* node) {
        std::vector<std::string> out;
        for (int i = 0; i < node->Count(); ++i) out.push_back(node->Item(i)->Text());
        return out;
    }
    static std::string RowText(TmvCustomShellListView* list, int row, int column) {
        char buffer[260] = {};
        win::LVITEM item;
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        win::SendMessage(list->Handle(), win::LVM_GETITEMTEXTA, static_cast<win::WPARAM>(row),
                         reinterpret_cast<win::LPARAM>(&item));
        return buffer;
    }
    static std::vector<std::string> Captions(TmvCustomShellListView* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items()->Count(); ++i) out.push_back(RowText(list, i, 0));
        return out;
    }
    // Runs the loop and the calls the change threads queued.
    static void Step() {
        fw::CheckSynchronize(5);
        Process();
    }

    TempFolder tmp{"shellviews"};
    fw::TForm* form = nullptr;
    std::vector<std::string> messages;

private:
    TMessageDlgHandler oldDlg_;
    std::vector<std::unique_ptr<win::ITEMIDLIST, void (*)(PItemIDList)>> lists_;
};

using Names = std::vector<std::string>;

TEST_F(ShellViews, TreeExpandsFoldersWhenFirstOpened) {
    auto* tree = Place<TsShellTreeView>(10, 10, 250, 300);
    tree->SetRoot(tmp / "tree");
    fw::TTreeNode* root = tree->Items()->GetFirstNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Text(), "tree");
    EXPECT_TRUE(root->Expanded());
    EXPECT_TRUE(root->Selected());
    EXPECT_EQ(tree->Path(), tmp / "tree");
    // Folders only, in the shell's order (case does not matter); files stay out.
    ASSERT_EQ(Children(root), (Names{"Alpha", "beta"}));
    fw::TTreeNode* alpha = root->Item(0);
    fw::TTreeNode* beta = root->Item(1);
    EXPECT_TRUE(alpha->HasChildren()) << "a button before its children are read";
    EXPECT_EQ(alpha->Count(), 0) << "read only when opened";
    EXPECT_FALSE(beta->HasChildren()) << "an empty folder has no button";
    EXPECT_TRUE(tree->ExpandNode(alpha));
    ASSERT_EQ(Children(alpha), (Names{"Inner"}));
    EXPECT_EQ(alpha->Item(0)->Count(), 0);
    EXPECT_EQ(static_cast<TmvShellFolder*>(alpha->Item(0)->Data())->PathName(), tmp / "tree/Alpha/Inner");
    // With files among the objects, a folder holding only a file gets a button too.
    tree->SetObjectTypes((1u << otFolders) | (1u << otNonFolders));
    root = tree->Items()->GetFirstNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(root), (Names{"Alpha", "beta", "data.bin", "MEMO.DOC", "notes.text", "report.txt"}));
    // A folder that cannot be read (gone since it was listed) is left without children and
    // without a button.
    tree->SetObjectTypes(1u << otFolders);
    alpha = tree->Items()->GetFirstNode()->Item(0);
    ASSERT_TRUE(alpha->HasChildren());
    fs::remove_all(tmp / "tree/Alpha");
    tree->ExpandNode(alpha);
    EXPECT_EQ(alpha->Count(), 0);
    EXPECT_FALSE(alpha->HasChildren());
}

TEST_F(ShellViews, TreeSelectsPathsAndRefusesWhatItCannotShow) {
    auto* tree = Place<TsShellTreeView>(10, 10, 250, 300);
    tree->SetRoot(tmp / "tree");
    tree->SetPath(tmp / "tree/Alpha/Inner/Deep");
    EXPECT_EQ(tree->Path(), tmp / "tree/Alpha/Inner/Deep");
    fw::TTreeNode* sel = tree->Selected();
    ASSERT_TRUE(sel);
    EXPECT_EQ(sel->Level(), 3);
    EXPECT_TRUE(sel->Parent()->Expanded());
    // A folder outside the root selects nothing; one the shell cannot parse is an error.
    tree->SetPathFromID(Id(tmp / "home"));
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Path(), "");
    try {
        tree->SetPath(tmp / "tree/missing");
        ADD_FAILURE() << "no error";
    } catch (const fw::Exception& e) {
        EXPECT_EQ(e.Message(), "Error Setting Path");
    }
    // A root that does not exist keeps the old one and says so.
    tree->SetRoot(tmp / "nowhere");
    EXPECT_EQ(tree->Root(), tmp / "tree");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error Setting Path : " + (tmp / "nowhere"));
}

TEST_F(ShellViews, TreeRefreshKeepsOpenFoldersAndSelectionAndDropsRefusedFolders) {
    auto* tree = Place<TsShellTreeView>(10, 10, 250, 300);
    tree->SetRoot(tmp / "tree");
    tree->SetPath(tmp / "tree/Alpha/Inner");
    fs::create_directories(tmp / "tree/Gamma");
    fs::remove_all(tmp / "tree/beta");
    tree->Refresh(tree->Items()->GetFirstNode());
    fw::TTreeNode* root = tree->Items()->GetFirstNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(root), (Names{"Alpha", "Gamma"}));
    EXPECT_TRUE(root->Item(0)->Expanded());
    EXPECT_EQ(tree->Path(), tmp / "tree/Alpha/Inner");
    // OnAddFolder turns folders away; no node and no folder object is left of them.
    struct Filter : fw::TObject {
        void Add(fw::TObject*, TmvShellFolder* f, bool& can) { can = f->DisplayName(seSystem) != "Gamma"; }
    } filter;
    tree->OnAddFolder = TmvAddFolderEvent(&filter, &Filter::Add);
    const std::size_t blocks = win::ShellAllocatedBlocks();
    tree->Refresh(tree->Items()->GetFirstNode());
    EXPECT_EQ(Children(tree->Items()->GetFirstNode()), (Names{"Alpha"}));
    EXPECT_EQ(win::ShellAllocatedBlocks(), blocks - 2) << "Gamma's two lists are freed";
}

TEST_F(ShellViews, TreeRenamesInPlace) {
    auto* tree = Place<TsShellTreeView>(10, 10, 250, 300);
    tree->SetRoot(tmp / "tree");
    tree->SetPath(tmp / "tree/beta");
    fw::TTreeNode* beta = tree->Selected();
    ASSERT_TRUE(beta && beta->EditText());
    auto edit = reinterpret_cast<win::HWND>(win::SendMessage(tree->Handle(), win::TVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    win::SetWindowText(edit, "Renamed");
    beta->EndEdit(false);
    EXPECT_TRUE(fs::is_directory(tmp / "tree/Renamed"));
    EXPECT_FALSE(fs::exists(tmp / "tree/beta"));
    EXPECT_EQ(Children(tree->Items()->GetFirstNode()), (Names{"Alpha", "Renamed"}));
    EXPECT_EQ(tree->Path(), tmp / "tree/Renamed");
}

TEST_F(ShellViews, ContextMenuVerbsRunThroughTheViews) {
    auto* tree = Place<TsShellTreeView>(10, 10, 250, 300);
    auto* list = Place<TsShellListView>(270, 10, 300, 300);
    tree->SetRoot(tmp / "tree");
    list->SetRoot(tmp / "tree");
    tree->SetPath(tmp / "tree/beta");
    // "rename" is the view's own: it starts editing in place.
    bool handled = false;
    tree->ExecuteCommand("Rename", handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(tree->IsEditing());
    tree->Selected()->EndEdit(true);
    // "open" runs in the item's folder and gives the old current folder back afterwards.
    const std::string before = fw::GetCurrentDir();
    handled = false;
    tree->ExecuteCommand("open", handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(fw::GetCurrentDir(), tmp / "tree");
    tree->CommandCompleted("open", true);
    EXPECT_EQ(fw::GetCurrentDir(), before);
    // A deleted folder leaves the tree; a failed delete leaves it alone.
    fs::remove_all(tmp / "tree/beta");
    tree->CommandCompleted("delete", false);
    EXPECT_EQ(Children(tree->Items()->GetFirstNode()), (Names{"Alpha", "beta"}));
    tree->CommandCompleted("delete", true);
    EXPECT_EQ(Children(tree->Items()->GetFirstNode()), (Names{"Alpha"}));
    // A paste shows what it brought.
    tmp.Write("tree/pasted.txt", "p");
    list->CommandCompleted("paste", true);
    EXPECT_EQ(Captions(list),
              (Names{"Alpha", "data.bin", "MEMO.DOC", "notes.text", "pasted.txt", "report.txt"}));
}

TEST_F(ShellViews, ListShowsItemsWithColumnsFoldersFirst) {
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->SetViewStyle(fw::vsReport);
    list->SetRoot(tmp / "tree");
    EXPECT_EQ(Captions(list), (Names{"Alpha", "beta", "data.bin", "MEMO.DOC", "notes.text", "report.txt"}));
    ASSERT_EQ(list->Columns()->Count(), 4);
    const char* headings[] = {"Name", "Size", "Type", "Modified"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list->Column(c)->Caption(), headings[c]);
    EXPECT_EQ(list->Column(1)->Alignment(), fw::taRightJustify);
    EXPECT_GT(list->Column(0)->Width(), list->Column(1)->Width());
    // Size in kilobytes rounded up, the type from the extension, the time of the last change.
    EXPECT_EQ(RowText(list, 2, 1), "3 KB");
    EXPECT_EQ(RowText(list, 0, 1), "") << "folders show no size";
    EXPECT_NE(RowText(list, 2, 2), "");
    const auto stamp = fs::last_write_time(tmp / "tree/data.bin");
    (void)stamp;
    EXPECT_NE(RowText(list, 2, 3).find(':'), std::string::npos) << RowText(list, 2, 3);
    // Icons: folders and files differ.
    win::LVITEM item;
    item.mask = win::LVIF_IMAGE;
    item.iItem = 0;
    win::SendMessage(list->Handle(), win::LVM_GETITEMA, 0, reinterpret_cast<win::LPARAM>(&item));
    const int folderIcon = item.iImage;
    item.iItem = 5;
    win::SendMessage(list->Handle(), win::LVM_GETITEMA, 0, reinterpret_cast<win::LPARAM>(&item));
    EXPECT_NE(folderIcon, item.iImage);
    EXPECT_EQ(folderIcon, static_cast<int>(win::ShellIconKind::Folder));
}

// A row shows the size and time its file has on the disk, whether it is shown when the folder
// opens or later when scrolling brings it into view, and so does every row a sort by size or by
// time asks for its details.
TEST_F(ShellViews, ListRowsShowTheirFilesSizesAndTimes) {
    constexpr int kFiles = 120;
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/file%03d.dat", i);
        tmp.Write(name, std::string(static_cast<std::size_t>((i * 7919) % kFiles) * 900, 'x'));
        const struct timespec times[2] = {{now, 0}, {now - (i % 37) * 86400 - i * 60, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, tmp.File(name).c_str(), times, 0), 0) << name;
    }
    auto* list = Place<TsShellListView>(10, 10, 500, 200);
    list->SetViewStyle(fw::vsReport);
    list->SetRoot(tmp / "many");
    ASSERT_EQ(list->FolderCount(), kFiles);
    // What the disk says of a row's file, as the Size and Modified columns write it.
    const auto onDisk = [&](int row) {
        struct stat st {};
        EXPECT_EQ(::stat(list->GetFolder(row)->PathName().c_str(), &st), 0);
        std::tm tm{};
        localtime_r(&st.st_mtime, &tm);
        char when[64];
        std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                      tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
        return std::make_pair(std::to_string((st.st_size + 1023) / 1024) + " KB", std::string(when));
    };
    const auto shown = [&](int row) {
        TmvShellFolder* f = list->GetFolder(row);
        return std::make_pair(f->GetDetails(1), f->GetDetails(3));
    };
    const auto painted = [&](int row) { return list->GetFolder(row)->Details->Count() >= 3; };
    win::UpdateWindow(list->Handle());
    ASSERT_TRUE(PumpUntil([&] { return painted(0); }, Step)) << "the first row is painted";
    EXPECT_EQ(shown(0), onDisk(0));
    ASSERT_FALSE(painted(kFiles - 1)) << "the last row is out of sight at first";
    win::SendMessage(list->Handle(), win::LVM_ENSUREVISIBLE, kFiles - 1, win::FALSE);
    win::UpdateWindow(list->Handle());
    ASSERT_TRUE(PumpUntil([&] { return painted(kFiles - 1); }, Step)) << "scrolling paints the last row";
    EXPECT_EQ(shown(kFiles - 1), onDisk(kFiles - 1));
    for (int row = 0; row < kFiles; ++row) {
        list->GetFolder(row)->LoadColumnDetails(list->RootFolder(), list->Handle(), list->Columns()->Count());
        EXPECT_EQ(shown(row), onDisk(row)) << "row " << row;
        EXPECT_EQ(RowText(list, row, 1), onDisk(row).first) << "row " << row;
    }
}

// Folders first, then the shell's order (letters folded, a shorter name before a longer one it
// begins), for short names and long ones mixed: the sort weighs every item alike, whatever the
// length of its name.
TEST_F(ShellViews, ListSortsShortAndLongNamesAlike) {
    const Names folders{"a folder whose name is longer than most", "Bin"};
    const Names files{"zeta.txt",
                      "Alpha report for the second quarter of the year.txt",
                      "alpha.txt",
                      "b",
                      "Beta-long-name-of-thirty-chars.dat",
                      "c.txt"};
    for (const std::string& f : folders) fs::create_directories(tmp / ("mixed/" + f));
    for (const std::string& f : files) tmp.Write("mixed/" + f, "x");
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->SetRoot(tmp / "mixed");
    EXPECT_EQ(Captions(list), (Names{"a folder whose name is longer than most", "Bin",
                                     "Alpha report for the second quarter of the year.txt", "alpha.txt", "b",
                                     "Beta-long-name-of-thirty-chars.dat", "c.txt", "zeta.txt"}));
}

TEST_F(ShellViews, ListMasksAndSearches) {
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->SetRoot(tmp / "tree");
    struct Case {
        std::string mask;
        Names names;
    } cases[] = {
        {"*.txt;*.doc", {"Alpha", "beta", "MEMO.DOC", "report.txt"}},
        {"*.te?t", {"Alpha", "beta", "notes.text"}},
        {"", {"Alpha", "beta", "data.bin", "MEMO.DOC", "notes.text", "report.txt"}},
    };
    for (const Case& c : cases) {
        list->SetMask(c.mask);
        EXPECT_EQ(Captions(list), c.names) << c.mask;
    }
    // Incremental search: from a row on, wrapping to the first rows; the last row can be found.
    EXPECT_EQ(list->FindCaption("re", 0, false), 5);
    EXPECT_EQ(list->FindCaption("RE", 5, false), 5);
    EXPECT_EQ(list->FindCaption("al", 4, true), 0);
    EXPECT_EQ(list->FindCaption("al", 4, false), -1);
    EXPECT_EQ(list->FindCaption("zz", 2, true), -1);
    // Through the window: the platform asks the view.
    win::LVFINDINFO find;
    find.flags = win::LVFI_STRING | win::LVFI_PARTIAL | win::LVFI_WRAP;
    find.psz = "me";
    EXPECT_EQ(win::SendMessage(list->Handle(), win::LVM_FINDITEMA, static_cast<win::WPARAM>(-1),
                               reinterpret_cast<win::LPARAM>(&find)),
              3);
}

TEST_F(ShellViews, ListNavigatesAndFollowsTheDisk) {
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->SetRoot(tmp / "tree");
    list->SetItemIndex(0);
    win::WORD key = win::VK_RETURN;
    list->KeyDown(key, 0);
    EXPECT_EQ(Captions(list), (Names{"Inner", "inside.txt"}));
    key = win::VK_BACK;
    list->KeyDown(key, 0);
    EXPECT_EQ(list->RootFolder()->PathName(), tmp / "tree");
    // A double click on a folder opens it.
    win::RECT r{};
    r.left = win::LVIR_LABEL;
    win::SendMessage(list->Handle(), win::LVM_GETITEMRECT, 1, reinterpret_cast<win::LPARAM>(&r));
    const win::LPARAM at = win::MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
    win::SendMessage(list->Handle(), win::WM_LBUTTONDOWN, win::MK_LBUTTON, at);
    win::SendMessage(list->Handle(), win::WM_LBUTTONUP, 0, at);
    win::SendMessage(list->Handle(), win::WM_LBUTTONDBLCLK, win::MK_LBUTTON, at);
    win::SendMessage(list->Handle(), win::WM_LBUTTONUP, 0, at);
    Process();
    EXPECT_EQ(list->RootFolder()->PathName(), tmp / "tree/beta");
    list->Back();

    list->SetAutoRefresh(true);
    ASSERT_TRUE(list->Notifier() && list->Notifier()->Thread());
    // The worker watches once it has opened the folder's change handle.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return win::WaitForSingleObject(list->Notifier()->Thread()->ReadyEvent, 0) == win::WAIT_OBJECT_0;
        },
        Step));
    tmp.Write("tree/zeta.txt", "new");
    EXPECT_TRUE(PumpUntil([&] { return list->Items()->Count() == 7; }, Step)) << list->Items()->Count();
    EXPECT_EQ(Captions(list).back(), "zeta.txt");
    // A refresh keeps the selected row, the last one too.
    list->SetItemIndex(6);
    list->Refresh();
    EXPECT_EQ(list->ItemIndex(), 6);
    list->SetAutoRefresh(false);
    EXPECT_EQ(list->Notifier(), nullptr);
}

// A refresh keeps the watcher of its folder, so nothing changed on the disk right after a refresh is
// missed: every change made in a burst of refreshes ends with the rows the folder has.
TEST_F(ShellViews, ListKeepsWatchingThroughItsRefreshes) {
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->SetRoot(tmp / "tree/beta");
    list->SetAutoRefresh(true);
    TmvShellChangeNotifier* watcher = list->Notifier();
    ASSERT_TRUE(watcher && watcher->Thread());
    ASSERT_TRUE(PumpUntil(
        [&] { return win::WaitForSingleObject(watcher->Thread()->ReadyEvent, 0) == win::WAIT_OBJECT_0; },
        Step));
    for (int round = 0; round < 5; ++round) {
        const std::string name = "made" + std::to_string(round) + ".txt";
        tmp.Write("tree/beta/" + name, "x");
        ASSERT_TRUE(PumpUntil([&] { return Captions(list) == Names{name}; }, Step)) << round;
        // Right after the refresh that showed it.
        fs::remove(tmp / ("tree/beta/" + name));
        ASSERT_TRUE(PumpUntil([&] { return Captions(list).empty(); }, Step)) << round;
    }
    EXPECT_EQ(list->Notifier(), watcher);
    // Another folder gets a watcher of its own.
    list->SetPathFromID(Id(tmp / "tree/Alpha"));
    ASSERT_NE(list->Notifier(), nullptr);
    EXPECT_EQ(list->Notifier()->Root(), tmp / "tree/Alpha");
}

// The folder shown by the tree and the list is removed from the disk: the list keeps no rows of the
// files that went with it and the tree no node of it; both show the folder above it, and the views
// go on following the disk there.
TEST_F(ShellViews, RemovedFolderLeavesTheViewsAtTheFolderAbove) {
    fs::create_directories(tmp / "tree/gone/sub");
    for (int i = 0; i < 30; ++i) tmp.Write("tree/gone/file" + std::to_string(i) + ".txt", "x");
    auto* tree = Place<TsShellTreeView>(10, 10, 200, 300);
    auto* list = Place<TsShellListView>(220, 10, 350, 300);
    tree->SetShellListView(list);
    tree->SetRoot(tmp / "tree");
    tree->SetPath(tmp / "tree/gone");
    ASSERT_EQ(list->RootFolder()->PathName(), tmp / "tree/gone");
    ASSERT_EQ(list->Items()->Count(), 31);
    tree->SetAutoRefresh(true);
    list->SetAutoRefresh(true);
    auto ready = [](TmvShellChangeNotifier* n) {
        return n && n->Thread() && win::WaitForSingleObject(n->Thread()->ReadyEvent, 0) == win::WAIT_OBJECT_0;
    };
    ASSERT_TRUE(PumpUntil([&] { return ready(tree->Notifier()) && ready(list->Notifier()); }, Step));
    fs::remove_all(tmp / "tree/gone");
    auto settled = [&] {
        const Names rows = Captions(list);
        return list->RootFolder() && list->RootFolder()->PathName() == tmp / "tree" &&
               tree->Path() == tmp / "tree" && std::find(rows.begin(), rows.end(), "gone") == rows.end() &&
               Children(tree->Items()->GetFirstNode()) == Names{"Alpha", "beta"};
    };
    ASSERT_TRUE(PumpUntil(settled, Step)) << list->RootFolder()->PathName() << " " << tree->Path();
    EXPECT_EQ(Captions(list), (Names{"Alpha", "beta", "data.bin", "MEMO.DOC", "notes.text", "report.txt"}));
    // Changes in the folder above show up too.
    ASSERT_TRUE(PumpUntil([&] { return ready(list->Notifier()); }, Step));
    tmp.Write("tree/after.txt", "a");
    EXPECT_TRUE(PumpUntil(
        [&] {
            const Names rows = Captions(list);
            return std::find(rows.begin(), rows.end(), "after.txt") != rows.end();
        },
        Step));
}

// In a dark skin the rows the list paints natively take the skin's text colour.
TEST_F(ShellViews, ListRowsTakeTheSkinsTextColour) {
    const std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic("Nightfall");
    ASSERT_TRUE(manager->SkinGlobals()->SkinActive);
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->Font()->SetSize(20);
    list->SetViewStyle(fw::vsReport);
    list->SetRoot(tmp / "tree");
    const int section = manager->GetSkinIndex("EDIT");
    ASSERT_GE(section, 0);
    const win::COLORREF text =
        fw::ColorToRGB(static_cast<fw::TColor>(manager->SectionAt(section)->FontColor.Color));
    ASSERT_NE(text, fw::ColorToRGB(fw::clWindowText));
    EXPECT_EQ(static_cast<win::COLORREF>(win::SendMessage(list->Handle(), win::LVM_GETTEXTCOLOR, 0, 0)),
              text);
    win::RedrawWindow(list->Handle(), nullptr, nullptr,
                      win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Process();
    // Each row's caption is written in the text colour (its smoothed edges aside).
    auto near = [&](win::COLORREF c) {
        return std::abs(int(win::GetRValue(c)) - int(win::GetRValue(text))) <= 24 &&
               std::abs(int(win::GetGValue(c)) - int(win::GetGValue(text))) <= 24 &&
               std::abs(int(win::GetBValue(c)) - int(win::GetBValue(text))) <= 24;
    };
    for (int row = 0; row < list->Items()->Count(); ++row) {
        win::RECT r{};
        r.left = win::LVIR_LABEL;
        win::SendMessage(list->Handle(), win::LVM_GETITEMRECT, static_cast<win::WPARAM>(row),
                         reinterpret_cast<win::LPARAM>(&r));
        int found = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (near(ClientPixel(list->Handle(), x, y))) ++found;
        EXPECT_GT(found, 0) << RowText(list, row, 0);
    }
}

TEST_F(ShellViews, ListRenamesInPlaceAndMakesNumberedFolders) {
    auto* list = Place<TsShellListView>(10, 10, 500, 300);
    list->SetRoot(tmp / "tree");
    list->SetItemIndex(5);  // report.txt
    list->EditText();
    auto edit = reinterpret_cast<win::HWND>(win::SendMessage(list->Handle(), win::LVM_GETEDITCONTROL, 0, 0));
    ASSERT_TRUE(edit);
    win::SetWindowText(edit, "summary.txt");
    win::SendMessage(edit, win::WM_KEYDOWN, win::VK_RETURN, 0);
    EXPECT_TRUE(fs::exists(tmp / "tree/summary.txt"));
    EXPECT_FALSE(fs::exists(tmp / "tree/report.txt"));
    EXPECT_EQ(RowText(list, 5, 0), "summary.txt");

    fs::create_directories(tmp / "tree/New Folder");
    fs::create_directories(tmp / "tree/New Folder(2)");
    list->MakeNewFolder();
    EXPECT_TRUE(fs::is_directory(tmp / "tree/New Folder(3)"));
    ASSERT_TRUE(list->SelectedFolder());
    EXPECT_EQ(list->SelectedFolder()->DisplayName(seShow), "New Folder(3)");
    EXPECT_TRUE(list->IsEditing());
    win::SendMessage(
        reinterpret_cast<win::HWND>(win::SendMessage(list->Handle(), win::LVM_GETEDITCONTROL, 0, 0)),
        win::WM_KEYDOWN, win::VK_ESCAPE, 0);
    EXPECT_FALSE(list->IsEditing());

    // A folder that cannot be made is reported, and no other row's name goes into editing.
    list->SetPathFromID(Id(tmp / "tree/beta"));
    tmp.Write("tree/beta/keep.txt", "k");
    list->Refresh();
    list->SetItemIndex(0);
    fs::remove_all(tmp / "tree/beta");
    list->MakeNewFolder();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Directory " + (tmp / "tree/beta/New Folder") + " can`t be created!");
    EXPECT_FALSE(list->IsEditing());
}

TEST_F(ShellViews, ComboListsTheWayToTheFolder) {
    auto* combo = Place<TsShellComboBox>(10, 10, 300, 24);
    ASSERT_TRUE(combo->ItemsEx()->Count() > 0);
    auto caption = [&](int i) { return combo->ItemsEx()->Items(i)->Caption(); };
    auto indent = [&](int i) { return combo->ItemsEx()->Items(i)->Indent(); };
    // The desktop, its children, and the drives of the computer right after it, one step deeper.
    EXPECT_EQ(caption(0), "Desktop");
    EXPECT_EQ(indent(0), 0);
    win::LPITEMIDLIST drives = nullptr;
    ASSERT_EQ(win::SHGetSpecialFolderLocation(nullptr, win::CSIDL_DRIVES, &drives), win::S_OK);
    const int computer = combo->IndexFromID(drives);
    DisposePIDL(drives);
    ASSERT_GT(computer, 0);
    EXPECT_EQ(indent(computer), 1);
    EXPECT_EQ(indent(computer + 1), 2);
    EXPECT_EQ(combo->GetFolder(computer + 1)->PathName(), "/");
    EXPECT_EQ(combo->ItemIndex(), 0);

    // A deep path: the missing folders between the nearest listed one and it are inserted.
    combo->SetPath(tmp / "tree/Alpha/Inner");
    EXPECT_EQ(combo->Path(), tmp / "tree/Alpha/Inner/");
    const int sel = combo->ItemIndex();
    EXPECT_EQ(caption(sel), "Inner");
    EXPECT_EQ(caption(sel - 1), "Alpha");
    EXPECT_EQ(caption(sel - 2), "tree");
    for (int i = computer + 2; i <= sel; ++i) EXPECT_EQ(indent(i), indent(i - 1) + 1) << caption(i);
    EXPECT_EQ(combo->GetFolder(1000), combo->GetFolder(combo->ItemsEx()->Count() - 1));
    EXPECT_THROW(combo->SetPath(tmp / "tree/missing"), fw::Exception);

    // With a path as the root, a folder outside it leaves the list as the root built it.
    combo->SetRoot(tmp / "tree");
    EXPECT_EQ((Names{caption(0), caption(1), caption(2)}), (Names{"tree", "Alpha", "beta"}));
    const int count = combo->ItemsEx()->Count();
    combo->SetPathFromID(Id(tmp / "home"));
    EXPECT_EQ(combo->ItemsEx()->Count(), count);
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(ShellViews, LinkedViewsFollowEachOther) {
    auto* combo = Place<TsShellComboBox>(10, 10, 300, 24);
    auto* tree = Place<TsShellTreeView>(10, 40, 200, 300);
    auto* list = Place<TsShellListView>(220, 40, 350, 300);
    tree->SetShellComboBox(combo);
    tree->SetShellListView(list);
    list->SetShellComboBox(combo);
    tree->SetRoot(tmp / "tree");
    EXPECT_EQ(combo->Root(), tmp / "tree");
    EXPECT_EQ(list->Root(), tmp / "tree");
    EXPECT_EQ(list->ShellTreeView(), tree);
    EXPECT_EQ(combo->ShellTreeView(), tree);

    // The tree moves the list and the combo box.
    tree->SetPath(tmp / "tree/Alpha");
    EXPECT_EQ(list->RootFolder()->PathName(), tmp / "tree/Alpha");
    EXPECT_EQ(combo->Path(), tmp / "tree/Alpha/");
    // Selecting in the tree (a click) does the same.
    tree->SetSelected(tree->Items()->GetFirstNode()->Item(1));
    EXPECT_EQ(list->RootFolder()->PathName(), tmp / "tree/beta");
    EXPECT_EQ(combo->Path(), tmp / "tree/beta/");
    // The list moves the tree and the combo box.
    list->SetPathFromID(Id(tmp / "tree/Alpha/Inner"));
    EXPECT_EQ(tree->Path(), tmp / "tree/Alpha/Inner");
    EXPECT_EQ(combo->Path(), tmp / "tree/Alpha/Inner/");
    // A choice in the combo box moves both.
    win::SendMessage(combo->Handle(), win::CB_SETCURSEL, 0, 0);
    win::SendMessage(form->Handle(), win::WM_COMMAND, win::MAKEWPARAM(0, win::CBN_SELCHANGE),
                     reinterpret_cast<win::LPARAM>(combo->Handle()));
    EXPECT_EQ(tree->Path(), tmp / "tree");
    EXPECT_EQ(list->RootFolder()->PathName(), tmp / "tree");
    // Moves in the open list are not passed on; the partners follow once the list closes.
    win::SendMessage(combo->Handle(), win::CB_SHOWDROPDOWN, win::TRUE, 0);
    ASSERT_TRUE(combo->DroppedDown());
    win::SendMessage(combo->ComboHandle(), win::WM_KEYDOWN, win::VK_DOWN, 0);
    Process();
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(tree->Path(), tmp / "tree") << "not while the list is open";
    win::SendMessage(combo->Handle(), win::CB_SHOWDROPDOWN, win::FALSE, 0);
    Process();
    EXPECT_EQ(tree->Path(), tmp / "tree/Alpha");
    EXPECT_EQ(list->RootFolder()->PathName(), tmp / "tree/Alpha");

    // A partner freed first is let go.
    delete list;
    EXPECT_EQ(tree->ShellListView(), nullptr);
    EXPECT_EQ(combo->ShellListView(), nullptr);
    tree->SetPath(tmp / "tree/Alpha");
    EXPECT_EQ(combo->Path(), tmp / "tree/Alpha/");
}

TEST_F(ShellViews, FormDescriptionsPlaceAndLinkTheViews) {
    SkinLibraryStartup();
    const std::string text =
        "object Form: TForm\n"
        "  object Tree1: TsShellTreeView\n"
        "    Left = 0\n    Top = 30\n    Width = 200\n    Height = 300\n"
        "    Root = '" +
        (tmp / "tree") +
        "'\n"
        "    ShellListView = List1\n    ShellComboBox = Combo1\n"
        "  end\n"
        "  object List1: TsShellListView\n"
        "    Left = 210\n    Top = 30\n    Width = 300\n    Height = 300\n"
        "    ViewStyle = vsReport\n    Mask = '*.txt'\n    ShowExt = seHide\n"
        "  end\n"
        "  object Combo1: TsShellComboBox\n"
        "    Left = 0\n    Top = 0\n    Width = 300\n"
        "  end\n"
        "end\n";
    auto* host = new fw::TForm(fw::Application);
    fw::ReadComponentFromText(host, text);
    host->Show();
    Process();
    auto* tree = dynamic_cast<TsShellTreeView*>(host->FindComponent("Tree1"));
    auto* list = dynamic_cast<TsShellListView*>(host->FindComponent("List1"));
    auto* combo = dynamic_cast<TsShellComboBox*>(host->FindComponent("Combo1"));
    ASSERT_TRUE(tree && list && combo);
    EXPECT_EQ(list->ShellTreeView(), tree);
    EXPECT_EQ(combo->ShellTreeView(), tree);
    EXPECT_EQ(list->Root(), tmp / "tree");
    EXPECT_EQ(combo->Root(), tmp / "tree");
    EXPECT_EQ(Captions(list), (Names{"Alpha", "beta", "report"}));
    EXPECT_EQ(list->Columns()->Count(), 4);
    tree->SetPath(tmp / "tree/Alpha");
    EXPECT_EQ(Captions(list), (Names{"Inner", "inside"}));
    EXPECT_EQ(combo->Path(), tmp / "tree/Alpha/");
    delete host;
    Process();
    SkinLibraryShutdown();
}

}  // namespace
}  // namespace qorvel::test
