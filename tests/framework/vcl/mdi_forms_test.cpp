// MDI forms of the framework: the MDI form's client, its children in order, the active child,
// the Window menu's list and the child's menu merged into the bar while it is active; the client in
// the room the form's aligned bars leave, and the children arranged inside it.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "tests/framework/vcl/vcl_test_support.h"
#include "tests/support/idle_script.h"

namespace qorvel::test {
namespace {

using namespace fw;

TMenuItem* AddTop(TMainMenu* menu, const char* caption, int group) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetGroupIndex(group);
    auto* sub = new TMenuItem(menu);
    sub->SetCaption(std::string(caption) + "…");
    item->Add(sub);
    menu->Items()->Add(item);
    return item;
}

std::vector<std::string> Texts(win::HMENU m) {
    std::vector<std::string> r;
    for (int i = 0; i < win::GetMenuItemCount(m); ++i) {
        const win::UINT st = win::GetMenuState(m, static_cast<win::UINT>(i), win::MF_BYPOSITION);
        r.push_back((st & win::MF_SEPARATOR) ? "-"
                                             : win::GetMenuText(m, i) + ((st & win::MF_CHECKED) ? "*" : ""));
    }
    return r;
}

class MdiForms : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        main = new TForm(Application);
        main->SetFormStyle(fsMDIForm);
        main->SetBounds(40, 40, 640, 480);
        main->SetCaption("Frame");
        auto* menu = new TMainMenu(main);
        AddTop(menu, "&File", 0);
        windowItem = AddTop(menu, "&Window", 9);
        main->SetMenu(menu);
        main->SetWindowMenu(windowItem);
        Application->SetMainForm(main);
        main->Show();
        Process();
    }
    void TearDown() override {
        for (TForm* c : children) delete c;
        delete main;
        VclTest::TearDown();
    }
    TForm* Child(const char* caption) {
        auto* f = new TForm(Application);
        f->SetFormStyle(fsMDIChild);
        f->SetCaption(caption);
        f->SetBounds(0, 0, 300, 200);
        f->Show();
        Process();
        children.push_back(f);
        return f;
    }
    TForm* main = nullptr;
    TMenuItem* windowItem = nullptr;
    std::vector<TForm*> children;
};

TEST_F(MdiForms, ChildrenLiveInTheClientAndAreListed) {
    ASSERT_TRUE(main->ClientHandle());
    EXPECT_EQ(win::GetClassNameString(main->ClientHandle()), "MDICLIENT");
    EXPECT_EQ(win::GetParent(main->ClientHandle()), main->Handle());
    EXPECT_EQ(main->MDIChildCount(), 0);
    EXPECT_EQ(main->ActiveMDIChild(), nullptr);
    TForm* a = Child("Канал 1");
    TForm* b = Child("Канал 2");
    TForm* c = Child("Канал 3");
    EXPECT_EQ(win::GetParent(a->Handle()), main->ClientHandle());
    ASSERT_EQ(main->MDIChildCount(), 3);
    EXPECT_EQ(main->MDIChildren(0), a);
    EXPECT_EQ(main->MDIChildren(2), c);
    EXPECT_EQ(main->MDIChildren(3), nullptr);
    EXPECT_EQ(main->ActiveMDIChild(), c);
    using V = std::vector<std::string>;
    EXPECT_EQ(Texts(windowItem->Handle()), (V{"&Window…", "-", "&1 Канал 1", "&2 Канал 2", "&3 Канал 3*"}));
    b->BringToFrontForm();
    win::SendMessage(main->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(b->Handle()),
                     0);
    EXPECT_EQ(main->ActiveMDIChild(), b);

    // Maximized, the child's buttons join the MDI form's bar; its state reads maximized.
    b->SetWindowState(wsMaximized);
    EXPECT_EQ(b->WindowState(), wsMaximized);
    win::HMENU bar = win::GetMenu(main->Handle());
    EXPECT_EQ(win::GetMenuItemID(bar, win::GetMenuItemCount(bar) - 1), win::SC_CLOSE);
    b->SetWindowState(wsNormal);
    EXPECT_EQ(win::GetMenuItemCount(bar), 2);
}

TEST_F(MdiForms, ActiveChildMenuIsMergedIntoTheBar) {
    TForm* a = Child("A");
    auto* menu = new TMainMenu(a);
    AddTop(menu, "&Edit", 1);
    a->SetMenu(menu);
    TForm* b = Child("B");
    using V = std::vector<std::string>;
    EXPECT_EQ(Texts(win::GetMenu(main->Handle())), (V{"&File", "&Window"})) << "B has no menu";
    win::SendMessage(main->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(a->Handle()),
                     0);
    EXPECT_EQ(Texts(win::GetMenu(main->Handle())), (V{"&File", "&Edit", "&Window"}));
    EXPECT_EQ(Texts(windowItem->Handle()).size(), 4u) << "the list follows the rebuilt Window menu";
    win::SendMessage(main->ClientHandle(), win::WM_MDIACTIVATE, reinterpret_cast<win::WPARAM>(b->Handle()),
                     0);
    EXPECT_EQ(Texts(win::GetMenu(main->Handle())), (V{"&File", "&Window"}));
}

// The form state tells a child whose MDI window the framework made, while that window lives: the
// MDI form and a form that stops being a child are none.
TEST_F(MdiForms, ChildMadeByTheFrameworkSaysSoInItsState) {
    const auto made = [](const TForm* f) { return (f->FormState() & FormStateBit(fsCreatedMDIChild)) != 0; };
    EXPECT_FALSE(made(main));
    TForm* a = Child("Канал 1");
    EXPECT_TRUE(made(a));
    a->SetFormStyle(fsNormal);  // made again as a window of its own
    ASSERT_TRUE(a->HandleAllocated());
    EXPECT_EQ(win::GetParent(a->Handle()), nullptr);
    EXPECT_FALSE(made(a));
    a->SetFormStyle(fsMDIChild);
    EXPECT_TRUE(made(a));
}

TEST_F(MdiForms, ChildWithoutAnMdiFormIsAnError) {
    Application->SetMainForm(nullptr);
    TForm f(nullptr);
    f.SetFormStyle(fsMDIChild);
    EXPECT_THROW(f.Handle(), EInvalidOperation);
}

struct Clicks : TObject {
    int count = 0;
    void Click(TObject*) { ++count; }
};

void Press(std::initializer_list<win::UINT> held, win::UINT key) {
    for (win::UINT k : held) win::presenter::Key(k, true);
    Key(key);
    for (win::UINT k : held) win::presenter::Key(k, false);
}

// Keys in an MDI program: Tab and Shift+Tab go through the active child's controls, and the MDI
// form's menu answers its shortcut and Alt with a top item's letter from inside a child and from
// the empty client.
TEST_F(MdiForms, KeysReachTheChildsControlsAndTheFormsMenu) {
    Clicks news;
    auto* file = main->Menu()->Items()->Items(0);
    auto* item = new TMenuItem(main->Menu());
    item->SetCaption("&New");
    item->SetShortCut(ShortCut('N', ssCtrl));
    item->OnClick = TNotifyEvent(&news, &Clicks::Click);
    file->Add(item);
    Process();
    auto menuKeys = [&](const char* where) {
        SCOPED_TRACE(where);
        const int before = news.count;
        Press({win::VK_CONTROL}, 'N');
        Process();
        EXPECT_EQ(news.count, before + 1) << "Ctrl+N";
        Script script;
        script.Then([] { Key('N'); });
        Press({win::VK_MENU}, 'F');
        Process();
        EXPECT_FALSE(script.overran) << "Alt+F opened no menu";
        EXPECT_EQ(news.count, before + 2) << "Alt+F, N";
    };
    ASSERT_EQ(win::GetFocus(), main->ClientHandle());
    menuKeys("the empty client");

    TForm* child = Child("Канал 1");
    std::vector<TEdit*> edits;
    for (int i = 0; i < 3; ++i) {
        edits.push_back(new TEdit(child));
        edits.back()->SetBounds(10, 10 + 30 * i, 120, 22);
        edits.back()->SetParent(child);
    }
    edits[0]->SetFocus();
    Process();
    ASSERT_EQ(win::GetFocus(), edits[0]->Handle());
    Key(win::VK_TAB);
    Process();
    EXPECT_EQ(win::GetFocus(), edits[1]->Handle()) << "Tab";
    Press({win::VK_SHIFT}, win::VK_TAB);
    Process();
    EXPECT_EQ(win::GetFocus(), edits[0]->Handle()) << "Shift+Tab";
    EXPECT_EQ(child->ActiveControl(), edits[0]);
    menuKeys("a child's edit");
    EXPECT_EQ(win::GetFocus(), edits[0]->Handle());
}

// A window's rectangle in the client coordinates of `in`.
win::RECT RectIn(win::HWND h, win::HWND in) {
    win::RECT r;
    win::GetWindowRect(h, &r);
    win::MapWindowPoints(nullptr, in, reinterpret_cast<win::POINT*>(&r), 2);
    return r;
}

bool Inside(const win::RECT& inner, const win::RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.left < inner.right && inner.top < inner.bottom;
}

std::string Show(const win::RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

struct ArrangeCase {
    const char* name;
    bool tile;
    int children;
};

void PrintTo(const ArrangeCase& c, std::ostream* os) {
    *os << c.name;
}

// The MDI client takes the room that the form's aligned bars leave (a tool bar on top, a status
// bar below, a panel on the left), and follows when they change; Cascade and Tile keep every
// child's frame, title bar and bottom edge, wholly inside the client's visible area.
class MdiArrange : public MdiForms, public ::testing::WithParamInterface<ArrangeCase> {
protected:
    void SetUp() override {
        MdiForms::SetUp();
        toolBar = new TToolBar(main);
        toolBar->SetAlign(alTop);
        toolBar->SetHeight(30);
        toolBar->SetParent(main);
        statusBar = new TStatusBar(main);
        statusBar->SetAlign(alBottom);
        statusBar->SetParent(main);
        side = new TPanel(main);
        side->SetAlign(alLeft);
        side->SetWidth(90);
        side->SetParent(main);
        Process();
    }
    // What the bars leave of the form's client area, in its client coordinates.
    win::RECT Room() const {
        win::RECT r;
        win::GetClientRect(main->Handle(), &r);
        if (toolBar->Visible()) r.top += toolBar->Height();
        if (statusBar->Visible()) r.bottom -= statusBar->Height();
        if (side->Visible()) r.left += side->Width();
        return r;
    }
    void ExpectClientFillsTheRoom(const char* when) {
        EXPECT_EQ(Show(RectIn(main->ClientHandle(), main->Handle())), Show(Room())) << when;
    }
    void ExpectChildrenInside(const char* when) {
        win::RECT visible;
        win::GetClientRect(main->ClientHandle(), &visible);
        for (TForm* c : children)
            EXPECT_TRUE(Inside(RectIn(c->Handle(), main->ClientHandle()), visible))
                << when << ": " << c->Caption() << " at " << Show(RectIn(c->Handle(), main->ClientHandle()))
                << " outside " << Show(visible);
    }
    void Arrange() {
        if (GetParam().tile)
            main->Tile();
        else
            main->Cascade();
        Process();
    }
    TToolBar* toolBar = nullptr;
    TStatusBar* statusBar = nullptr;
    TPanel* side = nullptr;
};

TEST_P(MdiArrange, ChildrenStayInTheRoomTheBarsLeave) {
    ExpectClientFillsTheRoom("shown");
    for (int i = 0; i < GetParam().children; ++i) Child(("Канал " + std::to_string(i + 1)).c_str());
    Arrange();
    ExpectChildrenInside("arranged");

    // The bars change: the client follows, and arranging again keeps the children inside.
    toolBar->SetHeight(60);
    statusBar->Hide();
    Process();
    ExpectClientFillsTheRoom("bars changed");
    Arrange();
    ExpectChildrenInside("bars changed");

    // A smaller form: the client shrinks with it.
    main->SetBounds(main->Left(), main->Top(), 500, 400);
    Process();
    ExpectClientFillsTheRoom("form resized");
    Arrange();
    ExpectChildrenInside("form resized");
}

INSTANTIATE_TEST_SUITE_P(Arrangements, MdiArrange,
                         ::testing::Values(ArrangeCase{"CascadeOne", false, 1},
                                           ArrangeCase{"CascadeThree", false, 3},
                                           ArrangeCase{"CascadeTwelve", false, 12},
                                           ArrangeCase{"TileOne", true, 1}, ArrangeCase{"TileFive", true, 5}),
                         [](const ::testing::TestParamInfo<ArrangeCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace qorvel::test
