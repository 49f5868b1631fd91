// The MDI program of the examples (examples/mdi_program.h: a main form with a menu, a tool bar on
// top and a status bar below, text children with edits) on a real X server, skinned and not. The
// children stay inside the room the bars leave when cascaded and tiled; real keys (xdotool) move
// the focus between a child's edits with Tab and Shift+Tab, and reach the main form's menu (a
// Ctrl+letter shortcut, an F-key, Alt+letter opening a drop-down) from inside a child and from the
// empty MDI parent.
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "examples/mdi_program.h"
#include "platform/controls/menu.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/graphics/diagnostic_skin.h"
// Xlib after the library's headers, through the fixture.
#include "tests/support/x11_fixture.h"

namespace {

using qorvel::x11test::PumpUntil;
using qorvel::x11test::RunTool;

// Counts the clicks of a menu item and runs what the item did before.
struct Counter : fw::TObject {
    int clicks = 0;
    fw::TNotifyEvent next;
    void Click(fw::TObject* sender) {
        ++clicks;
        if (next) next(sender);
    }
    void Watch(fw::TMenuItem* item) {
        next = item->OnClick;
        item->OnClick = fw::TNotifyEvent(this, &Counter::Click);
    }
};

struct ProgramCase {
    const char* name;
    bool skinned;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

// While a menu loop runs, a key is pressed into it (a real one); a loop that never hears it is
// ended after a while.
struct MenuKeys {
    static inline std::string key;
    static inline bool typed = false;
    static inline bool dropped = false;  // a drop-down was on screen when the key was pressed
    static void Start(const std::string& name) {
        key = name;
        typed = false;
        dropped = false;
        win::SetTimer(nullptr, 0, 20, [](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
            if (!win::InMenuLoop()) return;
            win::KillTimer(nullptr, id);
            const win::HWND popup = win::FindWindow(win::kPopupMenuClass, nullptr);
            dropped = popup != nullptr && win::IsWindowVisible(popup);
            typed = RunTool({"xdotool", "key", key}).exitCode == 0;
        });
        win::SetTimer(nullptr, 0, 15000, [](win::HWND, win::UINT, win::UINT_PTR id, win::DWORD) {
            win::KillTimer(nullptr, id);
            win::EndMenu();
        });
    }
};

class MdiProgramOnScreen : public qorvel::x11test::OnScreenTest,
                           public ::testing::WithParamInterface<ProgramCase> {
protected:
    MdiProgramOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Size(900, 700).Tools({"xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        savedMain_ = fw::Application->MainForm();
        if (GetParam().skinned) manager_ = diag::LoadDiagnostic();
    }
    void TearDown() override {
        if (ServerUp()) {
            main_.reset();
            fw::Application->SetMainForm(savedMain_);
            manager_.reset();
        }
        OnScreenTest::TearDown();
    }

    void MakeMain() {
        main_ = std::make_unique<example::TMdiMainForm>(nullptr);
        tiles_.Watch(main_->TileItem);
        fw::Application->SetMainForm(main_.get());
        main_->Show();
        ASSERT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(main_->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(main_->Handle()));
    }

    static fw::TWinControl* EditOf(fw::TCustomForm* child, int n) {
        return dynamic_cast<fw::TWinControl*>(child->FindComponent("Edit" + std::to_string(n)));
    }

    static void Keys(const std::string& keys) { ASSERT_EQ(RunTool({"xdotool", "key", keys}).exitCode, 0); }

    static void ClickAt(win::HWND h, int x, int y) {
        win::POINT p{x, y};
        win::ClientToScreen(h, &p);
        ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"})
                      .exitCode,
                  0);
    }

    // A click into the empty client gives the main form the focus.
    void ClickIntoTheEmptyClient() {
        ASSERT_EQ(main_->MDIChildCount(), 0);
        ClickAt(main_->ClientHandle(), 200, 150);
        ASSERT_TRUE(PumpUntil([&] {
            const win::HWND f = win::GetFocus();
            return f != nullptr && (f == main_->Handle() || win::IsChild(main_->Handle(), f));
        })) << "the click gave the main form no focus";
    }

    // The main form's menu answers its F-key (Tile), Alt+F then Enter (File opened with its first
    // item selected, New chosen: a child more) and its shortcut (File > New: one more).
    void ExpectMenuKeysWork(const char* where) {
        SCOPED_TRACE(where);
        const int children = main_->MDIChildCount(), tiles = tiles_.clicks;
        Keys("F5");
        EXPECT_TRUE(PumpUntil([&] { return tiles_.clicks == tiles + 1; })) << "F5 did not reach the menu";
        int expected = children;
        MenuKeys::Start("Return");
        Keys("alt+f");
        ++expected;
        EXPECT_TRUE(PumpUntil([&] { return main_->MDIChildCount() == expected; }))
            << "Alt+F did not open File" << (MenuKeys::typed ? " (a menu loop ran)" : "");
        EXPECT_TRUE(MenuKeys::dropped) << "no drop-down showed when Enter was pressed";
        Keys("ctrl+n");
        ++expected;
        EXPECT_TRUE(PumpUntil([&] { return main_->MDIChildCount() == expected; }))
            << "Ctrl+N did not reach the menu";
        EXPECT_FALSE(win::InMenuLoop());
    }

    // Every child's frame lies inside the client's visible area, and the client fills the room
    // between the tool bar and the status bar.
    void ExpectArrangedInside(const char* how) {
        SCOPED_TRACE(how);
        win::RECT room;
        win::GetClientRect(main_->Handle(), &room);
        room.top += main_->ToolBar->Height();
        room.bottom -= main_->StatusBar->Height();
        win::RECT client;
        win::GetWindowRect(main_->ClientHandle(), &client);
        win::MapWindowPoints(nullptr, main_->Handle(), reinterpret_cast<win::POINT*>(&client), 2);
        EXPECT_TRUE(client.left == room.left && client.top == room.top && client.right == room.right &&
                    client.bottom == room.bottom)
            << "client " << client.top << ".." << client.bottom << ", room " << room.top << ".."
            << room.bottom;
        win::RECT visible;
        win::GetClientRect(main_->ClientHandle(), &visible);
        for (int i = 0; i < main_->MDIChildCount(); ++i) {
            fw::TCustomForm* c = main_->MDIChildren(i);
            win::RECT r;
            win::GetWindowRect(c->Handle(), &r);
            win::MapWindowPoints(nullptr, main_->ClientHandle(), reinterpret_cast<win::POINT*>(&r), 2);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= visible.right && r.bottom <= visible.bottom)
                << c->Caption() << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
                << " in " << visible.right << "x" << visible.bottom;
        }
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<example::TMdiMainForm> main_;
    Counter tiles_;
    fw::TCustomForm* savedMain_ = nullptr;
};

TEST_P(MdiProgramOnScreen, CascadedAndTiledChildrenStayBetweenTheBars) {
    MakeMain();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 10; ++i) main_->NewChild();
    main_->Cascade();
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(main_->Handle()));
    ExpectArrangedInside("cascade");
    main_->Tile();
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(main_->Handle()));
    ExpectArrangedInside("tile");
}

TEST_P(MdiProgramOnScreen, KeysReachTheChildsControlsAndTheMainMenu) {
    MakeMain();
    if (HasFatalFailure()) return;

    // No child: a click into the empty client, then the menu's keys (which make two children).
    ClickIntoTheEmptyClient();
    if (HasFatalFailure()) return;
    ExpectMenuKeysWork("empty MDI parent");

    // The active child: a click into its first edit, Tab and Shift+Tab between its edits.
    fw::TCustomForm* child = main_->ActiveMDIChild();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(main_->Handle()));
    fw::TWinControl* e1 = EditOf(child, 1);
    fw::TWinControl* e2 = EditOf(child, 2);
    fw::TWinControl* e3 = EditOf(child, 3);
    ASSERT_TRUE(e1 && e2 && e3);
    ClickAt(e1->Handle(), 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return win::GetFocus() == e1->Handle(); }))
        << "the click did not focus the edit";
    Keys("Tab");
    EXPECT_TRUE(PumpUntil([&] { return win::GetFocus() == e2->Handle(); })) << "Tab stayed";
    Keys("Tab");
    EXPECT_TRUE(PumpUntil([&] { return win::GetFocus() == e3->Handle(); })) << "the second Tab stayed";
    Keys("shift+Tab");
    EXPECT_TRUE(PumpUntil([&] { return win::GetFocus() == e2->Handle(); })) << "Shift+Tab stayed";
    EXPECT_EQ(child->ActiveControl(), e2);

    // The main form's menu from inside the child's edit.
    ExpectMenuKeysWork("inside a child");
}

// A child made by the menu takes the keys in its first edit at once (it was never focused, and
// its window is what the MDI client activates); so does the next one.
TEST_P(MdiProgramOnScreen, ANewChildTakesTheKeysInItsFirstEdit) {
    MakeMain();
    if (HasFatalFailure()) return;
    ClickIntoTheEmptyClient();
    if (HasFatalFailure()) return;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        Keys("ctrl+n");
        ASSERT_TRUE(PumpUntil([&] { return main_->MDIChildCount() == n; }));
        fw::TCustomForm* child = main_->ActiveMDIChild();
        ASSERT_NE(child, nullptr);
        fw::TWinControl* first = EditOf(child, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return win::GetFocus() == first->Handle(); }))
            << "the focus stayed on "
            << (win::GetFocus() == child->Handle() ? "the child itself" : "another window");
        EXPECT_EQ(child->ActiveControl(), first);
        Keys("x");
        EXPECT_TRUE(PumpUntil([&] { return first->Text() == "x"; })) << "the key went elsewhere";
    }
}

INSTANTIATE_TEST_SUITE_P(Skins, MdiProgramOnScreen,
                         ::testing::Values(ProgramCase{"Plain", false}, ProgramCase{"Skinned", true}),
                         [](const ::testing::TestParamInfo<ProgramCase>& p) {
                             return std::string(p.param.name);
                         });

// The MDI program that docs/controls.md shows is the example's code: every line of its code blocks
// stands in examples/mdi_program.h, which the tests above compile and run.
TEST(MdiProgramDocs, EveryCodeLineOfTheSectionIsInTheExample) {
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(' ');
        return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
    };
    std::set<std::string> example;
    for (const std::string& line : read(QORVEL_SOURCE_DIR "/examples/mdi_program.h"))
        example.insert(trim(line));
    const std::vector<std::string> docs = read(QORVEL_SOURCE_DIR "/docs/controls.md");
    bool inSection = false;
    int code = 0;
    for (const std::string& line : docs) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## An MDI program";
        if (!inSection || line.rfind("    ", 0) != 0 || trim(line).empty()) continue;
        ++code;
        EXPECT_TRUE(example.count(trim(line))) << "not in the example: " << line;
    }
    EXPECT_GT(code, 0) << "docs/controls.md has no MDI program";
}

}  // namespace
